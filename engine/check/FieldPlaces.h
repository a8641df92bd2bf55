// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/RequestedChanges.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Where each value a write can name lives, as readers find it: the Metadata
// Working Group's guidelines for handling image metadata (which Exif tag,
// XMP property and IPTC dataset hold one field, a date with its sub-seconds
// and its offset), exiftool's documented reading of the XMP's TIFF, Exif,
// Exif extension, auxiliary and Photoshop namespaces, of the IPTC's datasets
// and of a PNG's texts. A field read in several places is one value shown
// several times: a write that names it in one place is read in every other.
// This table is the check's own; the writing keeps its own apart.
namespace engine::check {

// How readers compare a field's copies: as text, as a list of items (the
// Exif's list of names parted by a semicolon and a space), as a moment.
enum class FieldForm : std::uint8_t { Text, List, Date };

struct FieldTag
{
    Place place = Place::Page;
    std::uint16_t tag = 0;
    // A date's companions: its sub-seconds and its offset from UTC.
    std::uint16_t subSeconds = 0;
    std::uint16_t offset = 0;
    // Whether the thumbnail's directory (the second) repeats it, as
    // cameras give the thumbnail the modify date.
    bool thumbnail = false;
};

struct FieldProperty
{
    std::string_view ns;
    std::string_view name;
};

struct FieldPlaces
{
    // As a person calls it: "date taken".
    std::string_view words;
    FieldForm form = FieldForm::Text;
    // The Exif tag, if any (0 where none).
    FieldTag exif = {};
    // The XMP properties, by namespace URI and name.
    std::array<FieldProperty, 3> xmp = {};
    // The IPTC dataset of the second record, with a time's own dataset for
    // a date (0 where none), and the dataset's name in keys ("Byline").
    std::uint8_t dataset = 0;
    std::uint8_t timeDataset = 0;
    std::string_view datasetKey = {};
    // The PNG texts by keyword.
    std::array<std::string_view, 2> texts = {};
};

std::span<const FieldPlaces> fieldPlaces();

// The field a write's key names, and whether the key names one of the
// field's places; none for a key the table does not hold.
const FieldPlaces *fieldOfExifTag(Place place, std::uint16_t tag);
const FieldPlaces *fieldOfDataset(std::string_view datasetKey);
const FieldPlaces *fieldOfProperty(std::string_view ns, std::string_view name);

// The namespace of an XMP property as keys give its prefix ("dc"); empty
// for one the table does not know.
std::string_view namespaceOfPrefix(std::string_view prefix);

// Whether two namespaces are one as writers spell them: the same but for a
// closing slash.
bool sameNamespaceUri(std::string_view a, std::string_view b);

} // namespace engine::check
