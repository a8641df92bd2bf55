// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WrittenFileRequest.h"

#include <exiv2/error.hpp>
#include <exiv2/tags.hpp>

#include <algorithm>

namespace engine::bridge {

namespace {

// The library's groups of a TIFF's pages: the first, the second (a JPEG's
// thumbnail), and a raw file's third and fourth.
constexpr const char *pageGroups[] = { "Image", "Thumbnail", "Image2", "Image3" };
// A group named with this prefix carries its index in the digits after it, as in "SubImage2".
constexpr std::string_view subImageGroup = "SubImage";

bool isCameraGroup(const std::string &group)
{
    // The generic MakerNote group is excluded, so only the library's camera-specific note groups
    // count.
    return group != "MakerNote" && Exiv2::ExifTags::isMakerGroup(group);
}

std::vector<check::DecodedNoteValue> decodedNote(const Exiv2::ExifData &exif)
{
    std::vector<check::DecodedNoteValue> values;
    std::string group;
    bool camera = false;
    for (const Exiv2::Exifdatum &datum : exif) {
        // The library looks a group up in a long table; a note's values
        // come group by group.
        if (std::string name = datum.groupName(); name != group) {
            camera = isCameraGroup(name);
            group = std::move(name);
        }
        const int type = datum.typeId();
        if (!camera || type < Exiv2::unsignedByte || type > Exiv2::tiffIfd)
            continue;
        check::DecodedNoteValue value { datum.tag(), std::uint16_t(type), std::uint32_t(datum.count()), {} };
        // A negative size counts as zero, and bytes are copied little-endian whatever the file's
        // own order, so every value arrives in one fixed order.
        value.bytes.resize(std::size_t(std::max(datum.size(), 0L)));
        if (!value.bytes.empty())
            datum.copy(value.bytes.data(), Exiv2::littleEndian);
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace

check::NamedTag namedTag(const Exiv2::ExifKey &key)
{
    const std::string group = key.groupName();
    // Defaults to page 1; a group in pageGroups takes its position plus one, so "Thumbnail" is
    // page 2 and "Image3" page 4, and any group not matched below falls to MakerNote.
    check::NamedTag named { check::Place::Page, 1, key.tag() };
    const auto page = std::find(std::begin(pageGroups), std::end(pageGroups), group);
    if (page != std::end(pageGroups))
        named.index = std::uint16_t(page - std::begin(pageGroups) + 1);
    else if (group == "Photo")
        named.place = check::Place::Exif;
    else if (group == "GPSInfo")
        named.place = check::Place::Gps;
    else if (group == "Iop")
        named.place = check::Place::Interoperability;
    else if (group.starts_with(subImageGroup)) {
        named.place = check::Place::SubImage;
        // atoi yields 0 when no digits follow the prefix.
        named.index = std::uint16_t(std::atoi(group.c_str() + subImageGroup.size()));
    } else
        named.place = check::Place::MakerNote;
    return named;
}

check::WriteRequest writtenFileRequest(
    const EditedImage &edited, const SavedContent &content, bool refreshesDigest)
{
    const Exiv2::Image &image = *edited.image;
    check::WriteRequest request;
    for (const std::string &key : content.exifWritten)
        request.written.push_back(namedTag(Exiv2::ExifKey(key)));
    const ClearChoices &taken = content.taken;
    // Emptied content counts as taking every group, whatever the individual choices say.
    request.exifTaken = taken.exif || content.emptied;
    request.orientationTaken = taken.orientation || content.emptied;
    request.gpsTaken = taken.gps || content.emptied;
    request.commentTaken = taken.comment || content.emptied;
    // IPTC may change when its content is not kept as read or when a clear takes it.
    request.iptcMayChange = content.iptc != IptcContent::Kept || taken.iptc;
    // A packet the write keeps as it read it is written as it was.
    request.xmpMayChange = taken.xmp || content.emptied || !image.writeXmpFromPacket();
    request.iptcTaken = taken.iptc || content.emptied;
    request.xmpTaken = taken.xmp || content.emptied;
    // Changed datasets are listed only when IPTC may change and is not taken whole, since a taken
    // group has nothing left to compare.
    if (request.iptcMayChange && !request.iptcTaken) {
        request.iptcWritten = write::changedDatasets(edited.asRead, image.iptcData());
        // This character-set dataset is added to the written datasets when the content declares
        // UTF-8.
        constexpr check::NamedDataset characterSet { 1, 90 };
        if (content.iptcDeclaredUtf8)
            request.iptcWritten.push_back(characterSet);
        // The digest of the IPTC beside it, which the write keeps in step.
        if (refreshesDigest)
            request.resourcesWritten.push_back(0x0425);
    }
    // XMP is handled the same way: properties are compared against the image as read only when it
    // may change and is not taken.
    if (request.xmpMayChange && !request.xmpTaken)
        request.xmpWritten = write::changedProperties(edited.asRead, image.xmpData());
    // The comment may change when the content sets one or a clear takes it.
    request.commentMayChange = content.comment.has_value() || taken.comment;
    // The note's decoding is gathered whatever else the request holds.
    request.decodedNote = decodedNote(image.exifData());
    return request;
}

} // namespace engine::bridge
