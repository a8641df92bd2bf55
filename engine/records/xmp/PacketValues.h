// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/xmp/PacketReading.h"

#include <exiv2/xmp_exiv2.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The values of a packet the library's toolkit was not given, read by the
// program's own reading and handed on as the library's XMP data, so that
// the grid, the form, the view of all metadata and a write find them as
// they find the toolkit's: a property by its namespace's prefix and name,
// a structure's fields and an array's items by their paths, alternative
// languages by language.
namespace engine::records::xmp {

// The most namespaces new to the library that one packet registers.
inline constexpr std::size_t mostNewNamespaces = 32;

// Adds the values of the packet, read from text, to xmp. A namespace the library does not know
// is registered with it under the packet's prefix, made unique; past a
// few dozen new ones a packet's further namespaces are not (the library
// keeps them for the life of the program, and looks each up among them),
// and neither are their values. What the reading did not take apart adds
// no value.
// Only the top-level properties wanted are added, where that is given.
void addPacketValues(
    const Packet &packet, std::string_view text, Exiv2::XmpData &xmp, const WantedProperty &wanted = {});

} // namespace engine::records::xmp
