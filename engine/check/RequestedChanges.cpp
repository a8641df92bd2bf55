// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/RequestedChanges.h"

#include "engine/check/ExifTagNames.h"
#include "engine/check/FieldPlaces.h"
#include "engine/check/XmpReading.h"

#include <algorithm>
#include <iterator>

namespace engine::check {

namespace {

using namespace std::string_view_literals;

// The namespaces of the XMP properties a request names, by the prefixes
// keys and image converters' text copies give them.
struct XmpNamespace
{
    std::string_view prefix;
    std::string_view uri;
};
constexpr XmpNamespace xmpNamespaces[] = {
    { "tiff", "http://ns.adobe.com/tiff/1.0/" },
    { "exif", "http://ns.adobe.com/exif/1.0/" },
    { "exifEX", "http://cipa.jp/exif/1.0/" },
    { "aux", "http://ns.adobe.com/exif/1.0/aux/" },
    { "xmp", "http://ns.adobe.com/xap/1.0/" },
    { "photoshop", "http://ns.adobe.com/photoshop/1.0/" },
    { "dc", "http://purl.org/dc/elements/1.1/" },
    { "iptc", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/" },
    { "Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/" },
};

// Texts beyond ASCII declare the IPTC's character set.
constexpr NamedDataset characterSet { 1, 90 };

// Where XMP holds a position, by its namespace and the names of the
// properties or fields that hold it; a name ending with '*' stands for
// every name it begins, in any letter case.
struct PositionNames
{
    std::string_view ns;
    std::initializer_list<std::string_view> names;
};
const PositionNames xmpPositions[] = {
    { "http://ns.adobe.com/exif/1.0/", { "GPS*" } },
    { "http://cipa.jp/exif/1.0/", { "GPS*" } },
    { "http://iptc.org/std/Iptc4xmpExt/2008-02-29/", { "GPS*" } },
    { "http://www.dji.com/drone-dji/1.0/",
        { "GpsLatitude", "GpsLongitude", "GpsLongtitude", "Latitude", "Longitude", "AbsoluteAltitude",
            "RelativeAltitude", "LRFTargetLat", "LRFTargetLon", "LRFTargetAlt", "LRFTargetAbsAlt" } },
    { "http://ns.nikon.com/asteroid/1.0/", { "GPS*" } },
    { "http://ns.google.com/photos/dd/1.0/device/", { "EarthPose", "EarthPos" } },
    { "http://rs.tdwg.org/dwc/terms/",
        { "decimalLatitude", "decimalLongitude", "verbatimLatitude", "verbatimLongitude",
            "verbatimCoordinates", "verbatimElevation", "minimumElevationInMeters",
            "maximumElevationInMeters", "footprintWKT" } },
    { "http://rs.tdwg.org/dwc/index.htm",
        { "decimalLatitude", "decimalLongitude", "verbatimLatitude", "verbatimLongitude",
            "verbatimCoordinates", "verbatimElevation", "minimumElevationInMeters",
            "maximumElevationInMeters", "footprintWKT" } },
};

// The prefixes image converters give their text copies of XMP values in a
// PNG; "exif" and "tiff", in any letter case, copy Exif values.
constexpr std::string_view textCopyPrefixes[] = { "Iptc4xmpCore", "Iptc4xmpExt", "MicrosoftPhoto", "aux",
    "crs", "crss", "dc", "dcterms", "digiKam", "exifEX", "lr", "mwg-kw", "mwg-rs", "pdf", "photoshop", "plus",
    "xap", "xapMM", "xapRights", "xmp", "xmpBJ", "xmpDM", "xmpMM", "xmpNote", "xmpRights", "xmpTPg" };

// The Photoshop resources of the IPTC (the datasets and their digest), and
// those that go with the Exif (the thumbnails) and with the XMP (its
// packet, the rights it repeats: the copyright flag and the URLs).
constexpr std::uint16_t iptcResources[] = { 0x0404, 0x0425 };
constexpr std::uint16_t exifResources[] = { 0x0409, 0x040c };
constexpr std::uint16_t xmpResources[] = { 0x040a, 0x040b, 0x041e, 0x0424 };

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

bool matches(std::string_view name, std::string_view listed)
{
    if (listed.ends_with('*')) {
        listed.remove_suffix(1);
        return name.size() >= listed.size() && sameLetters(name.substr(0, listed.size()), listed);
    }
    return sameLetters(name, listed);
}

std::string_view uriOf(std::string_view prefix)
{
    const auto found = std::find_if(std::begin(xmpNamespaces), std::end(xmpNamespaces),
        [&](const XmpNamespace &row) { return row.prefix == prefix; });
    return found != std::end(xmpNamespaces) ? found->uri : std::string_view();
}

// Whether two namespaces are one as the library writes them: the same
// but for a closing slash (see namespaceKey).
bool sameNamespace(std::string_view a, std::string_view b)
{
    const auto unslashed
        = [](std::string_view ns) { return ns.ends_with('/') ? ns.substr(0, ns.size() - 1) : ns; };
    const std::string_view x = unslashed(a);
    const std::string_view y = unslashed(b);
    // "...#" and "...#/" are not one: the library adds no slash after a hash.
    return x == y && (a.size() == b.size() || !x.ends_with('#'));
}

bool isPosition(std::string_view ns, std::string_view name)
{
    return std::any_of(std::begin(xmpPositions), std::end(xmpPositions), [&](const PositionNames &row) {
        return sameNamespace(ns, row.ns)
            && std::any_of(row.names.begin(), row.names.end(),
                [&](std::string_view listed) { return matches(name, listed); });
    });
}

bool isPositionNamespace(std::string_view ns)
{
    return std::any_of(std::begin(xmpPositions), std::end(xmpPositions),
        [&](const PositionNames &row) { return sameNamespace(ns, row.ns); });
}

bool isAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// A key's group and name: "Exif.Photo.FNumber" gives "Photo" and "FNumber".
std::pair<std::string_view, std::string_view> groupAndName(std::string_view key)
{
    const std::size_t first = key.find('.');
    const std::size_t second = first == std::string_view::npos ? first : key.find('.', first + 1);
    if (second == std::string_view::npos)
        return {};
    return { key.substr(first + 1, second - first - 1), key.substr(second + 1) };
}

} // namespace

RequestedChanges::RequestedChanges(const WriteRequest &request)
    : m_clean(request.clean)
    , m_emptied(request.emptiesTheRest)
{
    exifTaken = m_clean.exif || m_emptied;
    orientationTaken = m_clean.orientation || m_emptied;
    gpsTaken = m_clean.gps || m_emptied;
    commentTaken = m_clean.comment || m_emptied;
    iptcTaken = m_clean.iptc || m_emptied;
    xmpTaken = m_clean.xmp || m_emptied;
    commentMayChange = m_clean.comment;
    for (const RequestedValue &value : request.values) {
        if (value.key.starts_with("Exif."))
            addExif(value);
        else if (value.key.starts_with("Iptc."))
            addIptc(value);
        else if (value.key.starts_with("Xmp.")) {
            const auto [prefix, name] = groupAndName(value.key);
            addXmp(prefix, name);
            if (const FieldPlaces *field = fieldOfProperty(uriOf(prefix), name))
                addField(*field);
        }
    }
    iptcMayChange = iptcTaken || !m_datasets.empty();
    xmpMayChange = xmpTaken || !m_properties.empty() || m_clean.exif || m_clean.orientation || m_clean.gps
        || m_clean.comment;
}

void RequestedChanges::addExif(const RequestedValue &value, bool asCopy)
{
    const auto [group, name] = groupAndName(value.key);
    const std::optional<TagName> tag = tagNamed(group, name);
    if (!tag)
        return;
    const Place place = tag->group == TagGroup::Photo ? Place::Exif
        : tag->group == TagGroup::GpsInfo             ? Place::Gps
        : tag->group == TagGroup::Interoperability    ? Place::Interoperability
                                                      : Place::Page;
    tags.push_back({ place, 1, tag->tag, value.value.has_value(), asCopy });
    // The comment of the user is the file's comment too.
    if (place == Place::Exif && name == "UserComment")
        commentMayChange = true;
    // Every place readers find the field in; a date may take its
    // sub-seconds and its zone.
    if (const FieldPlaces *field = fieldOfExifTag(place, tag->tag)) {
        addField(*field);
        // Its IPTC copy in step declares the IPTC's texts UTF-8.
        if (field->dataset && value.value && !isAscii(*value.value))
            m_datasets.push_back(characterSet);
        if (field->form == FieldForm::Date && field->exif.tag == tag->tag) {
            tags.push_back({ Place::Exif, 1, field->exif.subSeconds, false });
            tags.push_back({ Place::Exif, 1, field->exif.offset, false });
        }
    }
    // The XMP copies: the TIFF namespace's of a page's value, the Exif
    // namespaces' of the Exif directory's and the position's (a
    // coordinate and its hemisphere share one), by the Exif standard's
    // name too where the library's differs.
    std::string copy(name);
    if (name == "GPSLatitudeRef" || name == "GPSLongitudeRef")
        copy.resize(copy.size() - 3);
    switch (place) {
    case Place::Page:
        addXmp("tiff", copy);
        break;
    case Place::Gps:
        addXmp("exif", copy);
        break;
    case Place::Exif:
        addXmp("exif", copy);
        addXmp("exifEX", copy);
        if (name == "ISOSpeedRatings")
            addXmp("exifEX", "PhotographicSensitivity");
        break;
    case Place::Interoperability:
        break;
    }
    // An image converter's text copies in a PNG.
    m_textCopies.push_back("exif:" + std::string(name));
    m_textCopies.push_back("tiff:" + std::string(name));
    if (name == "ISOSpeedRatings")
        m_textCopies.push_back("exif:PhotographicSensitivity");
}

void RequestedChanges::addIptc(const RequestedValue &value)
{
    const auto [record, name] = groupAndName(value.key);
    const FieldPlaces *field = record == "Application2" ? fieldOfDataset(name) : nullptr;
    if (!field)
        return;
    addField(*field);
    // Texts beyond ASCII declare the IPTC's character set.
    if (value.value && !isAscii(*value.value))
        m_datasets.push_back(characterSet);
}

void RequestedChanges::addField(const FieldPlaces &field)
{
    // Its Exif tag follows it where it held what it held, as a copy, which
    // gives the Exif no directory of its own.
    if (field.exif.tag != 0)
        tags.push_back({ field.exif.place, 1, field.exif.tag, true, true });
    if (field.exif.thumbnail)
        tags.push_back({ field.exif.place, 2, field.exif.tag, true, true });
    if (field.dataset)
        m_datasets.push_back({ 2, field.dataset });
    if (field.timeDataset)
        m_datasets.push_back({ 2, field.timeDataset });
    // With an image converter's text copies of them in a PNG.
    for (const FieldProperty &property : field.xmp) {
        const auto named = std::find_if(std::begin(xmpNamespaces), std::end(xmpNamespaces),
            [&](const XmpNamespace &row) { return row.uri == property.ns; });
        if (!property.name.empty() && named != std::end(xmpNamespaces))
            addXmp(named->prefix, property.name);
    }
    for (const std::string_view keyword : field.texts) {
        if (!keyword.empty())
            m_texts.emplace_back(keyword);
    }
}

void RequestedChanges::addXmp(std::string_view prefix, std::string_view name)
{
    const std::string_view uri = uriOf(prefix);
    if (uri.empty())
        return;
    m_properties.push_back({ std::string(uri), std::string(name) });
    m_textCopies.push_back(
        std::string(prefix == "iptc" ? "Iptc4xmpCore"sv : prefix) + ':' + std::string(name));
}

bool RequestedChanges::setsExifDirectory() const
{
    return std::any_of(tags.begin(), tags.end(),
        [](const NamedTag &tag) { return tag.place == Place::Exif && tag.set && !tag.copy; });
}

bool RequestedChanges::datasetMayChange(std::uint8_t record, std::uint8_t dataset) const
{
    return iptcTaken
        || std::find(m_datasets.begin(), m_datasets.end(), NamedDataset { record, dataset })
        != m_datasets.end();
}

bool RequestedChanges::propertyMayChange(std::string_view ns, std::string_view name) const
{
    if (xmpTaken)
        return true;
    const bool named = std::any_of(m_properties.begin(), m_properties.end(),
        [&](const Property &property) { return property.name == name && sameNamespace(property.ns, ns); });
    if (named)
        return true;
    // What a clean of the Exif's groups takes of their XMP copies.
    if (isPosition(ns, name))
        return m_clean.gps;
    const bool tiff = sameNamespace(ns, uriOf("tiff"));
    const bool exif = sameNamespace(ns, uriOf("exif"));
    if (tiff && name == "Orientation")
        return m_clean.orientation;
    if (exif && name == "UserComment")
        return m_clean.comment;
    return m_clean.exif && (tiff || exif || sameNamespace(ns, uriOf("exifEX")));
}

bool RequestedChanges::fieldMayGo(
    std::string_view propertyNs, std::string_view ns, std::string_view name) const
{
    // A position nested in a structure of a namespace that holds positions.
    return m_clean.gps && isPositionNamespace(propertyNs)
        && (isPosition(ns, name) || isPosition(propertyNs, name));
}

bool RequestedChanges::resourceMayChange(std::uint16_t id) const
{
    const auto among
        = [&](const auto &ids) { return std::find(std::begin(ids), std::end(ids), id) != std::end(ids); };
    return (iptcMayChange && among(iptcResources)) || (exifTaken && among(exifResources))
        || (xmpTaken && among(xmpResources));
}

bool RequestedChanges::textMayChange(std::string_view keyword) const
{
    // A text readers take for a named field.
    if (std::find(m_texts.begin(), m_texts.end(), keyword) != m_texts.end())
        return true;
    // A PNG's own text of an Exif value goes with the Exif it repeats.
    const auto ofExif = [&](const FieldPlaces &field) {
        return field.exif.tag != 0
            && std::find(field.texts.begin(), field.texts.end(), keyword) != field.texts.end();
    };
    if (exifTaken && std::any_of(fieldPlaces().begin(), fieldPlaces().end(), ofExif))
        return true;
    const std::size_t colon = keyword.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == keyword.size())
        return false;
    const std::string_view prefix = keyword.substr(0, colon);
    const std::string_view name = keyword.substr(colon + 1);
    const bool exifCopy = sameLetters(prefix, "exif") || sameLetters(prefix, "tiff");
    const bool xmpCopy = std::find(std::begin(textCopyPrefixes), std::end(textCopyPrefixes), prefix)
        != std::end(textCopyPrefixes);
    if (!exifCopy && !xmpCopy)
        return false;
    if (m_emptied)
        return true;
    const bool named = std::any_of(m_textCopies.begin(), m_textCopies.end(),
        [&](const std::string &copy) { return exifCopy ? sameLetters(copy, keyword) : copy == keyword; });
    if (named)
        return true;
    // A position goes with the GPS, and with the XMP it is part of.
    if (name.starts_with("GPS"))
        return m_clean.gps || (xmpCopy && m_clean.xmp);
    if (xmpCopy)
        return m_clean.xmp;
    if (name == "Orientation")
        return m_clean.orientation;
    if (sameLetters(prefix, "exif") && name == "UserComment")
        return m_clean.comment;
    return m_clean.exif;
}

} // namespace engine::check
