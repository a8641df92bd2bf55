// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <span>

// What a picture decoder (Qt's, OpenJPEG's) is handed. A decoder takes a
// piece's length as its file gives it and sets that much memory aside
// before it reads: a PNG of 57 KB whose text chunk claims 2 GB has Qt's
// reader take 2 GB for a thumbnail. Our own walk over the file's pieces
// finds such a length runs past the file first.
namespace engine::bridge {

// Whether a decoder may be handed the file: a PNG, WebP or JPEG 2000 file
// whose every chunk or box lies within it; any other file, whose decoder
// the program guards on its own (a JPEG's segments are counted, a TIFF's
// picture read strip by strip), passes.
bool decoderMayRead(std::span<const Exiv2::byte> file);

} // namespace engine::bridge
