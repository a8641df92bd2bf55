// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <exiv2/types.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A JPEG's Exif as readers take it. Some writers split a long Exif over
// several APP1 segments: the first opens with the Exif name and the TIFF
// header, each segment straight after it that opens with the Exif name but
// no TIFF header of its own goes on with the same structure, its offsets
// counting from the first one's header. Readers join them; so does every
// walk over the Exif, and a write puts the structure back in as many
// segments, cut where they were.
namespace engine::bridge {

struct JpegExif
{
    // Each segment's start and length in the file, the first first.
    struct Segment
    {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::vector<Segment> segments;
    // How much of the structure each segment holds.
    std::vector<std::size_t> parts;
    // Where the first segment's share of the structure starts in the file.
    std::size_t offsetInFile = 0;
    // The structure: the first segment's own bytes, or where it goes on
    // into further segments, the joined bytes, held here.
    std::span<const Exiv2::byte> tiff;
    std::shared_ptr<const std::vector<Exiv2::byte>> joined;

    bool continued() const { return segments.size() > 1; }
    // Where the segments end in the file.
    std::size_t end() const { return segments.back().start + segments.back().length; }
};

// Whether an APP1 payload that opens with the Exif name goes on with the
// structure of the one before (no TIFF header follows the name).
bool continuesExif(std::span<const Exiv2::byte> payload);

// The file's Exif: its first APP1 segment that opens with the Exif name
// and a TIFF header, joined with those that go on with it; none where it
// holds none.
std::optional<JpegExif> jpegExifOf(std::span<const Exiv2::byte> file);

// The APP1 segments that hold the structure, each cut where the file's
// parts were (the last taking the rest; fewer where the structure grew
// shorter); none where the last would outgrow a segment.
std::optional<QByteArray> exifSegmentsOf(const QByteArray &structure, const std::vector<std::size_t> &parts);
// The same of the original's structure edited where it stands, which goes
// on into further segments: none, besides, where the edit wrote anything
// past the first segment's share (a directory that grew and moved to the
// end, a new value). Readers that take the first segment alone, as the
// library and the exiv2 program do, would no longer find it, or the first
// directory at all; they find what the first segment held before.
std::optional<QByteArray> exifSegmentsOf(const QByteArray &edited, const JpegExif &original);

// The file without the segments its Exif goes on into, which the library
// copies as they stand behind the Exif it wrote whole; null where it holds
// none.
QByteArray withoutExifContinuations(std::span<const Exiv2::byte> file);

// The most bytes of the structure a JPEG's APP1 segment holds, after its
// length and the Exif name.
constexpr std::size_t jpegExifRoom = 65533 - 6;

} // namespace engine::bridge
