// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MetadataOperation.h"

#include "engine/OperationGuard.h"
#include "engine/formats/Containers.h"

#include "engine/edits/FailureWords.h"
#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/formats/pgf/PgfUserData.h"
#include "engine/formats/png/PngExif.h"
#include "engine/formats/tiff/PageIptc.h"
#include "engine/formats/tiff/PageValues.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/exif/MisplacedExif.h"
#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/iptc/IptcAsRead.h"
#include "engine/records/xmp/XmpPacket.h"
#include "engine/records/xmp/XmpPositions.h"
#include "engine/write/CopiesInStep.h"
#include "engine/write/EditedImage.h"
#include "engine/write/ForeignCopies.h"
#include "engine/write/WriteReport.h"
#include "engine/write/WriteSteps.h"
#include "engine/write/WrittenFileRequest.h"
#include "platform/Console.h"
#include "platform/Exiv2Setup.h"

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/jp2image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/pgfimage.hpp>
#include <exiv2/pngimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>

namespace {

using namespace engine;
using namespace engine::edits;
using namespace engine::formats::tiff;
using namespace engine::formats::jpeg;
using namespace engine::formats::pgf;
using namespace engine::formats::png;
using namespace engine::makers;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::tiff;
using namespace engine::records::xmp;
using namespace engine::walks;
using namespace engine::write;

constexpr const char *orientationKey = "Exif.Image.Orientation";
// Readers that find no orientation in the first directory take the
// thumbnail directory's.
constexpr const char *thumbnailOrientationKey = "Exif.Thumbnail.Orientation";
constexpr const char *userCommentKey = "Exif.Photo.UserComment";
constexpr const char *xmpOrientationKey = "Xmp.tiff.Orientation";
constexpr const char *xmpUserCommentKey = "Xmp.exif.UserComment";

// What the file's texts hold of what the clear takes, beyond what the
// library reads (a JPEG's comment segments, a PNG's texts and Photoshop
// profile, those of the small PNG that holds a PGF's metadata).
TextsFound textsOf(const Exiv2::Image &image, const Exiv2::byte *data, long size, const ClearChoices &clear,
    const std::vector<TextInStep> &repeats)
{
    WriteAsked asked { clear.iptc ? IptcContent::Changed : IptcContent::Kept, clear };
    asked.textsInStep = repeats;
    return formats::containerOf(image).textsFound(
        image, std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))), asked);
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Whether a clear takes the Exif datum. General Exif is everything but the
// GPS directory, the orientation and the user comment, which have choices
// of their own, and what the picture needs. A value in another directory
// than its own goes with its own.
bool isCleared(const Exiv2::Exifdatum &datum, const ClearChoices &clear, const ImageKind &kind)
{
    const std::string key = homeKey(datum);
    if (datum.groupName() == "GPSInfo")
        return clear.gps;
    if (key == orientationKey)
        return clear.orientation;
    // Outside TIFF-based files the thumbnail goes with the Exif, and its
    // orientation with it. A document's second page keeps its own.
    if (key == thumbnailOrientationKey)
        return (clear.orientation && !kind.paged) || (clear.exif && !kind.tiffBased);
    if (key == userCommentKey)
        return clear.comment;
    return clear.exif && !isKeptByClear(datum, kind);
}

// Where XMP repeats what the Exif holds: the position (wherever the XMP
// holds one), the orientation, the user comment and, for general Exif, the
// rest of the Exif, TIFF and Exif extension namespaces.
bool isXmpCopy(const std::string &key, const ClearChoices &clear)
{
    if (isXmpPosition(key))
        return clear.gps;
    if (key == xmpOrientationKey)
        return clear.orientation;
    if (key == xmpUserCommentKey)
        return clear.comment;
    return clear.exif
        && (startsWith(key, "Xmp.exif.") || startsWith(key, "Xmp.exifEX.") || startsWith(key, "Xmp.tiff."));
}

// True when it took any copy.
bool clearXmpCopies(Exiv2::Image &image, const ClearChoices &clear)
{
    Exiv2::XmpData xmp = image.xmpData();
    bool changed = false;
    eraseWhere(xmp, [&](const Exiv2::Xmpdatum &datum) {
        const bool copy = isXmpCopy(datum.key(), clear);
        changed = changed || copy;
        return copy;
    });
    if (!changed) {
        keepXmpAsItIs(image, formats::containerOf(image));
        return false;
    }
    dropEmptyContainers(xmp, image.xmpData());
    // The packet read stays beside the values left, so that the write
    // takes the copies out of its text and leaves the rest as it stands.
    const std::string read = image.xmpData().xmpPacket();
    removeXmp(image);
    image.setXmpData(xmp);
    if (!xmp.empty())
        image.xmpData().setPacket(read);
    return true;
}

QString pageBeyondTheLibrary()
{
    return QStringLiteral("a page after the fourth keeps its own IPTC, which stays as it was");
}

// The clean could not take what, as a person names it; detail, for the
// console, names it as the library does.
[[noreturn]] void stillThere(const std::string &what, const std::string &detail = {})
{
    failInWords("the clean could not take " + what,
        detail.empty() ? std::string() : detail + " still in the written file");
}

template <typename Container, typename Predicate>
void requireNone(const Container &container, Predicate taken)
{
    const auto left = std::find_if(container.begin(), container.end(), taken);
    if (left != container.end())
        stillThere(readableName(left->key()).toStdString(), left->key());
}

// A clear that did not take what it names fails, and the file stays as it was.
void checkCleared(
    const Exiv2::Image &written, const ClearChoices &clear, const ImageKind &kind, bool xmpCopiesRead)
{
    if (supports(written, Exiv2::mdExif))
        requireNone(written.exifData(), [&](const Exiv2::Exifdatum &d) { return isCleared(d, clear, kind); });
    if (clear.comment && holdsOwnComment(written) && !written.comment().empty())
        stillThere("the comment");
    if (clear.iptc && supports(written, Exiv2::mdIptc))
        requireNone(written.iptcData(), [](const Exiv2::Iptcdatum &) { return true; });
    if (!supports(written, Exiv2::mdXmp))
        return;
    if (clear.xmp) {
        requireNone(written.xmpData(), [](const Exiv2::Xmpdatum &) { return true; });
        if (hasUnreadableXmp(written))
            stillThere("the XMP");
    }
    if (xmpCopiesRead)
        requireNone(written.xmpData(), [&](const Exiv2::Xmpdatum &d) { return isXmpCopy(d.key(), clear); });
}

// The choices that take from the Exif.
ClearChoices exifSide(const ClearChoices &clear)
{
    return { clear.exif, clear.orientation, clear.gps, clear.comment, false, false };
}

// What the texts keep that the clear names: a Photoshop profile that
// cannot be read, and a readable one's copies of other groups, which would
// have to be taken apart to reach.
void keepWhatTextsKeep(const TextsFound &texts, const ClearChoices &clear,
    const std::function<void(std::string_view, const QString &)> &keep)
{
    if (texts.unreadableProfile && clear.iptc)
        keep("iptc",
            QStringLiteral("a Photoshop profile in the file cannot be read, so any IPTC in it stays"));
    // Its copyright status and web address go with the XMP where they can be read.
    if (texts.unreadableProfile && clear.xmp)
        keep("xmp",
            QStringLiteral("a Photoshop profile in the file cannot be read, so any copyright status or web "
                           "address in it stays"));
    if (texts.profileHoldsXmp && clear.xmp)
        keep("xmp", QStringLiteral("the copy in the file's Photoshop profile stays"));
    if (texts.profileHoldsExif)
        forEachChoice(exifSide(clear), [&](const char *choice) {
            keep(choice, QStringLiteral("the Exif copy in the file's Photoshop profile stays"));
        });
}

// The PGF's own writer leaves its texts out; should one stay, it is told.
void keepWhatPgfKeeps(
    const ClearChoices &left, const std::function<void(std::string_view, const QString &)> &keep)
{
    forEachChoice(left, [&](const char *choice) {
        keep(choice,
            left.comment && std::string_view(choice) == "comment"
                ? QStringLiteral("PGF files keep their comment where it cannot be removed safely")
                : QStringLiteral("PGF files keep a copy where it cannot be removed safely"));
    });
}

// Whether a page of a document after the first says how it is turned.
bool furtherPageTurns(const Exiv2::ExifData &exif)
{
    constexpr uint16_t orientationTag = 0x0112;
    return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum &d) {
        const std::string group = d.groupName();
        return d.tag() == orientationTag && (group == "Thumbnail" || group == "Image2" || group == "Image3");
    });
}

bool keepsCameraForRawData(const Exiv2::ExifData &exif, const ImageKind &kind)
{
    return kind.raw && std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum &d) {
        return d.key() == "Exif.Image.Make" || d.key() == "Exif.Image.Model";
    });
}

} // namespace

bool MetadataOperation::clearMetadata(const QString &path, bool exif, bool orientation, bool gps,
    bool comment, bool iptc, bool xmp, const Destination &into, Shortfalls *shortfalls, const Opened &opened,
    std::optional<engine::write::PendingReplacement> *uncommitted) const
{
    initializeExiv2();
    if (uncommitted)
        uncommitted->reset();
    const ClearChoices clear { exif, orientation, gps, comment, iptc, xmp };
    if (shortfalls)
        shortfalls->clear();
    Shortfalls kept;
    const auto keep = [&](std::string_view choice, const QString &reason) {
        kept.append(
            { Shortfall::Kind::Kept, QLatin1String(choice.data(), qsizetype(choice.size())), reason });
        platform::Console::err(path + QStringLiteral(": ") + reason);
    };
    const bool done = runGuarded([&] {
        EditedImage edited = openForEditing(path, clear.xmp ? XmpValues::PacketOnly : XmpValues::Read);
        showOpened(edited, opened);
        Exiv2::Image *image = edited.image.get();
        const ImageKind kind = formats::imageKind(*image);
        // A format's texts of its own that repeat the Exif's values (a PNG's
        // "Artist" beside the Exif's artist) go with them.
        const std::vector<TextInStep> repeats = clear.exif && kind.format().holdsTextsOfItsOwn()
            ? textsRepeatingTheExif(*image)
            : std::vector<TextInStep>();
        // Whether the file holds anything the clear takes.
        bool changed = false;

        // Whether the Exif stays as it was read.
        bool exifKept = true;
        if (supports(*image, Exiv2::mdExif) && clear.anyExif()) {
            Exiv2::ExifData data = image->exifData();
            const long before = data.count();
            for (auto datum = data.begin(); datum != data.end();) {
                const bool cleared = isCleared(*datum, clear, kind);
                changed = changed || cleared;
                datum = cleared ? data.erase(datum) : std::next(datum);
            }
            dropIdleTags(data, image->exifData(), kind, clear.exif);
            exifKept = data.count() == before;
            if (clear.orientation && kind.paged && furtherPageTurns(data))
                keep("orientation",
                    QStringLiteral("each further page of the document keeps its own orientation"));
            if (clear.exif && keepsCameraForRawData(data, kind))
                keep("exif",
                    QStringLiteral("the camera's make, model and maker note stay, as raw converters need "
                                   "them to decode the picture"));
            image->setExifData(data);
        }
        // A camera's own segments go with the maker note.
        if (clear.exif)
            changed = kind.format().holdsCameraData(edited.bytes.bytes(), *edited.budget) || changed;
        // A thermal camera's own GPS record goes with the position, and
        // with the rest of the camera's data.
        // Further copies a plug-in keeps beside the library's go with their
        // groups (a JPEG 2000's further boxes).
        changed = kind.format().holdsFurtherCopies(edited.bytes.bytes(), clear) || changed;
        if (clear.gps || clear.exif)
            changed = kind.format().holdsThermalPosition(edited.bytes.bytes(), *edited.budget) || changed;
        if (clear.comment && holdsOwnComment(*image)) {
            changed = changed || !image->comment().empty();
            image->clearComment();
        }
        if (supports(*image, Exiv2::mdIptc)) {
            if (clear.iptc) {
                changed = changed || !image->iptcData().empty();
                image->clearIptcData();
            } else {
                const std::vector<StoredDataset> stored = storedIptc(*image, kind);
                keepStoredDatesAndTimes(image->iptcData(), stored, {});
            }
        }

        bool xmpCopiesRead = false;
        if (supports(*image, Exiv2::mdXmp)) {
            if (clear.xmp) {
                changed = changed || !image->xmpData().empty() || holdsXmpPacket(*image);
                removeXmp(*image);
            } else if (!clear.anyExif()) {
                keepXmpAsItIs(*image, kind.format());
            } else if (hasUnreadableXmp(*image)) {
                keepXmpAsItIs(*image, kind.format());
                forEachChoice(exifSide(clear), [&](const char *choice) {
                    kept.append({ Shortfall::Kind::Kept, QLatin1String(choice),
                        QStringLiteral("any copies in the file's XMP stay, as the XMP cannot be read") });
                });
                platform::Console::err(path
                    + QStringLiteral(
                        ": the XMP cannot be read, so any copies of the cleared Exif values in it stay"));
            } else {
                changed = clearXmpCopies(*image, clear) || changed;
                xmpCopiesRead = true;
            }
        }
        // The Photoshop resources that repeat what the clean takes.
        const std::vector<uint16_t> resources = resourcesTakenBy(clear);
        if (kind.tiffBased && supports(*image, Exiv2::mdExif)
            && takeResources(image->exifData(), resources)) {
            changed = true;
            exifKept = false;
        }
        // Each further page's IPTC goes with the first's; a page the library
        // does not read keeps its own.
        if (clear.iptc && kind.tiffBased && supports(*image, Exiv2::mdExif)
            && takePageIptc(image->exifData())) {
            changed = true;
            exifKept = false;
        }
        if (clear.iptc && kind.tiffBased && iptcBeyondTheLibrary(edited.bytes.bytes(), *edited.budget))
            keep("iptc", pageBeyondTheLibrary());
        if (clear.exif && kind.tiffBased && pageValuesBeyondTheLibrary(edited.bytes.bytes(), *edited.budget))
            keep("exif",
                QStringLiteral("a page after the fourth keeps its own description, names, camera, dates, "
                               "artist and copyright, which stay as they were"));
        changed
            = changed || !kind.format().withoutResources(edited.bytes.get(), edited.size, resources).isNull();
        const TextsFound texts = textsOf(*image, edited.bytes.get(), edited.size, clear, repeats);
        if (!changed && !texts.found.any()) {
            // Nothing to take: the file stays as it is, byte for byte.
            keepWhatTextsKeep(texts, clear, keep);
            reportKeptCopies(
                foreignCopiesOf(*image, edited.bytes.get(), edited.size, *edited.budget), clear, keep);
            keepAsItIs(edited, into);
            return;
        }
        if (supports(*image, Exiv2::mdExif) && (!exifKept || !kind.format().editsInPlace())) {
            WriteReport leftOut(path);
            for (const std::string &key : dropEntriesOfNoType(image->exifData()))
                leftOut.leftOut(key, noTypeReason());
            leftOut.print();
            kept.append(leftOut.shortfalls());
            exifKept = exifKept && !leftOut.leftOutAny();
        }
        SavedContent content { { clear.iptc ? IptcContent::Changed : IptcContent::Kept, clear },
            cleanRequest(clear) };
        content.exifKept = exifKept;
        content.asked.textsInStep = repeats;
        saveEdits(
            edited, path, content, m_check,
            [&](const Exiv2::Image &written) {
                checkCleared(written, clear, kind, xmpCopiesRead);
                TextsFound left;
                ForeignCopies copies;
                bool cameraSegment = false;
                readFileBytes(written, [&](const Exiv2::byte *data, long size) {
                    left = textsOf(written, data, size, clear, repeats);
                    copies = foreignCopiesOf(written, data, size, *edited.budget);
                    cameraSegment = clear.exif
                        && kind.format().holdsCameraData(
                            std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))),
                            *edited.budget);
                });
                if (!kind.format().keepsItsTexts() && left.found.any())
                    stillThere(left.found.comment ? "the comment" : "a copy of the cleared values");
                if (cameraSegment)
                    stillThere("the camera's own data beside its Exif");
                if ((clear.gps || clear.exif) && copies.thermalPosition)
                    stillThere("a thermal camera's GPS record");
                keepWhatPgfKeeps(left.found, keep);
                keepWhatTextsKeep(left, clear, keep);
                reportKeptCopies(copies, clear, keep);
                return kept;
            },
            into, uncommitted);
    });
    if (done && shortfalls)
        *shortfalls = kept;
    return done;
}
