// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

#include <exiv2/image.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <functional>

// The XMP packet as the file holds it, for writes that leave XMP alone.
namespace engine::records::xmp {

// True when the file holds an XMP packet that the library cannot parse, so
// its values are not among the image's XMP data.
bool hasUnreadableXmp(const Exiv2::Image &image);
// True when the file holds an XMP packet, readable or not.
bool holdsXmpPacket(const Exiv2::Image &image);
// The write puts the packet back byte for byte, parsed or not.
void keepXmpAsItIs(Exiv2::Image &image, const edits::Container &format);
// Removes the values the predicate names, in one pass: the library's list
// moves every later value at each removal, so that removing thousands one
// at a time takes time growing as the square of their number.
void eraseWhere(Exiv2::XmpData &xmp, const std::function<bool(const Exiv2::Xmpdatum &)> &erased);
// Removes the arrays and structures whose items and fields are all gone,
// but those that stood empty as read.
void dropEmptyContainers(Exiv2::XmpData &xmp, const Exiv2::XmpData &read);
// A packet the write makes anew names its subject and its namespaces as
// the packet read named them: the toolkit writes every packet about
// nothing (rdf:about, a drone's "DJI Meta Data") and ends each namespace
// it learns with a slash. tiffBased: the format takes its packet from the
// XMP data.
void keepPacketNames(Exiv2::Image &image, const edits::Container &format);
// The write leaves no XMP at all, whichever way the format writes it.
void removeXmp(Exiv2::Image &image);

} // namespace engine::records::xmp
