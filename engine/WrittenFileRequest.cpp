// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WrittenFileRequest.h"

#include "platform/XmpToolkit.h"

#include <exiv2/error.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <map>
#include <mutex>

namespace engine::bridge {

namespace {

// The library's groups of a TIFF's pages: the first, the second (a JPEG's
// thumbnail), and a raw file's third and fourth.
constexpr const char *pageGroups[] = { "Image", "Thumbnail", "Image2", "Image3" };
constexpr std::string_view subImageGroup = "SubImage";

bool isCameraGroup(const std::string &group)
{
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
        value.bytes.resize(std::size_t(std::max(datum.size(), 0L)));
        if (!value.bytes.empty())
            datum.copy(value.bytes.data(), Exiv2::littleEndian);
        values.push_back(std::move(value));
    }
    return values;
}

// The names of the values that differ between two groups, each name's
// values taken in their order.
template <typename Name, typename Data, typename NameOf>
std::vector<Name> changed(const Data &was, const Data &is, NameOf nameOf)
{
    using Values = std::map<Name, std::vector<std::string>>;
    const auto valuesOf = [&](const Data &data) {
        Values values;
        for (const auto &datum : data)
            values[nameOf(datum)].push_back(
                datum.key() + '\n' + std::to_string(datum.typeId()) + '\n' + datum.toString());
        return values;
    };
    const Values before = valuesOf(was);
    const Values after = valuesOf(is);
    std::vector<Name> names;
    for (const auto &[name, values] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != values)
            names.push_back(name);
    }
    for (const auto &[name, values] : after) {
        if (!before.contains(name))
            names.push_back(name);
    }
    return names;
}

// The IPTC datasets and the XMP properties (by their top-level property)
// whose values differ between what was read and what is to be written.
std::vector<check::NamedDataset> changedDatasets(const Exiv2::IptcData &was, const Exiv2::IptcData &is)
{
    using Name = std::pair<std::uint8_t, std::uint8_t>;
    std::vector<check::NamedDataset> named;
    for (const Name &name : changed<Name>(was, is, [](const Exiv2::Iptcdatum &datum) {
             return Name(std::uint8_t(datum.record()), std::uint8_t(datum.tag()));
         }))
        named.push_back({ name.first, name.second });
    return named;
}

std::vector<check::NamedProperty> changedProperties(const Exiv2::XmpData &was, const Exiv2::XmpData &is)
{
    // The library's table of namespaces grows while another thread parses.
    const std::lock_guard lock(platform::XmpToolkit::mutex());
    using Name = std::pair<std::string, std::string>;
    std::vector<check::NamedProperty> named;
    for (Name &name : changed<Name>(was, is, [](const Exiv2::Xmpdatum &datum) {
             // An item or a field of an array or a structure names it; a
             // namespace the library cannot give names nothing the check
             // finds, so that the property must read the same.
             const std::string path = datum.tagName();
             std::string ns;
             try {
                 ns = Exiv2::XmpProperties::ns(datum.groupName());
             } catch (const Exiv2::AnyError &) { }
             return Name(std::move(ns), path.substr(0, path.find_first_of("[/")));
         }))
        named.push_back({ std::move(name.first), std::move(name.second) });
    return named;
}

} // namespace

check::NamedTag namedTag(const Exiv2::ExifKey &key)
{
    const std::string group = key.groupName();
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
    request.exifTaken = taken.exif || content.emptied;
    request.orientationTaken = taken.orientation || content.emptied;
    request.gpsTaken = taken.gps || content.emptied;
    request.commentTaken = taken.comment || content.emptied;
    request.iptcMayChange = content.iptc != IptcContent::Kept || taken.iptc;
    // A packet the write keeps as it read it is written as it was.
    request.xmpMayChange = taken.xmp || content.emptied || !image.writeXmpFromPacket();
    request.iptcTaken = taken.iptc || content.emptied;
    request.xmpTaken = taken.xmp || content.emptied;
    if (request.iptcMayChange && !request.iptcTaken) {
        request.iptcWritten = changedDatasets(edited.iptcAsRead, image.iptcData());
        constexpr check::NamedDataset characterSet { 1, 90 };
        if (content.iptcDeclaredUtf8)
            request.iptcWritten.push_back(characterSet);
        // The digest of the IPTC beside it, which the write keeps in step.
        if (refreshesDigest)
            request.resourcesWritten.push_back(0x0425);
    }
    if (request.xmpMayChange && !request.xmpTaken)
        request.xmpWritten = changedProperties(edited.xmpAsRead, image.xmpData());
    request.commentMayChange = content.comment.has_value() || taken.comment;
    request.decodedNote = decodedNote(image.exifData());
    return request;
}

} // namespace engine::bridge
