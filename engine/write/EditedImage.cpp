// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/EditedImage.h"

#include "engine/FileProperties.h"
#include "engine/MetadataOperation.h"
#include "engine/OperationGuard.h"
#include "engine/edits/FailureWords.h"
#include "engine/edits/Splices.h"
#include "engine/formats/Containers.h"
#include "engine/formats/jpeg/SpacedXmpHeader.h"
#include "engine/read/OpenedFile.h"
#include "engine/records/exif/LayersHidden.h"
#include "engine/write/WriteSteps.h"
#include "engine/write/WrittenFile.h"
#include "platform/XmpToolkit.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

namespace engine::write {

using namespace engine::edits;
using namespace engine::formats::jpeg;
using namespace engine::makers;
using namespace engine::read;
using namespace engine::records::exif;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// The check of the whole file, run where the file is committed: it holds
// both files' bytes until then.
PendingReplacement::LastCheck checkBeforeCommit(const MetadataOperation::WrittenFileCheck &wholeFile,
    FileBytes original, FileBytes written, engine::check::WriteRequest request)
{
    struct Held
    {
        FileBytes original;
        FileBytes written;
        engine::check::WriteRequest request;
    };
    const auto held
        = std::make_shared<Held>(Held { std::move(original), std::move(written), std::move(request) });
    return [wholeFile, held] {
        try {
            checkWhole(wholeFile, held->original.bytes(), held->written.bytes(), held->request);
            return QString();
        } catch (const Exiv2::AnyError &error) {
            return failureWords(error);
        } catch (...) {
            return QString::fromLatin1(unexpectedFailure);
        }
    };
}

} // namespace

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
    std::optional<ReplaceableFile> opened = ReplaceableFile::open(path, &reason, &error);
    if (!opened)
        throw WordedError(photoFileWords(error).toStdString(), reason.toStdString());
    EditedImage edited { std::make_unique<ReplaceableFile>(std::move(*opened)), {}, 0, {}, {}, nullptr,
        nullptr };
    const int fd = edited.file->file().descriptor();
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        failInWords(photoFileWords(errno).toStdString());
    const std::size_t size = std::size_t(st.st_size);
    std::optional<edits::FileBytes> bytes = edits::FileBytes::of(fd, size, edits::FileBytes::Use::Reading);
    if (!bytes)
        failInWords(photoFileWords(errno).toStdString());
    edited.bytes = std::move(*bytes);
    edited.size = long(size);
    edited.budget = std::make_unique<WalkBudget>(WalkBudget::forFile(size));
    // The library reads the file's bytes where they stand, and writes a
    // container into a buffer of its own; a TIFF-based file it may change
    // in place, and the write hides its pictures from it, so it gets a copy.
    Exiv2::byte *libraryData = edited.bytes.get();
    const edits::Container &format
        = formats::containerOf(Exiv2::ImageFactory::getType(edited.bytes.get(), long(edited.bytes.size())));
    if (!format.libraryWritesApart()) {
        std::optional<edits::FileBytes> library = edited.bytes.editableCopy(fd);
        if (!library)
            failInWords(photoFileWords(errno).toStdString());
        edited.libraryBytes = std::move(*library);
        libraryData = edited.libraryBytes.get();
        edited.layersHidden = records::exif::hideLayers({ libraryData, size });
    }
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(libraryData, long(size)));
    try {
        Exiv2::Image::AutoPtr opened = platform::SupportedImages::open(std::move(io), name);
        // Where the format's reading keeps its packet's text in the image,
        // a write that needs only the packet does not have it parsed.
        std::optional<platform::XmpToolkit::PacketKept> unparsed;
        if (xmp == XmpValues::PacketOnly && formats::containerOf(*opened).keepsPacketText())
            unparsed.emplace();
        readMetadataOf(*opened, *edited.budget);
        edited.image.reset(opened.release());
    } catch (const Exiv2::AnyError &) {
        // A file cut short is said to be so, not in the library's words.
        if (const std::optional<std::string> cut
            = formats::cutShortReason(edited.bytes.bytes(), *edited.budget))
            failInWords(*cut);
        throw;
    }
    edited.spacedXmp
        = formats::containerOf(*edited.image).adoptsXmpFromElsewhere(*edited.image, edited.bytes.bytes());
    edited.asRead = edits::ValuesAsRead::of(edited.image->iptcData(), edited.image->xmpData());
    // The readings walked over nearly every page of the file; the steps
    // that follow read again only what they need.
    edited.bytes.letGoOfPagesRead();
    return edited;
}

bool holdsOwnComment(const Exiv2::Image &image)
{
    return supports(image, Exiv2::mdComment) && !formats::containerOf(image).libraryCommentIsDescription();
}

Exiv2::Image::AutoPtr readWritten(
    std::span<const Exiv2::byte> written, const QString &path, WalkBudget &budget)
{
    Exiv2::Image::AutoPtr image = platform::SupportedImages::open(
        Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(written.data(), long(written.size()))), pathBytes(path));
    readMetadataOf(*image, budget);
    return image;
}

void saveEdits(EditedImage &edited, const QString &path, const SavedContent &content,
    const MetadataOperation::WrittenFileCheck &wholeFile, const WrittenCheck &check,
    const MetadataOperation::Destination &into, std::optional<PendingReplacement> *uncommitted)
{
    if (!wholeFile)
        throw Exiv2::Error(
            Exiv2::kerErrorMessage, "no check of the written file is set up, so it is not written");
    std::optional<write::WrittenFile> written;
    std::optional<engine::check::WriteRequest> checkLater;
    try {
        const write::Plan planned = write::plan(edited, content);
        write::Kept kept = write::keep(edited, planned);
        std::optional<write::Finished> finished = write::editWhereItStands(edited, content, planned, kept);
        std::optional<write::Rebuild> rebuilt;
        if (!finished) {
            rebuilt.emplace(write::rebuild(edited, planned));
            finished = write::editFromRebuild(edited, content, planned, kept, *rebuilt);
            if (!finished)
                finished = write::mendRebuild(edited, content, planned, kept, *rebuilt);
        }
        kept.xmp.reset();
        // Where nothing asked had a place in the file (an IPTC value in a
        // WebP), the edit changes no byte of it.
        leftAsItWasOnThisThread() = finished->splices && finished->splices->empty();
        // The finished file, written out but not yet in the original's
        // place, must read back and pass the checks first.
        written.emplace(write::writeOut(edited, path, *finished, into));
        engine::check::WriteRequest request
            = write::readBack(edited, path, planned, kept, *finished, *written, check);
        // A small photo written in place for a batch may be checked whole
        // behind its worker, before it takes the original's place, while the
        // worker goes on; a large one here, so that a worker holds one at a
        // time.
        if (uncommitted && !into && edited.bytes.size() < FileBytes::smallestMapped
            && written->bytes().size() < FileBytes::smallestMapped)
            checkLater.emplace(std::move(request));
        else
            write::checkWhole(wholeFile, edited.bytes.bytes(), written->bytes(), request);
    } catch (...) {
        // A step that failed on zeroes read for a file cut short meanwhile
        // says so rather than what it made of them.
        write::refuseWhereCutShort(edited, written ? &*written : nullptr);
        throw;
    }
    write::refuseWhereCutShort(edited, &*written);
    edited.image.reset();
    edited.libraryBytes = {};
    if (uncommitted) {
        if (std::optional<Replacement> replacement = written->takeReplacement()) {
            PendingReplacement::LastCheck last = checkLater
                ? checkBeforeCommit(
                    wholeFile, std::exchange(edited.bytes, {}), written->takeBytes(), std::move(*checkLater))
                : PendingReplacement::LastCheck();
            uncommitted->emplace(std::move(edited.file), std::move(*replacement), std::move(last));
            return;
        }
    }
    if (checkLater)
        write::checkWhole(wholeFile, edited.bytes.bytes(), written->bytes(), *checkLater);
    written->letGoOfBytes();
    edited.bytes = {};
    written->commit();
}

void keepAsItIs(const EditedImage &edited, const MetadataOperation::Destination &into)
{
    leftAsItWasOnThisThread() = true;
    if (!into)
        return;
    const edits::Splices none(std::size_t(edited.size));
    write::WrittenFile::into(into, { edited.file->file().descriptor(), &none });
}

} // namespace engine::write
