// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <cstdint>
#include <span>
#include <variant>

namespace engine::formats::jpeg {

// The small JPEG picture a camera keeps in a photo's Exif (its second
// directory's JPEGInterchangeFormat and length), found in the JPEG's
// segments ahead of its picture by our own walk, with the orientation of
// the photo: what a batch shows of each photo while it works, without the
// library's reading of the whole Exif, the IPTC and the XMP.
struct HeadThumbnail
{
    std::span<const Exiv2::byte> bytes;
    long orientation = 1;
};
// The photo holds no Exif thumbnail.
struct NoThumbnail
{
};
// Where the walk does not read the Exif as surely as the library (a
// thumbnail that is no JPEG, one past the Exif's end, a directory it cannot
// read), the library is asked.
struct AskTheLibrary
{
};
using ThumbnailInHead = std::variant<HeadThumbnail, NoThumbnail, AskTheLibrary>;

ThumbnailInHead thumbnailInHead(std::span<const Exiv2::byte> head);

} // namespace engine::formats::jpeg
