// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/ForeignCopies.h"

#include "engine/formats/Containers.h"

#include "engine/makers/NoteRotations.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/exif/MisplacedExif.h"
#include "engine/records/tiff/TiffDirectories.h"
#include "engine/records/xmp/XmpCopies.h"
#include "engine/records/xmp/XmpPositions.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/jp2image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <span>
#include <string_view>

namespace engine::write {

using namespace engine::edits;
using namespace engine::makers;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::xmp;
using namespace engine::walks;

namespace {

// An IPTC stream starts with its application record's version.
constexpr std::string_view iptcStart("\x1c\x02\x00\x00\x02", 5);

// Given whenever IPTC was found among a maker note entry's bytes: for a cleared IPTC choice in
// reportKeptCopies, and for each IPTC dataset written that the maker note also holds in
// reportOlderCopies.
QString inMakerNote()
{
    return QStringLiteral("the camera's maker note keeps its own copy");
}

QString inSegment()
{
    return QStringLiteral("another program keeps its own copy in a part of the file of its own");
}

QString inSubImage()
{
    return QStringLiteral("a sub-image keeps its own XMP");
}

QString inTrailer()
{
    return QStringLiteral("another program keeps its own copy in a trailer after the picture");
}

// The %1 is "any IPTC" when the IPTC choice is cleared and "any copy" when a written IPTC key
// cannot be checked against the trailer.
QString inUnreadableTrailer(const char *what)
{
    return QStringLiteral("a trailer after the picture cannot be read, so %1 in it stays")
        .arg(QLatin1String(what));
}

// Names only three values: 3 and 6 have their own names, and any other value, 8 among them, falls
// through to "Rotate 270 CW".
QString inMakerNoteRotation(uint16_t orientation)
{
    const char *name = orientation == 3 ? "Rotate 180" : orientation == 6 ? "Rotate 90 CW" : "Rotate 270 CW";
    return QStringLiteral("the camera's maker note keeps its own rotation (%1)").arg(QLatin1String(name));
}

QString inFurtherExif()
{
    return QStringLiteral("another copy of the Exif, further into the file, stays as it was");
}

QString inFurtherIptc()
{
    return QStringLiteral("another copy of the IPTC, further into the file, stays as it was");
}

// The directory's name comes from the pairs in misplacedApart that checkMisplaced records.
QString inOtherDirectory(const QString &directory)
{
    return QStringLiteral("another program keeps its own copy in %1").arg(directory);
}

// A maker note is either the MakerNote entry itself or any entry that Exiv2 places in a maker's
// group.
bool isMakerNote(const Exiv2::Exifdatum &datum)
{
    return datum.key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(datum.groupName());
}

// A negative size is taken as zero, and an empty vector skips the copy, so data() of an empty
// vector is never written to.
std::vector<Exiv2::byte> bytesOf(const Exiv2::Exifdatum &datum)
{
    std::vector<Exiv2::byte> bytes(std::size_t(std::max(datum.size(), 0L)));
    if (!bytes.empty())
        datum.copy(bytes.data(), Exiv2::invalidByteOrder);
    return bytes;
}

// An IPTC stream among a maker note entry's bytes, where a camera's
// software keeps the IPTC it was given (Nikon's capture data does).
std::vector<StoredDataset> iptcIn(const Exiv2::Exifdatum &datum)
{
    // Only undefined or unsigned-byte entries are searched. The datasets are read from the first
    // place the stream's start appears, through to the end of the entry's bytes.
    if (datum.typeId() != Exiv2::undefined && datum.typeId() != Exiv2::unsignedByte)
        return {};
    const std::vector<Exiv2::byte> bytes = bytesOf(datum);
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const std::size_t start = text.find(iptcStart);
    if (start == std::string_view::npos)
        return {};
    return leadingDatasets(std::span(bytes).subspan(start));
}

// A value in another directory whose bytes differ from its own.
void checkMisplaced(
    const Exiv2::Exifdatum &datum, const std::string &key, const Exiv2::ExifData &exif, ForeignCopies &copies)
{
    // When the value already sits under its home key, nothing is recorded. It is recorded when the
    // home key is absent, or when its bytes differ; identical bytes in both places count as no
    // separate copy.
    const std::string home = homeKey(datum);
    if (home == key)
        return;
    const auto own = exif.findKey(Exiv2::ExifKey(home));
    if (own == exif.end() || bytesOf(*own) != bytesOf(datum))
        copies.misplacedApart.emplace_back(home, QLatin1String(directoryName(datum)));
}

bool holdsDataset(const std::vector<StoredDataset> &datasets, const Exiv2::IptcKey &key)
{
    return std::any_of(datasets.begin(), datasets.end(),
        [&](const StoredDataset &d) { return d.record == key.record() && d.number == key.tag(); });
}

// The same test for the trailer's datasets, which are kept as (record, number) pairs.
bool holdsDataset(
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> &datasets, const Exiv2::IptcKey &key)
{
    return std::any_of(datasets.begin(), datasets.end(),
        [&](const auto &d) { return d.first == key.record() && d.second == key.tag(); });
}

// The sub-images' XMP, as one set of values; what does not parse holds
// none that can be told.
Exiv2::XmpData subImageValues(const std::vector<std::string> &packets)
{
    // The packets' values are added into one set. A packet that fails to decode, or that throws,
    // adds nothing, so its properties are never reported as copies.
    Exiv2::XmpData all;
    for (const std::string &packet : packets) {
        Exiv2::XmpData values;
        try {
            if (Exiv2::XmpParser::decode(values, packet) != 0)
                continue;
        } catch (const Exiv2::AnyError &) {
            continue;
        }
        for (const Exiv2::Xmpdatum &datum : values)
            all.add(datum);
    }
    return all;
}

// The latitude, longitude and altitude, of which other programs keep copies
// of their own.
bool isPositionKey(const std::string &key)
{
    return key == "Exif.GPSInfo.GPSLatitude" || key == "Exif.GPSInfo.GPSLongitude"
        || key == "Exif.GPSInfo.GPSAltitude";
}

bool isCopyright(const std::string &key)
{
    return key == "Exif.Image.Copyright" || key == "Iptc.Application2.Copyright";
}

} // namespace

// Every Exif entry passes through one loop. It records the stated orientation, which stays 1 when
// the tag is absent or empty, and the first maker note rotation that rotationOf finds. It also
// records misplaced copies, the IPTC of the first maker note entry that holds some, and the XMP
// tags found outside the Image group.
ForeignCopies foreignCopiesOf(
    const Exiv2::Image &image, const Exiv2::byte *data, long size, WalkBudget &budget)
{
    ForeignCopies copies;
    const Exiv2::ExifData &exif = image.exifData();
    std::optional<uint16_t> rotation;
    uint16_t orientation = 1;
    for (const Exiv2::Exifdatum &datum : exif) {
        const std::string key = datum.key();
        if (key == "Exif.Image.Orientation" && datum.count() > 0)
            orientation = uint16_t(datum.toLong(0));
        if (!rotation)
            rotation = rotationOf(datum, key);
        checkMisplaced(datum, key, exif, copies);
        if (copies.makerNoteIptc.empty() && isMakerNote(datum))
            copies.makerNoteIptc = iptcIn(datum);
        if (datum.tag() == records::tiff::xmpTag && datum.groupName() != "Image" && !isMakerNote(datum)) {
            const std::vector<Exiv2::byte> packet = bytesOf(datum);
            copies.subImageXmp.emplace_back(reinterpret_cast<const char *>(packet.data()), packet.size());
        }
    }
    // A Canon rotation, when one is found, replaces whatever the loop found.
    if (const std::optional<long> canon = canonRotation(image, formats::imageKind(image), data, size, budget))
        rotation = canonOrientation(*canon);
    // Recorded only when it disagrees with the stated orientation; for example, orientation 6 with
    // a maker rotation of 6 reports nothing.
    if (rotation && *rotation != orientation)
        copies.makerNoteRotation = rotation;
    const Exiv2::XmpData &xmp = image.xmpData();
    copies.ownXmpPosition = std::any_of(
        xmp.begin(), xmp.end(), [](const Exiv2::Xmpdatum &datum) { return isOwnXmpPosition(datum.key()); });
    // With no bytes, every part the container would report keeps its default. Otherwise only the
    // PartsOthersKeep base of copies is overwritten, and the fields set above stay as they are.
    if (data && size > 0)
        static_cast<PartsOthersKeep &>(copies) = formats::containerOf(image).partsOthersKeep(
            std::span<const Exiv2::byte>(data, std::size_t(size)), budget);
    return copies;
}

// For each choice the user clears, says which copy of that data the clean leaves in the file,
// through kept(choice, why).
void reportKeptCopies(const ForeignCopies &copies, const ClearChoices &clear, const CopyReport &kept)
{
    if (clear.exif && copies.cameraTrailer)
        kept("exif",
            QStringLiteral("the camera keeps its own data in a trailer after the picture, which stays"));
    if (clear.exif) {
        if (!copies.unreadableCameraSegments.isEmpty())
            kept("exif",
                QStringLiteral("a part of the file that begins as a camera's own data cannot be read, so it "
                               "stays"));
    }
    if (clear.exif && copies.thermalSegments)
        kept("exif",
            QStringLiteral("a thermal camera's own data stays, as thermal software reads the picture's "
                           "temperatures from it, and with it the camera's model, serial numbers and "
                           "date taken"));
    if (clear.exif && copies.thermalData)
        kept("exif",
            QStringLiteral("a thermal camera's own data stays, as thermal software reads the picture's "
                           "temperatures from it, and with it the camera's settings"));
    // Reported under "gps" when positions are cleared, and otherwise under "exif".
    if ((clear.gps || clear.exif) && copies.thermalSegments && !copies.thermalReadable)
        kept(clear.gps ? "gps" : "exif",
            QStringLiteral("a thermal camera's own data cannot be read within its bounds, so any "
                           "position in it stays"));
    // Where a clean of the Exif could not take a further copy, it stays too.
    if (copies.furtherExif) {
        // Clearing the Exif reports only "exif". Otherwise orientation, gps and comment are each
        // reported when chosen, because each of them lives in the Exif.
        const ClearChoices inExif { clear.exif, clear.orientation && !clear.exif, clear.gps && !clear.exif,
            clear.comment && !clear.exif, false, false };
        forEachChoice(inExif, [&](const char *choice) { kept(choice, inFurtherExif()); });
    }
    if (clear.iptc && copies.furtherIptc)
        kept("iptc", inFurtherIptc());
    if (clear.orientation && copies.makerNoteRotation)
        kept("orientation", inMakerNoteRotation(*copies.makerNoteRotation));
    if (clear.comment && !copies.commentSegment.isEmpty())
        kept("comment", inSegment());
    if (clear.iptc && !copies.makerNoteIptc.empty())
        kept("iptc", inMakerNote());
    if (clear.iptc && !copies.trailerDatasets.empty())
        kept("iptc", inTrailer());
    if (clear.iptc && copies.unreadableTrailer)
        kept("iptc", inUnreadableTrailer("any IPTC"));
    if (clear.xmp && !copies.subImageXmp.empty())
        kept("xmp", inSubImage());
}

// For each key the write changed, says which other copy in the file still holds the older value,
// through stays(key, why).
void reportOlderCopies(
    const ForeignCopies &copies, const std::vector<std::string> &written, const CopyReport &stays)
{
    const Exiv2::XmpData subImages = subImageValues(copies.subImageXmp);
    for (const std::string &key : written) {
        if (key.starts_with("Iptc.")) {
            const Exiv2::IptcKey iptcKey(key);
            if (holdsDataset(copies.makerNoteIptc, iptcKey))
                stays(key, inMakerNote());
            // A trailer that holds the dataset is reported as such. Only when it does not, and the
            // trailer cannot be read, is it reported as unreadable.
            if (holdsDataset(copies.trailerDatasets, iptcKey))
                stays(key, inTrailer());
            else if (copies.unreadableTrailer)
                stays(key, inUnreadableTrailer("any copy"));
            if (copies.unreadableFurtherIptc)
                stays(key,
                    QStringLiteral(
                        "another copy of the IPTC, further into the file, cannot be read, so it stays "
                        "as it was"));
        }
        // An Exif date's own dataset, where the IPTC the write changed did
        // not hold it: another program's copy of it stays.
        for (const auto &[exif, iptc] :
            { std::pair("Exif.Photo.DateTimeOriginal", "Iptc.Application2.DateCreated"),
                std::pair("Exif.Photo.DateTimeDigitized", "Iptc.Application2.DigitizationDate") }) {
            // For example, when DateTimeOriginal is written without DateCreated and the trailer
            // holds DateCreated, the trailer's date is reported as staying.
            if (key == exif && std::find(written.begin(), written.end(), iptc) == written.end()
                && holdsDataset(copies.trailerDatasets, Exiv2::IptcKey(iptc)))
                stays(key, inTrailer());
        }
        if (key.starts_with("Exif.") && copies.furtherExif)
            stays(key, inFurtherExif());
        if (key == "Exif.Image.Orientation" && copies.makerNoteRotation)
            stays(key, inMakerNoteRotation(*copies.makerNoteRotation));
        if (isPositionKey(key) && copies.ownXmpPosition)
            stays(key, QStringLiteral("a drone's or a camera's own XMP keeps its position"));
        if (isPositionKey(key) && copies.thermalPosition)
            stays(key, QStringLiteral("a thermal camera's own GPS record keeps its position"));
        for (const auto &[home, directory] : copies.misplacedApart) {
            if (home == key)
                stays(key, inOtherDirectory(directory));
        }
        if (key == "Exif.Photo.UserComment" && !copies.commentSegment.isEmpty())
            stays(key, inSegment());
        if (isCopyright(key) && !copies.copyrightSegment.isEmpty())
            stays(key, inSegment());
        // Without sub-image values there is nothing more to compare, so the XMP lookup is skipped
        // for this key.
        if (subImages.empty())
            continue;
        // The key and its XMP counterparts are all looked for among the sub-images' values, and
        // one match is enough for the key to be reported.
        const std::vector<std::string> properties = keyAndXmpCopies(key);
        if (std::any_of(properties.begin(), properties.end(),
                [&](const std::string &p) { return holdsProperty(subImages, p); }))
            stays(key, inSubImage());
    }
}

} // namespace engine::write
