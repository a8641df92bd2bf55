// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ExifInventory.h"
#include "engine/check/FieldPlaces.h"
#include "engine/check/FileLayout.h"
#include "engine/check/XmpReading.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Every copy of a field a file holds, read as readers read it: the Exif tag
// (with a date's sub-seconds and offset) on every page of a TIFF and in
// every further Exif segment or box, each XMP property, the IPTC datasets of
// every block (the file's own, each Photoshop block's, each page's, a PNG's
// Photoshop profile's), the PNG texts; and the IPTC digests beside the
// blocks they sum.
namespace engine::check {

// One copy of a field.
struct FieldCopy
{
    enum class Source : std::uint8_t { Exif, Xmp, Iptc, Text };
    Source source = Source::Exif;
    // Which of the field's XMP properties or PNG texts.
    std::uint8_t slot = 0;
    // Which copy it is, the same in the original and in the written file:
    // the Exif's page and copy, the IPTC's block, the XMP value's place.
    std::string id;
    // The place where readers look first among its source's copies: the
    // first page of the first Exif, the first IPTC block, the XMP's value.
    bool first = true;
    // As a person reads it: "its XMP modify date", "its second page's
    // artist".
    std::string words;
    // The items as text (one for a text or a date, a date in the XMP's
    // form); none where it is not in a form readers compare.
    std::optional<std::vector<std::string>> items;
};

// An IPTC digest beside the block it sums.
struct DigestCopy
{
    std::string id;
    std::string words;
    // Whether it sums the IPTC it stands beside, or that IPTC is gone.
    bool matches = false;
    bool iptcGone = false;
};

class FieldCopies
{
public:
    FieldCopies(const FileLayout &layout, const ExifInventory &exif, ByteSpan file, XmpReadings &readings,
        ReadBudget &budget);
    ~FieldCopies();
    FieldCopies(const FieldCopies &) = delete;
    FieldCopies &operator=(const FieldCopies &) = delete;

    std::vector<FieldCopy> copiesOf(const FieldPlaces &field) const;
    const std::vector<DigestCopy> &digests() const { return m_digests; }

    // What a clean leaves of a group, as a person reads it: none where it
    // leaves nothing.
    std::optional<std::string> iptcLeft() const;
    std::optional<std::string> xmpLeft() const;
    std::optional<std::string> tagLeft(Place place, std::uint16_t tag, bool everyPage) const;
    // A position: any value of a GPS directory, or an XMP property that
    // holds one.
    std::optional<std::string> positionLeft() const;
    // A further copy of the Exif that holds more than a position, an
    // orientation or a comment, or a camera's own data beside the Exif.
    std::optional<std::string> furtherExifLeft() const;
    // A value of the Exif a document's further page gives of its own (its
    // artist, its date), which a clean of the Exif takes as it takes the
    // first page's.
    std::optional<std::string> furtherPageLeft() const;

private:
    struct ExifCopy;
    struct IptcBlock;
    void readExifCopies(
        const FileLayout &layout, const ExifInventory &exif, ByteSpan file, ReadBudget &budget);
    void readIptc(const FileLayout &layout, const ExifInventory &exif, ReadBudget &budget);
    void readXmp(
        const FileLayout &layout, const ExifInventory &exif, XmpReadings &readings, ReadBudget &budget);
    void readTexts(const FileLayout &layout, ReadBudget &budget);
    void addResources(ByteSpan resources, const std::string &id, const std::string &words,
        std::optional<ByteSpan> ownIptc, ReadBudget &budget);

    std::vector<ExifCopy> m_exif;
    std::vector<ExifInventory> m_further;
    std::vector<IptcBlock> m_iptc;
    // A JPEG's Photoshop segments joined, as readers join them.
    std::vector<Byte> m_joined;
    std::vector<DigestCopy> m_digests;
    XmpProperties m_xmp;
    bool m_xmpRead = true;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_texts;
    bool m_tiff = false;
    // Whether the file holds a camera's own data beside its Exif, other
    // than a further copy of the Exif.
    bool m_cameraData = false;
};

} // namespace engine::check
