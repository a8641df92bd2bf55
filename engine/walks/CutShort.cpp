// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walks/CutShort.h"

#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/records/tiff/LibraryDirectories.h"
#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/ByteCursor.h"

namespace engine::walks {

using namespace engine::formats::jpeg;
using namespace engine::records::tiff;

namespace {

// Each TIFF directory entry is twelve bytes long and follows the directory's two-byte entry count.
constexpr std::size_t entrySize = 12;

// Whether a directory at offset lies past the end, or its entries do.
bool directoryPastTheEnd(const TiffBytes &tiff, uint32_t at)
{
    std::optional<ByteCursor> cursor = ByteCursor(tiff.bytes()).at(at);
    const std::optional<uint16_t> count = cursor ? cursor->uint16(tiff.order()) : std::nullopt;
    // A directory is past the end when its offset lies beyond the bytes, when its count can't be
    // read, or when count times twelve exceeds what follows the count. For example, a count of 3
    // needs 36 bytes after it.
    return !count || cursor->remaining() < std::size_t(*count) * entrySize;
}

} // namespace

std::optional<std::string> cutShortReason(std::span<const Exiv2::byte> file, WalkBudget &budget)
{
    if (jpegSegmentsRunPastTheEnd(file.data(), long(file.size())))
        return "the file is cut short: its metadata runs past its end";
    // JPEG segments are checked first. A file that isn't a TIFF structure ends the check with no
    // reason.
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    if (!tiff)
        return std::nullopt;
    const std::optional<uint32_t> first = tiff->firstDirectory();
    if (first && directoryPastTheEnd(*tiff, *first))
        return "the file is cut short: its Exif lies past its end";
    // The directories the library reads, and what their entries name.
    for (const PlacedDirectory &placed : libraryDirectories(*tiff, budget)) {
        const TiffDirectory &directory = placed.directory;
        // A next offset is checked only when it is nonzero; it must name a directory that fits
        // like the first one.
        if (directory.next && directoryPastTheEnd(*tiff, directory.next))
            return "the file is cut short: data its Exif points to lies past its end";
        for (const TiffEntry &entry : directory.entries) {
            const bool pointer = entry.tag == exifPointerTag || entry.tag == gpsPointerTag
                || entry.tag == interoperabilityPointerTag;
            // For the Exif, GPS and interoperability pointers, the entry's number is a directory
            // offset and is checked like the first directory. For any entry whose value is too
            // large to sit inside the entry, a value that TiffBytes cannot return counts as past
            // the end.
            const std::optional<uint32_t> named = pointer ? tiff->number(entry) : std::nullopt;
            if ((named && directoryPastTheEnd(*tiff, *named))
                || (entry.size && !entry.inlined() && !tiff->value(entry)))
                return "the file is cut short: data its Exif points to lies past its end";
        }
    }
    return std::nullopt;
}

} // namespace engine::walks
