// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/tiff/TiffDirectories.h"

#include <string_view>

namespace engine::records::tiff {

using namespace engine::walks;

namespace {

// Tag 2 bytes, type 2, count 4, value or offset 4.
constexpr std::size_t entrySize = 12;
// No directory a camera or a program writes comes near this; a damaged
// count past it is taken for no directory at all.
constexpr uint16_t mostEntries = 4000;

} // namespace

// Bytes per value of each TIFF type. For an unknown type it gives none, which leaves the entry's
// size unset, so its value is never located.
std::optional<std::size_t> tiffTypeSize(uint16_t type)
{
    switch (type) {
    case 1: // byte
    case 2: // ASCII
    case 6: // signed byte
    case 7: // undefined
        return 1;
    case 3: // short
    case 8: // signed short
        return 2;
    case 4: // long
    case 9: // signed long
    case 11: // float
    case 13: // directory
        return 4;
    case 5: // rational
    case 10: // signed rational
    case 12: // double
        return 8;
    default:
        return std::nullopt;
    }
}

// Where a tag repeats, the first entry wins.
const TiffEntry *TiffDirectory::find(uint16_t tag) const
{
    for (const TiffEntry &entry : entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

// Eight bytes hold the byte-order mark, the 42 and the first directory's offset. The byte order
// comes from "II" or "MM".
std::optional<TiffBytes> TiffBytes::withHeader(std::span<const Exiv2::byte> bytes)
{
    const ByteCursor cursor(bytes);
    if (cursor.remaining() < 8)
        return std::nullopt;
    if (cursor.startsWith(std::string_view("II*\0", 4)))
        return TiffBytes(bytes, Exiv2::littleEndian);
    if (cursor.startsWith(std::string_view("MM\0*", 4)))
        return TiffBytes(bytes, Exiv2::bigEndian);
    return std::nullopt;
}

std::optional<uint32_t> TiffBytes::firstDirectory() const
{
    return uint32At(4);
}

// The whole entry table must fit after the count, so each of the entry reads below succeeds. For
// example, a count of 3 needs 36 more bytes. A count of 0 or past mostEntries reads as no
// directory.
std::optional<TiffDirectory> TiffBytes::directory(std::size_t at, bool withNext) const
{
    std::optional<ByteCursor> cursor = ByteCursor(m_bytes).at(at);
    const std::optional<uint16_t> count = cursor ? cursor->uint16(m_order) : std::nullopt;
    if (!count || *count == 0 || *count > mostEntries
        || cursor->remaining() < std::size_t(*count) * entrySize)
        return std::nullopt;
    TiffDirectory directory;
    directory.at = at;
    directory.entries.reserve(*count);
    for (uint16_t i = 0; i < *count; ++i) {
        TiffEntry entry;
        entry.at = cursor->position();
        entry.tag = *cursor->uint16(m_order);
        entry.type = *cursor->uint16(m_order);
        entry.count = *cursor->uint32(m_order);
        entry.field = *cursor->uint32(m_order);
        // The product is taken in 64 bits, so a count of 0xffffffff of 8-byte values does not
        // wrap.
        if (const std::optional<std::size_t> size = tiffTypeSize(entry.type))
            entry.size = uint64_t(entry.count) * *size;
        directory.entries.push_back(entry);
    }
    directory.end = cursor->position();
    // Where the four next-pointer bytes are missing, next reads as 0.
    if (withNext) {
        const std::optional<uint32_t> next = cursor->uint32(m_order);
        directory.next = next.value_or(0);
        directory.end = cursor->position();
    }
    return directory;
}

// Inline values lie in the entry's own field. Others lie at base plus the field's offset, where
// base may be negative. An offset equal to the byte count passes here, and slice then admits only
// a zero-length value there.
std::optional<std::size_t> TiffBytes::valueAt(const TiffEntry &entry, int64_t base) const
{
    if (!entry.size)
        return std::nullopt;
    if (entry.inlined())
        return entry.fieldAt();
    const int64_t at = base + int64_t(entry.field);
    if (at < 0 || uint64_t(at) > m_bytes.size())
        return std::nullopt;
    return std::size_t(at);
}

std::optional<std::span<const Exiv2::byte>> TiffBytes::value(const TiffEntry &entry, int64_t base) const
{
    const std::optional<std::size_t> at = valueAt(entry, base);
    return at ? slice(*at, *entry.size) : std::nullopt;
}

std::optional<std::span<const Exiv2::byte>> TiffBytes::slice(uint64_t at, uint64_t count) const
{
    // The check is written as count > size - at so that at + count cannot overflow.
    if (at > m_bytes.size() || count > m_bytes.size() - at)
        return std::nullopt;
    return m_bytes.subspan(std::size_t(at), std::size_t(count));
}

std::optional<uint32_t> TiffBytes::uint32At(std::size_t at) const
{
    std::optional<ByteCursor> cursor = ByteCursor(m_bytes).at(at);
    return cursor ? cursor->uint32(m_order) : std::nullopt;
}

// A short is stored in the first two bytes of the field, so it is read there in the file's order.
// For example, big-endian 00 10 00 00 reads as 16, where the whole field would be 0x00100000.
// Types other than long, signed long, directory, short and signed short give none.
std::optional<uint32_t> TiffBytes::number(const TiffEntry &entry) const
{
    if (entry.count < 1)
        return std::nullopt;
    if (entry.type == 4 || entry.type == 9 || entry.type == 13)
        return entry.field;
    if (entry.type != 3 && entry.type != 8)
        return std::nullopt;
    std::optional<ByteCursor> cursor = ByteCursor(m_bytes).at(entry.fieldAt());
    return cursor ? cursor->uint16(m_order) : std::nullopt;
}

// These four-byte marks stand where a TIFF header's mark would be, and the byte order follows
// their first two letters. Anything else must carry a plain TIFF header.
std::optional<TiffBytes> TiffBytes::ofRawFile(std::span<const Exiv2::byte> bytes)
{
    const ByteCursor cursor(bytes);
    if (cursor.remaining() >= 8
        && (cursor.startsWith(std::string_view("IIRO", 4)) || cursor.startsWith(std::string_view("IIRS", 4))))
        return TiffBytes(bytes, Exiv2::littleEndian);
    if (cursor.remaining() >= 8 && cursor.startsWith(std::string_view("MMOR", 4)))
        return TiffBytes(bytes, Exiv2::bigEndian);
    return withHeader(bytes);
}

// The whole file is the TIFF structure, so its offsets count from the file's start.
std::optional<ExifInFile> exifOfRawFile(std::span<const Exiv2::byte> file)
{
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    return tiff ? std::optional<ExifInFile>(ExifInFile { *tiff, 0 }) : std::nullopt;
}

// The range is checked against the file without adding offset and size. A leading "Exif\0\0" is
// stepped over, so the offset returned is where the TIFF header starts in the file.
std::optional<ExifInFile> exifAt(std::span<const Exiv2::byte> file, std::size_t offset, std::size_t size)
{
    constexpr std::string_view exifName("Exif\0\0", 6);
    if (offset > file.size() || size > file.size() - offset)
        return std::nullopt;
    std::span<const Exiv2::byte> bytes = file.subspan(offset, size);
    if (ByteCursor(bytes).startsWith(exifName)) {
        bytes = bytes.subspan(exifName.size());
        offset += exifName.size();
    }
    const std::optional<TiffBytes> tiff = TiffBytes::withHeader(bytes);
    return tiff ? std::optional<ExifInFile>(ExifInFile { *tiff, offset }) : std::nullopt;
}

std::optional<TiffDirectory> pointedDirectory(const TiffBytes &tiff, const TiffDirectory *in, uint16_t tag)
{
    const TiffEntry *pointer = in ? in->find(tag) : nullptr;
    const std::optional<uint32_t> at = pointer ? tiff.number(*pointer) : std::nullopt;
    // Offsets below 8 would point into the header and read as no directory.
    return at && *at >= 8 ? tiff.directory(*at) : std::nullopt;
}

// Unlike libraryDirectories, this spends no budget and does not check for directories reached
// twice. It only keeps the first directory's next pointer from naming the first directory itself.
ExifDirectories exifDirectories(const TiffBytes &tiff)
{
    ExifDirectories found;
    const std::optional<uint32_t> first = tiff.firstDirectory();
    if (!first || *first < 8)
        return found;
    found.image = tiff.directory(*first);
    if (!found.image)
        return found;
    found.photo = pointedDirectory(tiff, &*found.image, exifPointerTag);
    // The interoperability pointer is also looked for directly in the first directory, apart from
    // the one under Exif.
    found.imageInteroperability = pointedDirectory(tiff, &*found.image, interoperabilityPointerTag);
    if (found.image->next >= 8 && found.image->next != found.image->at)
        found.thumbnail = tiff.directory(found.image->next);
    if (found.photo)
        found.interoperability = pointedDirectory(tiff, &*found.photo, interoperabilityPointerTag);
    return found;
}

} // namespace engine::records::tiff
