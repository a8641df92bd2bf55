// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the result screen calls an IPTC dataset, a Photoshop image resource
// and an XMP property, as a person knows them ("the IPTC caption", "its
// Photoshop thumbnail", "the XMP GPS time stamp"), never by number or key.
namespace engine::check {

// "the IPTC caption"; "an IPTC value" for a dataset of no standard name.
std::string datasetWords(std::uint8_t record, std::uint8_t dataset);

// "its Photoshop thumbnail"; "a Photoshop resource" for one of no name.
std::string resourceWords(std::uint16_t id);

// A PNG chunk, a WebP chunk, a JPEG 2000 box, by its type: "its
// resolution", "its picture"; "data another program keeps in it" where
// none is known.
std::string pngChunkWords(std::string_view type);
std::string webpChunkWords(std::string_view type);
std::string jpeg2000BoxWords(std::string_view type);

// "the XMP GPS time stamp", from the property's name.
std::string propertyWords(std::string_view name);

} // namespace engine::check
