// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <exiv2/image.hpp>

#include <optional>
#include <span>

// The library reads a PNG's Exif text (a raw profile) only as far as the
// length the text states, and some writers state it a few bytes short: a
// phone's leaves the last bytes of its Exif, its make, out of the count.
// Other readers take every byte the text holds, and so does the program.
namespace engine::formats::png {

// The Exif's TIFF structure, where the file keeps its Exif in such a text
// only, and the text states fewer bytes than it holds; none otherwise.
std::optional<QByteArray> exifTextStatedShort(const Exiv2::byte *data, long size);

// Where the library read the Exif text of a PNG (the file's bytes) short,
// reads its Exif again from every byte the text holds.
void readWholeExifText(Exiv2::Image &image, std::span<const Exiv2::byte> file);

// The library refuses to read a PNG whose Exif text states more bytes than
// it holds, where other readers take the bytes it holds. Such a PNG's
// chunks but its picture data, the text stating the bytes it holds, for the
// library to read instead; null for any other PNG.
QByteArray metadataWithExifTextStatedWhole(std::span<const Exiv2::byte> file);

} // namespace engine::formats::png
