// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/WriteRequest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a request lets differ, in the check's own terms, turned from the
// user's keys and choices through the check's own tables: the Exif tags in
// every directory another reader takes them from, the IPTC datasets, the
// XMP properties (the XMP copies of Exif and IPTC values with them), a
// PNG's text copies, the file's comment, the Photoshop resources of the
// groups named, a camera's own segments and a thermal camera's GPS record.
// Nothing of what the writing did goes into it.
namespace engine::check {

struct FieldPlaces;

// The directory an Exif value stands in.
enum class Place : std::uint8_t {
    // A page's own directory: the first, the second (a JPEG's thumbnail's),
    // and so on.
    Page,
    Exif,
    Gps,
    Interoperability,
};

struct NamedTag
{
    Place place = Place::Page;
    // A page's number, counted from 1.
    std::uint16_t index = 1;
    std::uint16_t tag = 0;
    // Whether the request gives it a value (rather than removing it).
    bool set = true;
    // Whether it may change as another standard's copy of a value the
    // request names, which it follows where it held what that held.
    bool copy = false;

    bool operator==(const NamedTag &) const = default;
};

// An IPTC dataset, by its record and number (2:80, the by-line).
struct NamedDataset
{
    std::uint8_t record = 0;
    std::uint8_t dataset = 0;

    bool operator==(const NamedDataset &) const = default;
};

class RequestedChanges
{
public:
    explicit RequestedChanges(const WriteRequest &request);

    // The Exif tags the request names, and what a clean or a write that
    // empties the rest takes: the general Exif (all but the position, the
    // orientation, the user comment and what the picture needs), the
    // orientation, the GPS position, the user comment.
    std::vector<NamedTag> tags;
    bool exifTaken = false;
    bool orientationTaken = false;
    bool gpsTaken = false;
    bool commentTaken = false;

    // Whether the IPTC, the XMP and the file's own comments (a JPEG's
    // comment segments, a PNG's comment texts) may change at all; and
    // whether the IPTC and the XMP may as a whole.
    bool iptcMayChange = false;
    bool xmpMayChange = false;
    bool commentMayChange = false;
    bool iptcTaken = false;
    bool xmpTaken = false;

    // Whether a value of the Exif directory is set, which may raise the
    // version it declares to that of the tags set.
    bool setsExifDirectory() const;
    bool datasetMayChange(std::uint8_t record, std::uint8_t dataset) const;
    // A top-level XMP property, by its namespace's URI as the packet spells
    // it and its name.
    bool propertyMayChange(std::string_view ns, std::string_view name) const;
    // A field of a structure the property holds (a position within a place
    // shown), which may go where the structure stays.
    bool fieldMayGo(std::string_view propertyNs, std::string_view ns, std::string_view name) const;
    // A Photoshop image resource, by its number.
    bool resourceMayChange(std::uint16_t id) const;
    // A PNG's text by its keyword, beside the library's own (a comment, or
    // an image converter's copy of an Exif or XMP value).
    bool textMayChange(std::string_view keyword) const;
    // A camera's own segments, and a thermal camera's GPS record, which
    // goes with the position and with the camera's data it stands among.
    bool cameraSegmentsMayGo() const { return exifTaken; }
    bool thermalPositionMayGo() const { return gpsTaken || exifTaken; }

private:
    struct Property
    {
        std::string ns;
        std::string name;
    };

    void addExif(const RequestedValue &value, bool asCopy = false);
    void addIptc(const RequestedValue &value);
    void addXmp(std::string_view prefix, std::string_view name);
    void addField(const FieldPlaces &field);

    CleanChoices m_clean;
    bool m_emptied = false;
    std::vector<NamedDataset> m_datasets;
    std::vector<Property> m_properties;
    std::vector<std::string> m_textCopies;
    // The texts a named field is read from (a PNG's "Artist").
    std::vector<std::string> m_texts;
};

} // namespace engine::check
