// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/GroupNames.h"

#include "engine/check/ExifTagNames.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine::check {

namespace {

// The IPTC's datasets as its standard names them.
constexpr std::pair<std::uint16_t, std::string_view> datasetNames[] = {
    { 0x0105, "destination" },
    { 0x0114, "file format" },
    { 0x011e, "service identifier" },
    { 0x0128, "envelope number" },
    { 0x0132, "product ID" },
    { 0x013c, "envelope priority" },
    { 0x0146, "date sent" },
    { 0x0150, "time sent" },
    { 0x015a, "character set" },
    { 0x0164, "unique name of the object" },
    { 0x0203, "object type" },
    { 0x0204, "object attribute" },
    { 0x0205, "title" },
    { 0x0207, "edit status" },
    { 0x020a, "urgency" },
    { 0x020c, "subject reference" },
    { 0x020f, "category" },
    { 0x0214, "supplemental categories" },
    { 0x0216, "fixture identifier" },
    { 0x0219, "keywords" },
    { 0x021a, "location code" },
    { 0x021b, "location name" },
    { 0x021e, "release date" },
    { 0x0223, "release time" },
    { 0x0225, "expiration date" },
    { 0x0226, "expiration time" },
    { 0x0228, "special instructions" },
    { 0x022a, "action advised" },
    { 0x022d, "reference service" },
    { 0x022f, "reference date" },
    { 0x0232, "reference number" },
    { 0x0237, "date created" },
    { 0x023c, "time created" },
    { 0x023e, "digitization date" },
    { 0x023f, "digitization time" },
    { 0x0241, "program" },
    { 0x0246, "version of the program that made it" },
    { 0x024b, "object cycle" },
    { 0x0250, "by-line" },
    { 0x0255, "by-line title" },
    { 0x025a, "city" },
    { 0x025c, "sublocation" },
    { 0x025f, "province or state" },
    { 0x0264, "country code" },
    { 0x0265, "country" },
    { 0x0267, "transmission reference" },
    { 0x0269, "headline" },
    { 0x026e, "credit" },
    { 0x0273, "source" },
    { 0x0274, "copyright notice" },
    { 0x0276, "contact" },
    { 0x0278, "caption" },
    { 0x027a, "caption writer" },
    { 0x0282, "picture type" },
    { 0x0287, "language" },
};

// The image resources a photo's file is likely to hold.
constexpr std::pair<std::uint16_t, std::string_view> resourceNames[] = {
    { 0x03e8, "channel information" },
    { 0x03ed, "resolution" },
    { 0x03ee, "alpha channels' names" },
    { 0x03ef, "display information" },
    { 0x03f0, "caption" },
    { 0x03f1, "border" },
    { 0x03f2, "background colour" },
    { 0x03f3, "print flags" },
    { 0x03f5, "colour halftoning" },
    { 0x03f7, "transfer function" },
    { 0x0400, "layer state" },
    { 0x0402, "layer groups" },
    { 0x0404, "IPTC" },
    { 0x0405, "raw format" },
    { 0x0406, "JPEG quality" },
    { 0x0408, "grid and guides" },
    { 0x0409, "thumbnail" },
    { 0x040a, "copyright flag" },
    { 0x040b, "URL" },
    { 0x040c, "thumbnail" },
    { 0x040d, "global light angle" },
    { 0x040f, "colour profile" },
    { 0x0410, "watermark" },
    { 0x0411, "colour profile flag" },
    { 0x0412, "effects visible" },
    { 0x0414, "document ID" },
    { 0x0415, "Unicode alpha names" },
    { 0x0416, "indexed colours" },
    { 0x0417, "transparency index" },
    { 0x0419, "global light altitude" },
    { 0x041a, "slices" },
    { 0x041b, "workflow URL" },
    { 0x041c, "jump to XPEP" },
    { 0x041d, "alpha identifiers" },
    { 0x041e, "URL list" },
    { 0x0421, "note of the program that wrote it" },
    { 0x0422, "Exif" },
    { 0x0423, "Exif" },
    { 0x0424, "XMP" },
    { 0x0425, "IPTC digest" },
    { 0x0426, "print scale" },
    { 0x0428, "pixel aspect ratio" },
    { 0x0429, "layer comps" },
    { 0x042d, "layer selection" },
    { 0x0430, "layer groups enabled" },
    { 0x043a, "print information" },
    { 0x043b, "print style" },
    { 0x0bb7, "clipping path" },
    { 0x2710, "print flags" },
};

// Each table is matched whole and case by case, so "IDAT" and "idat" differ. Several types share
// one phrase, as tEXt, zTXt and iTXt all read "a text it holds", so the words alone cannot tell
// such chunks apart.
constexpr std::pair<std::string_view, std::string_view> pngChunkNames[] = {
    { "IHDR", "its picture's header" },
    { "PLTE", "its palette" },
    { "IDAT", "its picture" },
    { "tRNS", "its transparency" },
    { "gAMA", "its gamma" },
    { "cHRM", "its colour primaries" },
    { "sRGB", "its colour space" },
    { "bKGD", "its background colour" },
    { "pHYs", "its resolution" },
    { "tIME", "its time of last change" },
    { "sBIT", "its significant bits" },
    { "hIST", "its palette's histogram" },
    { "sPLT", "its suggested palette" },
    { "oFFs", "its place on the page" },
    { "acTL", "its animation" },
    { "eXIf", "its Exif" },
    { "iCCP", "its colour profile" },
    { "tEXt", "a text it holds" },
    { "zTXt", "a text it holds" },
    { "iTXt", "a text it holds" },
    { "fcTL", "its animation" },
    { "fdAT", "its animation" },
    { "IEND", "its end" },
};
// WebP types are four characters, so "VP8 " and "XMP " keep their trailing space. A type given
// without it matches no row and falls to the words for another program's data.
constexpr std::pair<std::string_view, std::string_view> webpChunkNames[] = {
    { "VP8 ", "its picture" },
    { "VP8L", "its picture" },
    { "ALPH", "its transparency" },
    { "ANIM", "its animation" },
    { "ANMF", "its animation" },
    { "ICCP", "its colour profile" },
    { "VP8X", "its WebP header" },
    { "EXIF", "its Exif" },
    { "XMP ", "its XMP" },
};
// JPEG 2000 box types likewise keep their padding spaces, as "jP  " and "xml " do. "uuid" and
// "uinf" are named as another program's data, the same words an unknown box gets.
constexpr std::pair<std::string_view, std::string_view> jpeg2000BoxNames[] = {
    { "jP  ", "its signature" },
    { "ftyp", "its file type" },
    { "jp2h", "its picture's header" },
    { "jp2c", "its picture" },
    { "jp2i", "its intellectual property" },
    { "xml ", "its XML" },
    { "uuid", "another program's data" },
    { "res ", "its resolution" },
    { "uinf", "another program's data" },
};

// A part of no name a photographer knows is what it is to one: data of
// another program's, never its four letters.
std::string typeWords(const auto &table, std::string_view type)
{
    // A linear search in which the first row of an equal type wins, so a type listed twice in one
    // table only ever yields its first row's words.
    const auto found = std::find_if(
        std::begin(table), std::end(table), [&](const auto &row) { return row.first == type; });
    // A type that no row holds gets the fallback phrase, so every type, known or not, comes back
    // with some words.
    return found != std::end(table) ? std::string(found->second)
                                    : std::string("data another program keeps in it");
}

// The same search keyed by a number. An empty view means no row was found, and the callers test
// for it with empty(), so no row may hold an empty name.
template <typename Table> std::string_view lookUp(const Table &table, std::uint16_t id)
{
    const auto found
        = std::find_if(std::begin(table), std::end(table), [&](const auto &row) { return row.first == id; });
    return found != std::end(table) ? found->second : std::string_view();
}

} // namespace

// The key puts the record in the high byte and the dataset in the low one. For example, record 2
// and dataset 120 (0x78) give 0x0278, "the IPTC caption".
std::string datasetWords(std::uint8_t record, std::uint8_t dataset)
{
    // The versions of its records are which edition of the IPTC's standard
    // the photo's IPTC follows.
    if (record == 1 && dataset == 0)
        return "the edition of the IPTC standard its IPTC envelope follows";
    // Dataset 0 of records 1 and 2 is answered before the lookup, since the table holds no row for
    // 0x0100 or 0x0200.
    if (record == 2 && dataset == 0)
        return "the edition of the IPTC standard its IPTC follows";
    // The shift promotes the record to int. Casting back to 16 bits keeps both bytes, because a
    // record is at most 255.
    const std::string_view name = lookUp(datasetNames, std::uint16_t(record << 8 | dataset));
    return name.empty() ? std::string("an IPTC value") : "the IPTC " + std::string(name);
}

// Ids 0x07d0 through 0x0bb6 inclusive are taken as paths before any lookup. 0x0bb7, just past the
// range, is named "clipping path" by the table.
std::string resourceWords(std::uint16_t id)
{
    // Paths a picture keeps, each a resource of its own.
    if (id >= 0x07d0 && id <= 0x0bb6)
        return "a path its Photoshop resources hold";
    // Other ids go to the table, so 0x0404 gives "its Photoshop IPTC". Both 0x0409 and 0x040c give
    // "its Photoshop thumbnail", and both 0x0422 and 0x0423 give "its Photoshop Exif", so two
    // resources can share words.
    const std::string_view name = lookUp(resourceNames, id);
    return name.empty() ? std::string("a Photoshop resource") : "its Photoshop " + std::string(name);
}

// Each format's wrapper binds only its own table. "IDAT" passed to webpChunkWords therefore reads
// as another program's data, not as "its picture".
std::string pngChunkWords(std::string_view type)
{
    return typeWords(pngChunkNames, type);
}

std::string webpChunkWords(std::string_view type)
{
    return typeWords(webpChunkNames, type);
}

std::string jpeg2000BoxWords(std::string_view type)
{
    return typeWords(jpeg2000BoxNames, type);
}

// The name passes through splitIntoWords, declared with the Exif tag names, and "the XMP " is put
// before it. No table is consulted, so every property, known or not, gets words of this form.
std::string propertyWords(std::string_view name)
{
    return "the XMP " + splitIntoWords(name);
}

} // namespace engine::check
