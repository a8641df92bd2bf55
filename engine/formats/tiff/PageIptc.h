// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/walks/WalkBudget.h"

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>

#include <span>
#include <string>
#include <vector>

// The IPTC a TIFF-based file's further pages keep of their own (a camera's
// second page, a scanner's document), beside the first page's, which the
// library reads as the file's IPTC: readers show each page's. The library
// reads the first four pages' directories; their IPTC is an entry of their
// own, and a block of Photoshop resources may hold it again.
namespace engine::formats::tiff {

// Whether the datum is such a page's IPTC, or its block of resources.
bool isFurtherPageIptc(const Exiv2::Exifdatum &datum);

// Brings each further page's copy in step with the first page's IPTC: the
// datasets of each written key that held what the first page held before
// (before) take what it holds now (now); datasets another held stay; a
// digest of them in the page's Photoshop resources that was current stays
// so. The written keys whose copy on a page could not be read, so that it
// stays.
// order: the file's byte order, in which it stores an entry of numbers.
std::vector<std::string> bringPageIptcInStep(Exiv2::ExifData &exif, Exiv2::ByteOrder order,
    const Exiv2::IptcData &before, const Exiv2::IptcData &now, const std::vector<std::string> &written);

// Takes every further page's IPTC, and its digest and copy in the page's
// Photoshop resources; whether it held any.
bool takePageIptc(Exiv2::ExifData &exif);

// Whether a page the library does not read (after the fourth) keeps IPTC
// of its own, which stays as it is. The walk over the chain spends the
// file's budget.
bool iptcBeyondTheLibrary(std::span<const Exiv2::byte> file, walks::WalkBudget &budget);

} // namespace engine::formats::tiff
