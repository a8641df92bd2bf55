// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/WriteAsked.h"

#include <QByteArray>

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>

#include <span>

// A program that adds an eXIf chunk to a PNG whose Exif a converter kept
// in a text leaves the Exif there twice, each copy with values of its own;
// readers show both, the first in the file first. The library reads both
// into one and writes one text in their place. The program reads the text,
// which holds the camera's values, writes each copy in its form where it
// stood, and brings the eXIf chunk's values in step with what the write set
// or removed and with what a clean took; a clean of the Exif takes both.
namespace engine::formats::png {

// Where the PNG holds both copies, the library's reading of them replaced
// by the text's alone.
bool readTextOfTwoExifCopies(Exiv2::Image &image, std::span<const Exiv2::byte> file);

// The PNG the library rebuilt, its Exif in an eXIf chunk (the library's
// block, edited from the text's), with the original's two copies in that
// chunk's place, each in its form, in their order: the text holding the
// library's block, the eXIf chunk in step with the edit (none after a clean
// of the Exif). Null where the original holds one copy, or the rebuilt none.
QByteArray withTwoExifCopies(std::span<const Exiv2::byte> original, std::span<const Exiv2::byte> rebuilt,
    const Exiv2::ExifData &edited, const edits::WriteAsked &asked);

} // namespace engine::formats::png
