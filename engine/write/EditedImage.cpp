// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/EditedImage.h"

#include "engine/FileProperties.h"
#include "engine/MetadataOperation.h"
#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/JpegHead.h"
#include "engine/formats/jpeg/SpacedXmpHeader.h"
#include "engine/formats/png/PngExifText.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/xmp/ToolkitCost.h"
#include "engine/walks/CutShort.h"
#include "engine/walks/DecoderInput.h"
#include "engine/walks/LibraryCost.h"
#include "engine/write/FailureWords.h"
#include "engine/write/Splices.h"
#include "engine/write/WriteSteps.h"
#include "engine/write/WrittenFile.h"
#include "platform/Console.h"
#include "platform/ImageIO.h"
#include "platform/RegularFile.h"
#include "platform/XmpToolkit.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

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

// Whether the library writes a file of this content into a buffer of its
// own, never into the bytes it read: the containers whose writers copy
// what they keep into a new file.
bool libraryWritesApart(std::span<const std::uint8_t> bytes)
{
    switch (Exiv2::ImageFactory::getType(bytes.data(), long(bytes.size()))) {
    case Exiv2::ImageType::jpeg:
    case Exiv2::ImageType::png:
    case Exiv2::ImageType::webp:
    case Exiv2::ImageType::jp2:
    case Exiv2::ImageType::psd:
    case Exiv2::ImageType::pgf:
        return true;
    default:
        return false;
    }
}

using platform::SupportedImages::Use;

// Why the library should not read the image's file, counted from its
// bytes; none where it reads them in time and memory in proportion to them.
std::optional<std::string> beyondTheLibrary(const Exiv2::Image &image, WalkBudget &budget)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return std::nullopt;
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
        failInWords("the file is left unread: " + *beyond);
}

// The library reads a JPEG's Exif from its first segment alone: where the
// Exif goes on into further segments, as readers take it, the library is
// given it whole.
void readWholeExif(Exiv2::Image &image)
{
    if (image.imageType() != Exiv2::ImageType::jpeg)
        return;
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return;
    Exiv2::IoCloser closer(io);
    const std::optional<JpegExif> exif
        = jpegExifOf(std::span<const Exiv2::byte>(io.mmap(), std::size_t(io.size())));
    if (exif && exif->continued()) {
        Exiv2::ExifData whole;
        const Exiv2::ByteOrder order
            = Exiv2::ExifParser::decode(whole, exif->tiff.data(), uint32_t(exif->tiff.size()));
        image.exifData() = whole;
        image.setByteOrder(order);
    }
    io.munmap();
}

void readMetadataOf(Exiv2::Image &image, WalkBudget &budget)
{
    requireWithinTheLibrary(image, budget);
    const xmp::FileBeingRead file(budget);
    withTheLibrarysReason("the library could not read the file", [&] {
        platform::XmpToolkit::readMetadata(image);
        readWholeExifText(image);
        readWholeExif(image);
    });
    file.addKeptValues(image.xmpData());
}

Exiv2::Image::AutoPtr readIn(Exiv2::Image::AutoPtr image, WalkBudget &budget)
{
    readMetadataOf(*image, budget);
    return image;
}

QString &lastFailureOnThisThread()
{
    thread_local QString failure;
    return failure;
}

std::optional<FolderFault> &lastFolderFaultOnThisThread()
{
    thread_local std::optional<FolderFault> fault;
    return fault;
}

} // namespace

bool &leftAsItWasOnThisThread()
{
    thread_local bool leftAsItWas = false;
    return leftAsItWas;
}

PngTextEdit pngTextEdit(const Exiv2::Image &image, const SavedContent &content)
{
    PngTextEdit edit { content.taken, image.imageType() == Exiv2::ImageType::pgf, std::nullopt,
        content.pngWrite };
    edit.write.comment = content.comment;
    if (content.iptc != IptcContent::Kept)
        edit.iptc = image.iptcData();
    return edit;
}

void reportExiv2Error(const Exiv2::AnyError &error)
{
    lastFailureOnThisThread() = failureWords(error);
    lastFolderFaultOnThisThread() = folderFaultOf(error);
    platform::Console::err(QStringLiteral("*** error exiv2 exception '") + textFromBytes(error.what())
        + QStringLiteral("' ***"));
}

void reportOtherError()
{
    lastFailureOnThisThread() = QString::fromLatin1(unexpectedFailure);
    lastFolderFaultOnThisThread().reset();
    platform::Console::err(QStringLiteral("*** error exception ***"));
}

std::string pathBytes(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

QString textFromBytes(const std::string &bytes)
{
    const size_t end = bytes.find('\0');
    const QString text = QFile::decodeName(
        QByteArray(bytes.data(), static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end)));
    return text.isNull() ? QStringLiteral("") : text;
}

bool libraryMayRead(const Exiv2::Image &image)
{
    xmp::gateTheToolkit();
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

ShownFile openForShowing(const QString &path, std::optional<QSize> *pixelSize)
{
    const std::string name = pathBytes(path);
    QString reason;
    std::optional<platform::RegularFile> file = platform::RegularFile::open(path, &reason);
    if (!file)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, name, reason.toStdString());
    struct stat st = {};
    if (::fstat(file->descriptor(), &st) != 0)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    ShownFile shown { formats::jpeg::jpegHead(file->descriptor(), std::uint64_t(st.st_size)), std::nullopt,
        {} };
    if (pixelSize) {
        if (!shown.head.empty())
            *pixelSize = platform::ImageIO::jpegFrameSize(shown.head.data(), qint64(shown.head.size()));
        if (!*pixelSize)
            *pixelSize = platform::ImageIO::pixelSize(*file, path, libraryMayRead, decoderMayRead);
    }
    if (shown.head.empty()) {
        // The image reads through the descriptor the file holds.
        Exiv2::Image::AutoPtr image = platform::SupportedImages::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(file->reopenPath().toStdString())), name, Use::Reading);
        shown.file.emplace(std::move(*file), image);
        shown.image.reset(shown.file->image.release());
    } else {
        shown.image.reset(platform::SupportedImages::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(shown.head.data(), long(shown.head.size()))), name,
            Use::Reading)
                              .release());
    }
    // The budget of the whole file, as its reading spends it.
    WalkBudget budget = WalkBudget::forFile(std::size_t(st.st_size));
    readMetadataOf(*shown.image, budget);
    return shown;
}

void showOpened(const EditedImage &edited, const MetadataOperation::Opened &opened)
{
    if (opened)
        opened([&edited](int maxSide) {
            return openedThumbnail(edited.bytes.bytes(), *edited.image, QSize(maxSide, maxSide));
        });
}

EditedImage openForEditing(const QString &path, XmpValues xmp)
{
    const std::string name = pathBytes(path);
    QString reason;
    int error = 0;
    EditedImage edited { ReplaceableFile::open(path, &reason, &error), {}, 0, {}, nullptr, nullptr };
    if (!edited.file)
        throw WordedError(photoFileWords(error).toStdString(), reason.toStdString());
    const int fd = edited.file->file().descriptor();
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        failInWords(photoFileWords(errno).toStdString());
    const std::size_t size = std::size_t(st.st_size);
    std::optional<write::FileBytes> bytes = write::FileBytes::of(fd, size, write::FileBytes::Use::Reading);
    if (!bytes)
        failInWords(photoFileWords(errno).toStdString());
    edited.bytes = std::move(*bytes);
    edited.size = long(size);
    edited.budget = std::make_unique<WalkBudget>(WalkBudget::forFile(size));
    // The library reads the file's bytes where they stand, and writes a
    // container into a buffer of its own; a TIFF-based file it may change
    // in place, and the write hides its pictures from it, so it gets a copy.
    Exiv2::byte *libraryData = edited.bytes.get();
    if (!libraryWritesApart(edited.bytes.bytes())) {
        std::optional<write::FileBytes> library = edited.bytes.editableCopy(fd);
        if (!library)
            failInWords(photoFileWords(errno).toStdString());
        edited.libraryBytes = std::move(*library);
        libraryData = edited.libraryBytes.get();
    }
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(libraryData, long(size)));
    try {
        Exiv2::Image::AutoPtr opened = platform::SupportedImages::open(std::move(io), name, Use::Writing);
        // A JPEG's reading keeps its packet's text in the image (a TIFF's
        // does not: only its values show the XMP it holds).
        std::optional<platform::XmpToolkit::PacketKept> unparsed;
        if (xmp == XmpValues::PacketOnly && opened->imageType() == Exiv2::ImageType::jpeg)
            unparsed.emplace();
        edited.image.reset(readIn(std::move(opened), *edited.budget).release());
    } catch (const Exiv2::AnyError &) {
        // A file cut short is said to be so, not in the library's words.
        if (const std::optional<std::string> cut = cutShortReason(edited.bytes.bytes(), *edited.budget))
            failInWords(*cut);
        throw;
    }
    edited.spacedXmp = adoptSpacedXmp(*edited.image, edited.bytes.get(), long(size));
    edited.asRead = write::ValuesAsRead::of(edited.image->iptcData(), edited.image->xmpData());
    return edited;
}

void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read)
{
    Exiv2::BasicIo &io = image.io();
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

bool holdsOwnComment(const Exiv2::Image &image)
{
    return supports(image, Exiv2::mdComment) && image.imageType() != Exiv2::ImageType::png;
}

Exiv2::Image::AutoPtr readWritten(
    std::span<const Exiv2::byte> written, const QString &path, WalkBudget &budget)
{
    return readIn(platform::SupportedImages::open(
                      Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(written.data(), long(written.size()))),
                      pathBytes(path), Use::Writing),
        budget);
}

void saveEdits(EditedImage &edited, const QString &path, const SavedContent &content,
    const MetadataOperation::WrittenFileCheck &wholeFile, const WrittenCheck &check,
    const MetadataOperation::Destination &into)
{
    if (!wholeFile)
        throw Exiv2::Error(
            Exiv2::kerErrorMessage, "no check of the written file is set up, so it is not written");
    std::optional<write::WrittenFile> written;
    try {
        const write::Plan planned = write::plan(edited, content);
        write::Rebuild rebuilt = write::rebuild(edited, planned);
        std::optional<write::Finished> finished = write::editInPlace(edited, content, planned, rebuilt);
        if (!finished)
            finished = write::mendRebuild(edited, content, planned, rebuilt);
        // Where nothing asked had a place in the file (an IPTC value in a
        // WebP), the edit changes no byte of it.
        leftAsItWasOnThisThread() = finished->splices && finished->splices->empty();
        // The finished file, written out but not yet in the original's
        // place, must read back and pass the checks first.
        written.emplace(write::writeOut(edited, path, *finished, into));
        write::check(edited, path, planned, rebuilt, *finished, *written, wholeFile, check);
    } catch (...) {
        // A step that failed on zeroes read for a file cut short meanwhile
        // says so rather than what it made of them.
        write::refuseWhereCutShort(edited, written ? &*written : nullptr);
        throw;
    }
    write::refuseWhereCutShort(edited, &*written);
    written->letGoOfBytes();
    edited.image.reset();
    edited.libraryBytes = {};
    edited.bytes = {};
    written->commit();
}

void keepAsItIs(const EditedImage &edited, const MetadataOperation::Destination &into)
{
    leftAsItWasOnThisThread() = true;
    if (!into)
        return;
    const write::Splices none(std::size_t(edited.size));
    write::WrittenFile::into(into, { edited.file->file().descriptor(), &none });
}

} // namespace engine::bridge

QString MetadataOperation::lastFailure()
{
    return engine::bridge::lastFailureOnThisThread();
}

bool MetadataOperation::lastLeftAsItWas()
{
    return engine::bridge::leftAsItWasOnThisThread();
}

std::optional<engine::FolderFault> MetadataOperation::lastFolderFault()
{
    return engine::bridge::lastFolderFaultOnThisThread();
}
