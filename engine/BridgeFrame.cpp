// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BridgeFrame.h"

#include "engine/FileReplace.h"
#include "engine/ImageStructure.h"
#include "engine/MetadataOperation.h"
#include "engine/WrittenFileRequest.h"
#include "engine/XmpPacket.h"
#include "engine/carry/CameraDataCheck.h"
#include "engine/carry/CarriedStructures.h"
#include "engine/carry/ExtendedXmp.h"
#include "engine/carry/PgfUserData.h"
#include "engine/carry/PngExif.h"
#include "engine/walks/CameraSegments.h"
#include "engine/walks/CutShort.h"
#include "engine/walks/JpegSegments.h"
#include "engine/walks/LibraryCost.h"
#include "engine/walks/PhotoshopResources.h"
#include "engine/walks/ThermalSegments.h"
#include "engine/write/Splices.h"
#include "engine/write/WrittenFile.h"
#include "platform/Console.h"
#include "platform/RegularFile.h"
#include "platform/XmpToolkit.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace engine::bridge {

namespace {

using platform::SupportedImages::Use;

// Some of the library's parsers and writers throw standard exceptions on
// damaged files (an overflow, a size no vector holds) instead of its own
// errors; the operation fails with their message all the same.
template <typename Step> void withTheLibrarysReason(const char *doing, Step &&step)
{
    // Library errors pass through unchanged. Any other standard exception becomes a library error
    // such as "the library could not read the file: <message>". Anything else is not caught.
    try {
        step();
    } catch (const Exiv2::AnyError &) {
        throw;
    } catch (const std::exception &error) {
        throw Exiv2::Error(Exiv2::kerErrorMessage, std::string(doing) + ": " + error.what());
    }
}

// Why the library should not read the image's file, counted from its
// bytes; none where it reads them in time and memory in proportion to them.
std::optional<std::string> beyondTheLibrary(const Exiv2::Image &image, WalkBudget &budget)
{
    Exiv2::BasicIo &io = image.io();
    // If the file cannot be opened here, there is no objection, and the library's own read meets
    // that failure.
    if (io.open() != 0)
        return std::nullopt;
    // The closer closes the io when the function leaves, including when the inner check throws.
    Exiv2::IoCloser closer(io);
    const std::optional<std::string> beyond = beyondTheLibrary(
        std::span<const Exiv2::byte>(io.mmap(), std::size_t(io.size())), imageKind(image), budget);
    io.munmap();
    return beyond;
}

// The file is handed to the library only where the library reads it in
// time and memory in proportion to its bytes.
void requireWithinTheLibrary(Exiv2::Image &image, WalkBudget &budget)
{
    if (const std::optional<std::string> beyond = beyondTheLibrary(image, budget))
        throw Exiv2::Error(Exiv2::kerErrorMessage, "the file is left unread: " + *beyond);
}

void readMetadataOf(Exiv2::Image &image, WalkBudget &budget)
{
    // The bytes are checked before the library sees them, so a file it cannot handle in proportion
    // to its size is refused with a reason and never parsed.
    requireWithinTheLibrary(image, budget);
    withTheLibrarysReason(
        "the library could not read the file", [&] { platform::XmpToolkit::readMetadata(image); });
}

Exiv2::Image::AutoPtr readIn(Exiv2::Image::AutoPtr image, WalkBudget &budget)
{
    readMetadataOf(*image, budget);
    return image;
}

QString &lastFailureOnThisThread()
{
    // The failure is kept per thread, so MetadataOperation::lastFailure returns the failure
    // reported on the caller's own thread.
    thread_local QString failure;
    return failure;
}

} // namespace

PngTextEdit pngTextEdit(const Exiv2::Image &image, const SavedContent &content)
{
    // The IPTC data starts empty and is filled in only when the IPTC is not Kept.
    PngTextEdit edit { content.taken, image.imageType() == Exiv2::ImageType::pgf, std::nullopt,
        content.pngWrite };
    edit.write.comment = content.comment;
    if (content.iptc != IptcContent::Kept)
        edit.iptc = image.iptcData();
    return edit;
}

void reportExiv2Error(const Exiv2::AnyError &error)
{
    lastFailureOnThisThread() = textFromBytes(error.what());
    platform::Console::err(
        QStringLiteral("*** error exiv2 exception '") + lastFailureOnThisThread() + QStringLiteral("' ***"));
}

void reportOtherError()
{
    lastFailureOnThisThread() = QStringLiteral("unexpected error");
    platform::Console::err(QStringLiteral("*** error exception ***"));
}

std::string pathBytes(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

QString textFromBytes(const std::string &bytes)
{
    // The text is cut at the first null byte. A null result becomes an empty string, so callers
    // never get a null QString.
    const size_t end = bytes.find('\0');
    const QString text = QFile::decodeName(
        QByteArray(bytes.data(), static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end)));
    return text.isNull() ? QStringLiteral("") : text;
}

bool libraryMayRead(const Exiv2::Image &image)
{
    WalkBudget budget = WalkBudget::forFile(std::size_t(image.io().size()));
    return !beyondTheLibrary(image, budget);
}

platform::SupportedImages::OpenedFile openForReading(const QString &path)
{
    platform::SupportedImages::OpenedFile opened
        = platform::SupportedImages::openFile(path, pathBytes(path), Use::Reading);
    WalkBudget budget = WalkBudget::forFile(opened.image->io().size());
    readMetadataOf(*opened.image, budget);
    return opened;
}

EditedImage openForEditing(const QString &path)
{
    const std::string name = pathBytes(path);
    QString reason;
    EditedImage edited { ReplaceableFile::open(path, &reason), {}, 0, {}, nullptr, nullptr };
    if (!edited.file)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, name, reason.toStdString());
    // The size comes from the open descriptor, so both mappings below cover the same file the
    // replacement is made from.
    const int fd = edited.file->file().descriptor();
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    const std::size_t size = std::size_t(st.st_size);
    std::optional<write::FileBytes> bytes = write::FileBytes::of(fd, size, write::FileBytes::Use::Reading);
    // The file is mapped twice. One copy stays as read, for checks and carried structures, and the
    // library edits the other. If either mapping fails, the open fails.
    std::optional<write::FileBytes> library = write::FileBytes::of(fd, size, write::FileBytes::Use::Editing);
    if (!bytes || !library)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    edited.bytes = std::move(*bytes);
    edited.libraryBytes = std::move(*library);
    edited.size = long(size);
    edited.budget = std::make_unique<WalkBudget>(WalkBudget::forFile(size));
    // The library reads its copy in place; what it writes goes to a buffer
    // of its own (a TIFF it may change in place: that copy is its own).
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(edited.libraryBytes.get(), long(size)));
    try {
        edited.image.reset(
            readIn(platform::SupportedImages::open(std::move(io), name, Use::Writing), *edited.budget)
                .release());
    } catch (const Exiv2::AnyError &) {
        // A file cut short is said to be so, not in the library's words.
        if (const std::optional<std::string> cut = cutShortReason(edited.bytes.bytes(), *edited.budget))
            throw Exiv2::Error(Exiv2::kerErrorMessage, *cut);
        throw;
    }
    // These snapshots keep the IPTC and XMP as they were read, before any edit changes the image.
    edited.iptcAsRead = edited.image->iptcData();
    edited.xmpAsRead = edited.image->xmpData();
    return edited;
}

void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read)
{
    Exiv2::BasicIo &io = image.io();
    // The callback runs once in every case; when the io cannot open, it gets a null pointer and
    // zero length.
    if (io.open() != 0) {
        read(nullptr, 0);
        return;
    }
    Exiv2::IoCloser closer(io);
    read(io.mmap(), long(io.size()));
    io.munmap();
}

bool supports(const Exiv2::Image &image, Exiv2::MetadataId group)
{
    return image.checkMode(group) != Exiv2::amNone;
}

void saveEdits(const EditedImage &edited, const QString &path, const SavedContent &content,
    const MetadataOperation::WrittenFileCheck &wholeFile, const WrittenCheck &check,
    const MetadataOperation::Destination &into)
{
    // Without a whole-file check, nothing is written at all.
    if (!wholeFile)
        throw Exiv2::Error(
            Exiv2::kerErrorMessage, "no check of the written file is set up, so it is not written");
    const IptcContent iptc = content.iptc;
    Exiv2::Image &image = *edited.image;
    const ImageKind kind = imageKind(image);
    // The IPTC digest is refreshed only when the IPTC was not rewritten and the file already has a
    // current digest.
    const bool refreshDigest = iptc != IptcContent::Changed && hasCurrentIptcDigest(image);
    check::WriteRequest request = writtenFileRequest(edited, content, refreshDigest);
    const QByteArray pgfMetadata = pgfUserData(image);
    WalkBudget &budget = *edited.budget;
    const std::span<const Exiv2::byte> original = edited.bytes.bytes();
    // The structures to carry over are taken from the original before the library writes, because
    // its write may drop or move them.
    CarriedStructures carried = CarriedStructures::keep(image, original, edited.libraryBytes, kind, budget);
    keepPacketNames(image, kind.tiffBased);
    withTheLibrarysReason(
        "the library could not write the file", [&] { platform::XmpToolkit::writeMetadata(image); });

    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerImageWriteFailed);
    Exiv2::IoCloser closer(io);
    Exiv2::byte *data = io.mmap(true);
    long size = static_cast<long>(io.size());
    // What the library leaves behind that it should not have.
    QByteArray mended;
    // A null result means a step changed nothing. Otherwise the mended copy owns the bytes, and
    // every later step works on it instead of the library's buffer.
    const auto mend = [&](QByteArray result) {
        if (result.isNull())
            return;
        mended = std::move(result);
        data = reinterpret_cast<Exiv2::byte *>(mended.data());
        size = static_cast<long>(mended.size());
    };
    if (image.imageType() == Exiv2::ImageType::jpeg) {
        mend(withoutOrphanedExtendedXmp(data, size, std::as_const(image).xmpPacket()));
        if (iptc != IptcContent::Kept)
            mend(withoutLeftoverIptc(data, size));
        else if (!content.taken.iptc)
            mend(withStoredPhotoshopSegments(
                std::span<const Exiv2::byte>(edited.bytes.get(), std::size_t(edited.size)), data, size));
        if (content.taken.exif)
            mend(withoutCameraSegments(data, size, budget));
        // The thermal segments stay with the Exif, for thermal software;
        // their position goes with the GPS, and with the Exif they hold it in.
        if (content.taken.gps || content.taken.exif)
            mend(withoutThermalPosition(data, size, budget));
        if (content.taken.comment)
            mend(withoutJpegComments(data, size));
        else if (content.comment)
            mend(withoutJpegComments(data, size, content.comment->toUtf8().toStdString()));
    }
    if (!pgfMetadata.isNull())
        mend(withoutStalePgfUserData(data, size, pgfMetadata));
    if (image.imageType() == Exiv2::ImageType::png)
        mend(finishedPng(data, size, image.exifData(), image.byteOrder(), pngTextEdit(image, content)));
    // The in-place edit of the original is tried first. Otherwise the carried structures are
    // placed into the library's output, which then replaces the whole file.
    std::optional<write::Splices> splices = carried.editedInPlace(data, size, image.exifData(), budget);
    if (!splices) {
        mend(carried.place(original, data, size, budget));
        if (refreshDigest)
            refreshIptcDigest(data, size, image.imageType());
        // fromRawData does not copy, so data must stay valid until the commit. The io stays mapped
        // until the end of this function.
        splices = write::Splices::replacingAll(
            original.size(), QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    }

    // The finished file, written out but not yet in the original's place,
    // must read back and pass the checks first.
    const SplicedContent finished { edited.file->file().descriptor(), &*splices };
    // The result either goes to a separate destination or takes the original's place at path.
    write::WrittenFile file = into ? write::WrittenFile::into(into, finished)
                                   : write::WrittenFile::replacing(*edited.file, path, finished);
    // The written bytes are read back by the library under the same budget, so a file it cannot
    // read again fails before the commit.
    const Exiv2::Image::AutoPtr written
        = readIn(platform::SupportedImages::open(
                     Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(file.data(), long(file.bytes().size()))),
                     pathBytes(path), Use::Writing),
            budget);
    checkCameraData(file.bytes(), kind, carried.makerNote(), written->exifData(), budget);
    request.filesMapped = edited.bytes.mapped() && file.mapped();
    // Any refusal from the whole-file check stops the save with its reason.
    if (const std::optional<std::string> refusal = wholeFile(original, file.bytes(), request))
        throw Exiv2::Error(Exiv2::kerErrorMessage, *refusal);
    if (check)
        check(*written);
    // The commit happens only after every check has passed. A throw before this leaves the
    // original in place.
    file.commit();
    io.munmap();
}

void keepAsItIs(const EditedImage &edited, const MetadataOperation::Destination &into)
{
    if (!into)
        return;
    // Splices over the full size with no change copy the file unchanged into the destination.
    // Without a destination, nothing is done.
    const write::Splices none(std::size_t(edited.size));
    write::WrittenFile::into(into, { edited.file->file().descriptor(), &none });
}

} // namespace engine::bridge

QString MetadataOperation::lastFailure()
{
    // This returns the failure recorded on the calling thread by reportExiv2Error or
    // reportOtherError.
    return engine::bridge::lastFailureOnThisThread();
}
