// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/StandInTags.h"

#include "engine/records/exif/FirstDirectoryInFile.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <exiv2/exif.hpp>

#include <algorithm>
#include <array>

namespace engine::records::exif {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr uint16_t unrecordedTags[] = { 0x0106, 0x0116 }; // photometric interpretation, rows per strip
// A private tag no camera or program gives the first directory.
constexpr uint16_t standInBase = 0xfd00;
// Each directory entry is 12 bytes (tag, type, count, then the value or its offset), and entries
// are moved whole, so a value that fits in the entry moves with its tag.
constexpr std::size_t entrySize = 12;

} // namespace

std::vector<StandIn> carryUnderStandIns(Exiv2::Image &image, const ImageKind &kind)
{
    std::vector<StandIn> carried;
    // For other formats nothing is carried, so restoreFromStandIns returns at once for the empty
    // list.
    if (!kind.format().libraryDropsStripTags())
        return carried;
    Exiv2::ExifData &exif = image.exifData();
    for (const uint16_t tag : unrecordedTags) {
        const uint16_t standIn = uint16_t(standInBase | (tag & 0xff));
        const auto datum = exif.findKey(Exiv2::ExifKey(tag, "Image"));
        if (datum == exif.end() || exif.findKey(Exiv2::ExifKey(standIn, "Image")) != exif.end())
            continue;
        // The value is taken before the erase, which ends the iterator's use.
        const Exiv2::Value::AutoPtr value = datum->getValue();
        exif.erase(datum);
        exif.add(Exiv2::ExifKey(standIn, "Image"), value.get());
        carried.push_back({ tag, standIn });
    }
    return carried;
}

void restoreFromStandIns(
    const std::vector<StandIn> &carried, Exiv2::byte *written, long size, const ImageKind &kind)
{
    if (carried.empty())
        return;
    changeFirstDirectory(written, size, kind, [&](const FirstDirectoryInFile &found) {
        const Exiv2::ByteOrder order = found.exif.tiff.order();
        bool renamed = false;
        for (const StandIn &standIn : carried) {
            if (const TiffEntry *entry = found.directory.find(standIn.standIn)) {
                // Only the entry's first two bytes, its tag, are rewritten, in the structure's own
                // byte order; type, count and value stay as written.
                Exiv2::us2Data(found.structure + entry->at, standIn.tag, order);
                renamed = true;
            }
        }
        // Nothing renamed means the written bytes are left as they are.
        if (!renamed)
            return false;
        // The entries in the order of their tags again; their values stay.
        std::vector<std::array<Exiv2::byte, entrySize>> entries;
        for (const TiffEntry &entry : found.directory.entries) {
            std::array<Exiv2::byte, entrySize> bytes;
            std::copy_n(found.structure + entry.at, entrySize, bytes.begin());
            entries.push_back(bytes);
        }
        std::stable_sort(entries.begin(), entries.end(), [&](const auto &a, const auto &b) {
            return Exiv2::getUShort(a.data(), order) < Exiv2::getUShort(b.data(), order);
        });
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::copy(entries[i].begin(), entries[i].end(), found.structure + found.directory.entries[i].at);
        return true;
    });
}

} // namespace engine::records::exif
