// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/FailureWords.h"

#include <QByteArray>
#include <QString>

#include <exiv2/error.hpp>
#include <exiv2/image.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

// What every room asks of the library beside the metadata it reads: its
// failures worded as the program's, its texts as the program's, and the
// bytes of the file an image reads.
namespace engine::edits {

// Some of the library's parsers and writers throw standard exceptions on
// damaged files (an overflow, a size no vector holds) instead of its own
// errors; the operation fails with their message all the same.
template <typename Step> void withTheLibrarysReason(const char *doing, Step &&step)
{
    try {
        step();
    } catch (const Exiv2::AnyError &) {
        throw;
    } catch (const std::exception &error) {
        throw WordedError("the file is damaged", std::string(doing) + ": " + error.what());
    }
}

// Bytes that came out of Exiv2, up to the first NUL, in the locale's file
// name encoding.
QString textFromBytes(const std::string &bytes);

// Calls read with the bytes of the image's file as they are now; with none
// when it cannot be opened.
void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read);

// Whether the image's format holds the group at all (read-only counts).
bool supports(const Exiv2::Image &image, Exiv2::MetadataId group);

// The byte order the library's writers give the edited Exif: the image's,
// little-endian where it has none.
Exiv2::ByteOrder writtenOrder(const Exiv2::Image &image);
// The edited Exif as the library's writers encode it anew, in order; empty
// where it holds nothing.
QByteArray encodedExif(const Exiv2::Image &image, Exiv2::ByteOrder order);
// The XMP packet as the library's writers take it: the packet the write
// gives, else the edited values laid out as layout says; empty where there
// are none.
std::string encodedXmpPacket(const Exiv2::Image &image, std::uint16_t layout);

} // namespace engine::edits
