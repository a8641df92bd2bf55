// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/FieldPlaces.h"

#include <algorithm>

namespace engine::check {

namespace {

// Each namespace is spelled with its closing slash. The exif and aux URIs share a beginning, so
// lookups must compare whole URIs through sameNamespaceUri and never by prefix.
constexpr std::string_view tiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view exif = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view exifEx = "http://cipa.jp/exif/1.0/";
constexpr std::string_view aux = "http://ns.adobe.com/exif/1.0/aux/";
constexpr std::string_view xmp = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view photoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view dc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view iptcCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

using F = FieldForm;

// The guidelines' fields first (their Exif, XMP and IPTC places, the XMP's
// TIFF and Exif namespaces' copies, the PNG texts exiftool reads for them),
// then the IPTC's other datasets with the XMP properties the IPTC's own
// standard pairs them with, then the camera's values the Exif extension
// and auxiliary namespaces repeat.
const FieldPlaces table[] = {
    { "date taken", F::Date, { Place::Exif, 0x9003, 0x9291, 0x9011 },
        { { { exif, "DateTimeOriginal" }, { photoshop, "DateCreated" } } }, 55, 60, "DateCreated" },
    { "date digitized", F::Date, { Place::Exif, 0x9004, 0x9292, 0x9012 },
        { { { exif, "DateTimeDigitized" }, { xmp, "CreateDate" } } }, 62, 63, "DigitizationDate" },
    { "modify date", F::Date, { Place::Page, 0x0132, 0x9290, 0x9010, true },
        { { { tiff, "DateTime" }, { xmp, "ModifyDate" } } } },
    { "artist", F::List, { Place::Page, 0x013b }, { { { tiff, "Artist" }, { dc, "creator" } } }, 80, 0,
        "Byline", { "Artist", "Author" } },
    { "copyright", F::Text, { Place::Page, 0x8298 }, { { { tiff, "Copyright" }, { dc, "rights" } } }, 116, 0,
        "Copyright", { "Copyright" } },
    { "description", F::Text, { Place::Page, 0x010e },
        { { { tiff, "ImageDescription" }, { dc, "description" } } }, 120, 0, "Caption", { "Description" } },
    { "keywords", F::List, {}, { { { dc, "subject" } } }, 25, 0, "Keywords" },
    { "orientation", F::Text, { Place::Page, 0x0112 }, { { { tiff, "Orientation" } } } },
    { "title", F::Text, {}, { { { dc, "title" } } }, 5, 0, "ObjectName", { "Title" } },
    { "city", F::Text, {}, { { { photoshop, "City" } } }, 90, 0, "City" },
    { "sublocation", F::Text, {}, { { { iptcCore, "Location" } } }, 92, 0, "SubLocation" },
    { "state", F::Text, {}, { { { photoshop, "State" } } }, 95, 0, "ProvinceState" },
    { "country code", F::Text, {}, { { { iptcCore, "CountryCode" } } }, 100, 0, "CountryCode" },
    { "country", F::Text, {}, { { { photoshop, "Country" } } }, 101, 0, "CountryName" },
    { "category", F::Text, {}, { { { photoshop, "Category" } } }, 15, 0, "Category" },
    { "supplemental categories", F::List, {}, { { { photoshop, "SupplementalCategories" } } }, 20, 0,
        "SuppCategory" },
    { "instructions", F::Text, {}, { { { photoshop, "Instructions" } } }, 40, 0, "SpecialInstructions" },
    { "creator's job title", F::Text, {}, { { { photoshop, "AuthorsPosition" } } }, 85, 0, "BylineTitle" },
    { "transmission reference", F::Text, {}, { { { photoshop, "TransmissionReference" } } }, 103, 0,
        "TransmissionReference" },
    { "headline", F::Text, {}, { { { photoshop, "Headline" } } }, 105, 0, "Headline" },
    { "credit", F::Text, {}, { { { photoshop, "Credit" } } }, 110, 0, "Credit" },
    { "source", F::Text, {}, { { { photoshop, "Source" } } }, 115, 0, "Source" },
    { "description writer", F::Text, {}, { { { photoshop, "CaptionWriter" } } }, 122, 0, "Writer" },
    { "camera make", F::Text, { Place::Page, 0x010f }, { { { tiff, "Make" } } }, 0, 0, {}, { "Make" } },
    { "camera model", F::Text, { Place::Page, 0x0110 }, { { { tiff, "Model" } } }, 0, 0, {}, { "Model" } },
    // The tool the XMP names its creator, as the libraries that convert
    // Exif to XMP pair it with the software.
    { "software", F::Text, { Place::Page, 0x0131 }, { { { tiff, "Software" }, { xmp, "CreatorTool" } } }, 0,
        0, {}, { "Software" } },
    { "lens", F::Text, { Place::Exif, 0xa434 }, { { { exifEx, "LensModel" }, { aux, "Lens" } } } },
    { "lens make", F::Text, { Place::Exif, 0xa433 }, { { { exifEx, "LensMake" } } } },
    { "camera serial number", F::Text, { Place::Exif, 0xa431 },
        { { { exifEx, "BodySerialNumber" }, { aux, "SerialNumber" } } } },
    { "lens serial number", F::Text, { Place::Exif, 0xa435 },
        { { { exifEx, "LensSerialNumber" }, { aux, "LensSerialNumber" } } } },
    { "camera owner", F::Text, { Place::Exif, 0xa430 },
        { { { exifEx, "CameraOwnerName" }, { aux, "OwnerName" } } } },
};

} // namespace

// The span covers the whole table in its written order. Every lookup below takes the first
// matching row, so a row placed earlier wins any tie.
std::span<const FieldPlaces> fieldPlaces()
{
    return table;
}

const FieldPlaces *fieldOfExifTag(Place place, std::uint16_t tag)
{
    // A field's own tag matches only at the field's own place. A date's sub-seconds or offset tag
    // matches whenever the query's place is Exif, even for a field kept on the page. For example,
    // (Place::Exif, 0x9290) finds "modify date", whose main tag 0x0132 sits at Place::Page. Rows
    // with tag 0 (keywords, title, city and the like) are skipped, because they have no Exif
    // place.
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const FieldPlaces &field) {
        return field.exif.tag != 0
            && ((field.exif.place == place && field.exif.tag == tag)
                || (place == Place::Exif && (field.exif.subSeconds == tag || field.exif.offset == tag)));
    });
    // Returns a pointer into the static table, which stays valid for the whole program; nullptr
    // means no row matched.
    return found != std::end(table) ? &*found : nullptr;
}

const FieldPlaces *fieldOfDataset(std::string_view datasetKey)
{
    // Fields with no dataset leave datasetKey empty. Rejecting an empty key here stops an empty
    // query from landing on the first of those rows.
    const auto found = std::find_if(std::begin(table), std::end(table),
        [&](const FieldPlaces &field) { return !datasetKey.empty() && field.datasetKey == datasetKey; });
    if (found != std::end(table))
        return &*found;
    // A time's own key names the date it completes.
    const std::string_view dates[][2]
        = { { "TimeCreated", "DateCreated" }, { "DigitizationTime", "DigitizationDate" } };
    // A time key is answered with the field of the date it completes. For example, "TimeCreated"
    // recurses with "DateCreated", which is the key of "date taken". The recursion stops after one
    // step, because both date keys are rows of the table.
    for (const auto &[time, date] : dates) {
        if (datasetKey == time)
            return fieldOfDataset(date);
    }
    return nullptr;
}

const FieldPlaces *fieldOfProperty(std::string_view ns, std::string_view name)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const FieldPlaces &field) {
        return std::any_of(field.xmp.begin(), field.xmp.end(), [&](const FieldProperty &property) {
            return !property.name.empty() && property.name == name && sameNamespaceUri(property.ns, ns);
        });
    });
    return found != std::end(table) ? &*found : nullptr;
}

// The prefixes "Iptc4xmpCore" and "iptc" both give the same IPTC Core URI. The search runs in
// order and is case-sensitive.
std::string_view namespaceOfPrefix(std::string_view prefix)
{
    // The prefixes the XMP standard and the Exif's own XMP give them.
    static constexpr std::pair<std::string_view, std::string_view> prefixes[]
        = { { "tiff", tiff }, { "exif", exif }, { "exifEX", exifEx }, { "aux", aux }, { "xmp", xmp },
              { "photoshop", photoshop }, { "dc", dc }, { "Iptc4xmpCore", iptcCore }, { "iptc", iptcCore } };
    for (const auto &[name, ns] : prefixes) {
        if (name == prefix)
            return ns;
    }
    // An unknown prefix yields an empty view. Every table namespace is non-empty, so an empty view
    // matches none of them in sameNamespaceUri.
    return {};
}

bool sameNamespaceUri(std::string_view a, std::string_view b)
{
    // At most one trailing slash is dropped. "a/" and "a" are equal, but "a//" becomes "a/" and
    // still differs from "a".
    const auto unslashed
        = [](std::string_view ns) { return ns.ends_with('/') ? ns.substr(0, ns.size() - 1) : ns; };
    return unslashed(a) == unslashed(b);
}

} // namespace engine::check
