// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WriteSteps.h"

#include "engine/formats/jp2/Jp2InPlace.h"
#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/ExtendedXmp.h"
#include "engine/formats/jpeg/JpegInPlace.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/MultiPicture.h"
#include "engine/formats/jpeg/SpacedXmpHeader.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/formats/pgf/PgfInPlace.h"
#include "engine/formats/pgf/PgfUserData.h"
#include "engine/formats/png/PngExif.h"
#include "engine/formats/png/PngInPlace.h"
#include "engine/formats/psd/PhotoshopResources.h"
#include "engine/formats/psd/PsdInPlace.h"
#include "engine/formats/tiff/TiffIptcDigest.h"
#include "engine/formats/webp/WebpInPlace.h"
#include "engine/makers/CameraDataCheck.h"
#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/xmp/PacketWrite.h"
#include "engine/records/xmp/XmpPacket.h"
#include "engine/write/FailureWords.h"
#include "engine/write/FileReplace.h"
#include "engine/write/WrittenFile.h"
#include "platform/XmpToolkit.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <utility>

namespace engine::write {

using namespace engine::bridge;

namespace {

// A format's in-place editor, and whether it takes its pieces from the
// rebuild once mended (whole chunks with what was kept placed in them)
// rather than as the library wrote it.
struct InPlaceEditor
{
    std::optional<Splices> (*edit)(const ContainerEdit &) = nullptr;
    bool fromMended = false;
};

// None where only the rebuild writes the format.
InPlaceEditor inPlaceEditorOf(int imageType)
{
    switch (imageType) {
    case Exiv2::ImageType::jpeg:
        return { jpegEditedInPlace, false };
    case Exiv2::ImageType::png:
        return { pngEditedInPlace, true };
    case Exiv2::ImageType::jp2:
        return { jp2EditedInPlace, false };
    case Exiv2::ImageType::psd:
        return { psdEditedInPlace, false };
    case Exiv2::ImageType::webp:
        return { webpEditedInPlace, false };
    case Exiv2::ImageType::pgf:
        return { pgfEditedInPlace, true };
    default:
        return {};
    }
}

// Whether the write leaves the XMP's values as they were read.
std::span<const std::uint8_t> spanOf(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

// What neither the library nor an in-place editor knows to take: a JPEG's
// XMP under a header with a space before its zero, which the write read as
// the photo's XMP, and the Photoshop resources that repeat a group a clean
// takes.
void takeWhatOnlyOthersRead(const EditedImage &edited, const SavedContent &content,
    const std::function<void(QByteArray)> &mend, Exiv2::byte *&data, long &size)
{
    const int type = edited.image->imageType();
    if (type == Exiv2::ImageType::jpeg && edited.spacedXmp)
        mend(withoutSpacedXmp(data, size));
    mend(withoutResources(data, size, type, resourcesTakenBy(content.taken)));
}

// Where the edit of a TIFF's structure keeps its block of resources where
// it stands (the library's own holds what the original's does not), the
// digest in it takes that of the IPTC the write gives; where it moves the
// block, the rebuild's, which holds the new digest, stands.
void keepDigestCurrent(const Rebuild &rebuilt, bool withPadding, Splices &changes)
{
    const std::optional<TiffIptcDigest> was = tiffIptcDigest(rebuilt.original);
    const std::optional<TiffIptcDigest> now = tiffIptcDigest(rebuilt.written);
    if (!was || !now)
        return;
    const QByteArray &summed = now->summed(withPadding);
    const std::span<const std::uint8_t> stored
        = rebuilt.original.subspan(was->at, std::size_t(summed.size()));
    if (QByteArrayView(stored) != QByteArrayView(summed))
        changes.add(was->at, stored.size(), summed);
}

} // namespace

bool editsInPlace(int imageType)
{
    return inPlaceEditorOf(imageType).edit != nullptr;
}

Plan plan(const EditedImage &edited, const SavedContent &content)
{
    const Exiv2::Image &image = *edited.image;
    Plan planned;
    planned.kind = imageKind(image);
    if (planned.kind.tiffBased) {
        const std::optional<TiffIptcDigest> digest = tiffIptcDigest(edited.bytes.bytes());
        const std::optional<bool> sum = digest ? digest->sum(edited.bytes.bytes()) : std::nullopt;
        planned.refreshDigest = sum.has_value();
        planned.digestWithPadding = sum.value_or(false);
    } else {
        planned.refreshDigest = hasCurrentIptcDigest(image);
    }
    planned.request = content.request;
    planned.exifNamed = !content.exifKept;
    planned.iptcNamed = content.iptc != IptcContent::Kept;
    planned.xmpNamed = content.taken.xmp || !sameXmp(edited.asRead, image.xmpData());
    planned.xmpEmptied = content.taken.xmp || content.request.emptiesTheRest;
    if (planned.xmpNamed && !planned.xmpEmptied)
        planned.xmpChanged = changedProperties(edited.asRead, image.xmpData());
    planned.commentNamed = content.comment.has_value() || content.taken.comment;
    if (content.comment)
        planned.comment = content.comment->toUtf8();
    planned.takeCameraSegments = content.taken.exif;
    planned.takeThermalPosition = content.taken.gps || content.taken.exif;
    return planned;
}

Rebuild rebuild(const EditedImage &edited, const Plan &planned)
{
    Exiv2::Image &image = *edited.image;
    Rebuild rebuilt;
    rebuilt.original = edited.bytes.bytes();
    rebuilt.pgfMetadata = pgfUserData(image);
    // Where the Exif stays where it stands, what the rebuild would lose of
    // it is not needed, and a structure that cannot be kept does not stop
    // the write.
    try {
        rebuilt.carried = CarriedStructures::keep(image, rebuilt.original, edited.libraryBytes, planned.kind,
            editsInPlace(image.imageType()), *edited.budget);
    } catch (const Exiv2::AnyError &error) {
        if (planned.exifNamed || !editsInPlace(image.imageType()))
            throw;
        rebuilt.notKept = failureWords(error).toStdString();
    }
    // The library would write a PNG's description texts anew, as its
    // comment: the original's are put back in the mending.
    if (image.imageType() == Exiv2::ImageType::png)
        image.clearComment();
    // The packet edited in its own text, where it can be, is what the
    // library writes.
    const auto editedXmp = xmp::writtenXmp(
        image, planned.xmpChanged, planned.kind.tiffBased, planned.xmpEmptied, *edited.budget);
    withTheLibrarysReason(
        "the library could not write the file", [&] { platform::XmpToolkit::writeMetadata(image); });
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerImageWriteFailed);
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

std::optional<Finished> editInPlace(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Rebuild &rebuilt)
{
    const Exiv2::Image &image = *edited.image;
    // A TIFF-based file's structure is its own container.
    if (rebuilt.carried) {
        std::optional<Splices> changes = rebuilt.carried->editedInPlace(
            rebuilt.written.data(), long(rebuilt.written.size()), image.exifData(), *edited.budget);
        if (changes && planned.refreshDigest && planned.iptcNamed)
            keepDigestCurrent(rebuilt, planned.digestWithPadding, *changes);
        if (changes) {
            Finished finished;
            finished.inPlace = true;
            finished.splices = std::move(changes);
            return finished;
        }
    }
    const InPlaceEditor editor = inPlaceEditorOf(image.imageType());
    if (!editor.edit || (planned.exifNamed && !rebuilt.carried))
        return std::nullopt;
    std::optional<Finished> mended;
    if (editor.fromMended)
        mended = mendRebuild(edited, content, planned, rebuilt);
    ContainerEdit edit {
        .original = rebuilt.asRead(),
        .rebuilt = mended ? mended->bytes : rebuilt.written,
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
    if (rebuilt.carried && rebuilt.carried->editsExifBlock())
        edit.exifInPlace = [&](std::span<const std::uint8_t> block) {
            return rebuilt.carried->exifBlockFrom(block, image.exifData(), *edited.budget);
        };
    const std::optional<Splices> splices = editor.edit(edit);
    // Where it cannot edit soundly, the mended rebuild stands, and the check
    // decides; but not where it lost what could not be kept.
    if (!splices && rebuilt.notKept)
        failInWords(*rebuilt.notKept);
    if (!splices)
        return mended;
    Finished finished;
    finished.inPlace = true;
    finished.owned = splices->applied(rebuilt.asRead());
    // The Exif block the library wrote holds what was kept of the original's
    // where the original held it; what lies outside it is found where the
    // edit left it.
    if (planned.exifNamed && !editor.fromMended) {
        QByteArray placed
            = rebuilt.carried->place(rebuilt.original, reinterpret_cast<Exiv2::byte *>(finished.owned.data()),
                long(finished.owned.size()), *edited.budget);
        if (!placed.isNull())
            finished.owned = std::move(placed);
    }
    Exiv2::byte *data = reinterpret_cast<Exiv2::byte *>(finished.owned.data());
    long size = long(finished.owned.size());
    takeWhatOnlyOthersRead(
        edited, content,
        [&](QByteArray result) {
            if (result.isNull())
                return;
            finished.owned = std::move(result);
            data = reinterpret_cast<Exiv2::byte *>(finished.owned.data());
            size = long(finished.owned.size());
        },
        data, size);
    if (planned.kind.jpeg)
        placeFurtherPictures(rebuilt.asRead(),
            std::span<Exiv2::byte>(
                reinterpret_cast<Exiv2::byte *>(finished.owned.data()), std::size_t(finished.owned.size())),
            *edited.budget);
    // Only what changed is written; the rest of the file goes from the
    // original's file to the written one, and the finished bytes are let
    // go before the written file is read back.
    finished.splices = Splices::between(rebuilt.asRead(), spanOf(finished.owned));
    finished.owned = QByteArray();
    return finished;
}

Finished mendRebuild(
    const EditedImage &edited, const SavedContent &content, const Plan &planned, Rebuild &rebuilt)
{
    const Exiv2::Image &image = *edited.image;
    const IptcContent iptc = content.iptc;
    WalkBudget &budget = *edited.budget;
    Exiv2::byte *data = rebuilt.written.data();
    long size = long(rebuilt.written.size());
    // What the library leaves behind that it should not have.
    QByteArray mended;
    const auto mend = [&](QByteArray result) {
        if (result.isNull())
            return;
        mended = std::move(result);
        data = reinterpret_cast<Exiv2::byte *>(mended.data());
        size = static_cast<long>(mended.size());
    };
    if (image.imageType() == Exiv2::ImageType::jpeg) {
        // The library wrote the Exif it read whole into one segment, behind
        // which it copied those the original's went on into.
        mend(withoutExifContinuations(std::span<const Exiv2::byte>(data, std::size_t(size))));
        mend(withoutOrphanedExtendedXmp(data, size, image.xmpPacket()));
        if (iptc != IptcContent::Kept)
            mend(withoutLeftoverIptc(data, size));
        else if (!content.taken.iptc)
            mend(withStoredPhotoshopSegments(rebuilt.original, data, size));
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
    takeWhatOnlyOthersRead(edited, content, mend, data, size);
    if (!rebuilt.pgfMetadata.isNull())
        mend(withoutStalePgfUserData(data, size, rebuilt.pgfMetadata));
    if (image.imageType() == Exiv2::ImageType::png) {
        PngTextEdit edit = pngTextEdit(image, content);
        edit.descriptions
            = pngTextChunks(rebuilt.original.data(), long(rebuilt.original.size()), "Description");
        mend(finishedPng(data, size, image.exifData(), image.byteOrder(), edit));
    }
    if (rebuilt.carried)
        mend(rebuilt.carried->place(rebuilt.original, data, size, budget));
    if (planned.refreshDigest)
        refreshIptcDigest(data, size, image.imageType());
    Finished finished;
    finished.owned = std::move(mended);
    finished.bytes = std::span<const std::uint8_t>(data, std::size_t(size));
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

void check(const EditedImage &edited, const QString &path, const Plan &planned, const Rebuild &rebuilt,
    const Finished &finished, const WrittenFile &file, const MetadataOperation::WrittenFileCheck &wholeFile,
    const WrittenCheck &written)
{
    // What was written must read back before it may replace the file.
    const Exiv2::Image::AutoPtr readBack = readWritten(file.bytes(), path, *edited.budget);
    // A note that stayed where it stood was not carried.
    const bool carried = rebuilt.carried && (planned.exifNamed || !finished.inPlace);
    checkCameraData(file.bytes(), planned.kind, carried ? rebuilt.carried->makerNote() : nullptr,
        readBack->exifData(), *edited.budget);
    engine::check::WriteRequest request = planned.request;
    request.filesMapped = edited.bytes.mapped() && file.mapped();
    // What the result screen lists, the copies a write leaves among it.
    if (written) {
        for (const Shortfall &listed : written(*readBack))
            request.listed.push_back(listed.key.toStdString());
    }
    if (const std::optional<std::string> refusal = wholeFile(rebuilt.asRead(), file.bytes(), request))
        failInWords(*refusal);
}

void refuseWhereCutShort(const EditedImage &edited, const WrittenFile *file)
{
    if (edited.bytes.cutShort() || edited.libraryBytes.cutShort() || (file && file->cutShort()))
        failInWords(bridge::changedWhileWritten);
}

} // namespace engine::write
