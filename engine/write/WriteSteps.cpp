// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WriteSteps.h"

#include "engine/edits/FailureWords.h"
#include "engine/formats/Containers.h"
#include "engine/formats/tiff/TiffIptcDigest.h"
#include "engine/makers/CameraDataCheck.h"
#include "engine/records/exif/LayersHidden.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/xmp/PacketWrite.h"
#include "engine/records/xmp/XmpPacket.h"
#include "engine/write/FileReplace.h"
#include "engine/write/WrittenFile.h"
#include "platform/XmpToolkit.h"

#include <exiv2/exiv2.hpp>

#include <utility>

namespace engine::write {

using namespace engine::edits;
using namespace engine::formats::tiff;
using namespace engine::makers;
using namespace engine::records::exif;
using namespace engine::records::photoshop;
using namespace engine::records::tiff;
using namespace engine::records::xmp;
using namespace engine::walks;

namespace {

// What the format's mends of the rebuild read.
RebuildMend mendAsked(const EditedImage &edited, const SavedContent &content)
{
    return { *edited.image, edited.bytes.bytes(), content.asked, edited.spacedXmp, *edited.budget };
}

// What the format's editor is handed of the write, wherever its pieces come
// from.
ContainerEdit containerEdit(const EditedImage &edited, const Plan &planned, const Kept &kept)
{
    const Exiv2::Image &image = *edited.image;
    ContainerEdit edit {
        .original = edited.bytes.bytes(),
        .metadata = nullptr,
        .rebuilt = {},
        .exifNamed = planned.exifNamed,
        .xmpNamed = planned.xmpNamed,
        .iptc = std::nullopt,
        .commentNamed = planned.commentNamed,
        .comment = planned.comment,
        .takeCameraSegments = planned.takeCameraSegments,
        .takeThermalPosition = planned.takeThermalPosition,
        .budget = edited.budget.get(),
    };
    if (planned.iptcNamed)
        edit.iptc = IptcEdit { &edited.asRead, &image.iptcData() };
    if (kept.carried && kept.carried->editsExifBlock())
        edit.exifInPlace = [&edited, &kept](std::span<const std::uint8_t> block) {
            return kept.carried->exifBlockFrom(block, edited.image->exifData(), *edited.budget);
        };
    return edit;
}

std::span<const std::uint8_t> spanOf(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

// Where the edit of a TIFF's structure keeps its block of resources where
// it stands (the library's own holds what the original's does not), the
// digest in it takes that of the IPTC the write gives; where it moves the
// block, the rebuild's, which holds the new digest, stands.
void keepDigestCurrent(
    std::span<const std::uint8_t> original, const Rebuild &rebuilt, bool withPadding, Splices &changes)
{
    const std::optional<TiffIptcDigest> was = tiffIptcDigest(original);
    const std::optional<TiffIptcDigest> now = tiffIptcDigest(rebuilt.written);
    if (!was || !now)
        return;
    const QByteArray &summed = now->summed(withPadding);
    const std::span<const std::uint8_t> stored = original.subspan(was->at, std::size_t(summed.size()));
    if (QByteArrayView(stored) != QByteArrayView(summed))
        changes.add(was->at, stored.size(), summed);
}

// The library's layout of the edited metadata over a copy of the file
// without its picture, mended as its rebuild is: the pieces as the whole
// file's rebuild holds them, in proportion to the metadata.
QByteArray metadataLaidOut(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Kept &kept, QByteArray small)
{
    const Exiv2::Image &image = *edited.image;
    const edits::Container &format = planned.kind.format();
    Exiv2::Image::AutoPtr over = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(
        new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte *>(small.constData()), long(small.size()))));
    over->setExifData(image.exifData());
    over->setIptcData(image.iptcData());
    // The packet the write edited in its own text is given for the image's
    // XMP data alone: this copy of them is written from that text.
    over->setXmpData(image.xmpData());
    over->xmpPacket() = kept.xmp ? kept.xmp->text() : image.xmpPacket();
    over->writeXmpFromPacket(kept.xmp || image.writeXmpFromPacket());
    // The text a format keeps under "Description" is put back in the
    // mending, as after the whole file's rebuild.
    if (!format.libraryCommentIsDescription())
        over->setComment(image.comment());
    platform::XmpToolkit::writeMetadata(*over);
    Exiv2::BasicIo &io = over->io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerImageWriteFailed);
    const Exiv2::IoCloser closer(io);
    QByteArray laidOut(reinterpret_cast<const char *>(io.mmap(false)), qsizetype(io.size()));
    RebuiltBytes mended(
        std::span(reinterpret_cast<std::uint8_t *>(laidOut.data()), std::size_t(laidOut.size())));
    format.mendRebuild(mended, mendAsked(edited, content));
    if (kept.carried)
        mended.mend(kept.carried->place(edited.bytes.bytes(), mended.data(), mended.size(), *edited.budget));
    if (planned.refreshDigest)
        refreshIptcDigest(mended.data(), mended.size(), format);
    QByteArray owned = mended.takeOwned();
    return owned.isNull() ? laidOut : owned;
}

} // namespace

Plan plan(const EditedImage &edited, const SavedContent &content)
{
    const Exiv2::Image &image = *edited.image;
    Plan planned;
    planned.kind = formats::imageKind(image);
    const WriteAsked &asked = content.asked;
    if (planned.kind.tiffBased) {
        const std::optional<TiffIptcDigest> digest = tiffIptcDigest(edited.bytes.bytes());
        const std::optional<bool> sum = digest ? digest->sum(edited.bytes.bytes()) : std::nullopt;
        planned.refreshDigest = sum.has_value();
        planned.digestWithPadding = sum.value_or(false);
    } else {
        planned.refreshDigest = hasCurrentIptcDigest(image, planned.kind.format());
    }
    planned.request = content.request;
    planned.exifNamed = !content.exifKept;
    planned.iptcNamed = asked.iptc != IptcContent::Kept;
    planned.xmpNamed = asked.taken.xmp || !sameXmp(edited.asRead, image.xmpData());
    planned.xmpEmptied = asked.taken.xmp || content.request.emptiesTheRest;
    if (planned.xmpNamed && !planned.xmpEmptied)
        planned.xmpChanged = changedProperties(edited.asRead, image.xmpData());
    planned.commentNamed = asked.comment.has_value() || asked.taken.comment;
    if (asked.comment)
        planned.comment = asked.comment->toUtf8();
    planned.takeCameraSegments = asked.taken.exif;
    planned.takeThermalPosition = asked.taken.gps || asked.taken.exif;
    return planned;
}

Kept keep(const EditedImage &edited, const Plan &planned)
{
    Exiv2::Image &image = *edited.image;
    const edits::Container &format = planned.kind.format();
    Kept kept;
    // Where the Exif stays where it stands, what the rebuild would lose of
    // it is not needed, and a structure that cannot be kept does not stop
    // the write.
    try {
        kept.carried = CarriedStructures::keep(image, edited.bytes.bytes(), edited.libraryBytes,
            edited.layersHidden, planned.kind, format.editsInPlace(), *edited.budget);
    } catch (const Exiv2::AnyError &error) {
        if (planned.exifNamed || !format.editsInPlace())
            throw;
        kept.notKept = failureWords(error).toStdString();
    }
    // The packet edited in its own text, where it can be, is what the
    // library writes.
    kept.xmp
        = records::xmp::writtenXmp(image, format, planned.xmpChanged, planned.xmpEmptied, *edited.budget);
    return kept;
}

std::optional<Finished> editWhereItStands(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Kept &kept)
{
    const Exiv2::Image &image = *edited.image;
    const edits::Container &format = planned.kind.format();
    if (!format.editsInPlace())
        return std::nullopt;
    // The editor takes its pieces from the library's layout of the metadata
    // over the file without its picture, where the format gives one, and
    // what the Exif carries is placed there as in the whole file's rebuild;
    // else from the edited metadata, where a written Exif that travels with
    // what the library would lose takes the library's rebuild. An Exif the
    // write empties carries nothing.
    QByteArray small = format.withoutPicture(edited.bytes.bytes());
    const bool exifEdited = !small.isNull() || !planned.exifNamed || image.exifData().empty()
        || (kept.carried && kept.carried->editsExifBlock());
    if (!exifEdited)
        return std::nullopt;
    ContainerEdit edit = containerEdit(edited, planned, kept);
    QByteArray laidOut;
    std::optional<Splices> splices;
    withTheLibrarysReason("the library could not write the file", [&] {
        if (!small.isNull()) {
            laidOut = metadataLaidOut(edited, content, planned, kept, std::move(small));
            edit.rebuilt = spanOf(laidOut);
        } else {
            edit.metadata = &image;
            edit.asked = &content.asked;
            edit.xmpFromElsewhere = edited.spacedXmp;
        }
        splices = format.edit(edit);
    });
    if (!splices)
        return std::nullopt;
    Finished finished;
    finished.inPlace = true;
    finished.splices = std::move(splices);
    return finished;
}

Rebuild rebuild(const EditedImage &edited, const Plan &planned)
{
    Exiv2::Image &image = *edited.image;
    // The library would write the text a format keeps under "Description"
    // anew, as its comment: the original's are put back in the mending.
    if (planned.kind.format().libraryCommentIsDescription())
        image.clearComment();
    withTheLibrarysReason(
        "the library could not write the file", [&] { platform::XmpToolkit::writeMetadata(image); });
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerImageWriteFailed);
    Rebuild rebuilt;
    rebuilt.open = std::make_unique<Exiv2::IoCloser>(io);
    rebuilt.written = std::span<std::uint8_t>(io.mmap(true), std::size_t(io.size()));
    // A TIFF's digest of the IPTC that was current before is current after.
    if (planned.kind.tiffBased && planned.refreshDigest && planned.iptcNamed) {
        if (const std::optional<TiffIptcDigest> digest = tiffIptcDigest(rebuilt.written))
            std::copy(digest->summed(planned.digestWithPadding).begin(),
                digest->summed(planned.digestWithPadding).end(), rebuilt.written.begin() + digest->at);
    }
    return rebuilt;
}

std::optional<Finished> editFromRebuild(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Kept &kept, Rebuild &rebuilt)
{
    const Exiv2::Image &image = *edited.image;
    const std::span<const std::uint8_t> original = edited.bytes.bytes();
    // A TIFF-based file's structure is its own container.
    if (kept.carried) {
        std::optional<Splices> changes = kept.carried->editedInPlace(
            rebuilt.written.data(), long(rebuilt.written.size()), image.exifData(), *edited.budget);
        if (changes && planned.refreshDigest && planned.iptcNamed)
            keepDigestCurrent(original, rebuilt, planned.digestWithPadding, *changes);
        if (changes) {
            Finished finished;
            finished.inPlace = true;
            finished.splices = std::move(changes);
            return finished;
        }
    }
    const edits::Container &format = planned.kind.format();
    if (!format.editsInPlace() || (planned.exifNamed && !kept.carried))
        return std::nullopt;
    std::optional<Finished> mended;
    if (format.editsFromMended())
        mended = mendRebuild(edited, content, planned, kept, rebuilt);
    ContainerEdit edit = containerEdit(edited, planned, kept);
    edit.rebuilt = mended ? mended->bytes : rebuilt.written;
    const std::optional<Splices> splices = format.edit(edit);
    // Where it cannot edit soundly, the mended rebuild stands, and the check
    // decides; but not where it lost what could not be kept.
    if (!splices && kept.notKept)
        failInWords(*kept.notKept);
    if (!splices)
        return mended;
    Finished finished;
    finished.inPlace = true;
    finished.owned = splices->applied(original);
    // The Exif block the library wrote holds what was kept of the original's
    // where the original held it; what lies outside it is found where the
    // edit left it.
    if (planned.exifNamed && !format.editsFromMended()) {
        QByteArray placed
            = kept.carried->place(original, reinterpret_cast<Exiv2::byte *>(finished.owned.data()),
                long(finished.owned.size()), *edited.budget);
        if (!placed.isNull())
            finished.owned = std::move(placed);
    }
    RebuiltBytes finishing(std::span<std::uint8_t>(
        reinterpret_cast<std::uint8_t *>(finished.owned.data()), std::size_t(finished.owned.size())));
    format.takeWhatOnlyOthersRead(finishing, mendAsked(edited, content));
    if (QByteArray taken = finishing.takeOwned(); !taken.isNull())
        finished.owned = std::move(taken);
    format.placeFurtherParts(original,
        std::span<Exiv2::byte>(
            reinterpret_cast<Exiv2::byte *>(finished.owned.data()), std::size_t(finished.owned.size())),
        *edited.budget);
    // Only what changed is written; the rest of the file goes from the
    // original's file to the written one, and the finished bytes are let
    // go before the written file is read back.
    finished.splices = Splices::between(original, spanOf(finished.owned));
    finished.owned = QByteArray();
    return finished;
}

Finished mendRebuild(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Kept &kept, Rebuild &rebuilt)
{
    const edits::Container &format = planned.kind.format();
    // What the library leaves behind that it should not have.
    RebuiltBytes mended(rebuilt.written);
    format.mendRebuild(mended, mendAsked(edited, content));
    if (kept.carried)
        mended.mend(kept.carried->place(edited.bytes.bytes(), mended.data(), mended.size(), *edited.budget));
    if (planned.refreshDigest)
        refreshIptcDigest(mended.data(), mended.size(), format);
    Finished finished;
    finished.bytes = mended.bytes();
    finished.owned = mended.takeOwned();
    return finished;
}

Splices Finished::changes(std::uint64_t originalSize) const
{
    if (splices)
        return *splices;
    return Splices::replacingAll(originalSize,
        QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

WrittenFile writeOut(const EditedImage &edited, const QString &path, const Finished &finished,
    const MetadataOperation::Destination &into)
{
    const Splices changes = finished.changes(edited.bytes.size());
    const SplicedContent content { edited.file->file().descriptor(), &changes };
    return into ? WrittenFile::into(into, content) : WrittenFile::replacing(*edited.file, path, content);
}

engine::check::WriteRequest readBack(const EditedImage &edited, const QString &path, const Plan &planned,
    const Kept &kept, const Finished &finished, const WrittenFile &file, const WrittenCheck &written)
{
    // What was written must read back before it may replace the file; the
    // library reads it as it read the original, without its layers.
    std::optional<FileBytes> withoutLayers = edited.layersHidden.empty() ? std::nullopt : file.editableCopy();
    if (withoutLayers)
        hideLayers({ withoutLayers->get(), withoutLayers->size() });
    const Exiv2::Image::AutoPtr readBack
        = readWritten(withoutLayers ? withoutLayers->bytes() : file.bytes(), path, *edited.budget);
    // A note that stayed where it stood was not carried.
    const bool carried = kept.carried && (planned.exifNamed || !finished.inPlace);
    checkCameraData(file.bytes(), planned.kind, carried ? kept.carried->makerNote() : nullptr,
        readBack->exifData(), *edited.budget);
    // The library's reading walked over nearly every page of the file.
    file.letGoOfPagesRead();
    engine::check::WriteRequest request = planned.request;
    request.filesMapped = edited.bytes.mapped() && file.mapped();
    // What the result screen lists, the copies a write leaves among it.
    if (written) {
        for (const Shortfall &listed : written(*readBack))
            request.listed.push_back(listed.key.toStdString());
    }
    return request;
}

void checkWhole(const MetadataOperation::WrittenFileCheck &wholeFile, std::span<const std::uint8_t> original,
    std::span<const std::uint8_t> written, const engine::check::WriteRequest &request)
{
    if (const std::optional<std::string> refusal = wholeFile(original, written, request))
        failInWords(*refusal);
}

void refuseWhereCutShort(const EditedImage &edited, const WrittenFile *file)
{
    if (edited.bytes.cutShort() || edited.libraryBytes.cutShort() || (file && file->cutShort()))
        failInWords(edits::changedWhileWritten);
}

} // namespace engine::write
