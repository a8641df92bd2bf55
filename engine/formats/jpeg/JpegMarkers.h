// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

// The markers of a JPEG's segments that the walks and editors name: the
// application segments by their number, and the comment.
namespace engine::formats::jpeg {

constexpr Exiv2::byte app0 = 0xe0;
constexpr Exiv2::byte app1 = 0xe1;
constexpr Exiv2::byte app2 = 0xe2;
constexpr Exiv2::byte app5 = 0xe5;
constexpr Exiv2::byte app6 = 0xe6;
constexpr Exiv2::byte app7 = 0xe7;
constexpr Exiv2::byte app10 = 0xea;
constexpr Exiv2::byte app12 = 0xec;
constexpr Exiv2::byte app13 = 0xed;
constexpr Exiv2::byte appLast = 0xef;
constexpr Exiv2::byte commentMarker = 0xfe;

} // namespace engine::formats::jpeg
