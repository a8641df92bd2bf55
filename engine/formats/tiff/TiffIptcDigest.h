// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <exiv2/types.hpp>

#include <cstddef>
#include <optional>
#include <span>

// Photoshop's digest of the IPTC in a TIFF-based file: its block of
// resources in the first directory holds it, and readers take it for that
// of the IPTC the directory keeps beside the block (its whole value, as
// stored), else of the block's own. A write that changes the IPTC keeps a
// digest that was current so.
namespace engine::formats::tiff {

struct TiffIptcDigest
{
    // Where the stored digest lies in the file.
    std::size_t at = 0;
    // The digest of the IPTC the file holds, summed without the zeros that
    // pad it, as Photoshop sums it.
    QByteArray current;
    // Summed with them, as some writers sum it.
    QByteArray asStored;

    bool isCurrent(std::span<const Exiv2::byte> file) const { return sum(file).has_value(); }
    // How the file's digest sums its IPTC where it is current: with the
    // padding zeros (true) or without; none where it is not current.
    std::optional<bool> sum(std::span<const Exiv2::byte> file) const;
    // The digest summed the one way or the other.
    const QByteArray &summed(bool withPadding) const { return withPadding ? asStored : current; }
};

// None where the file holds no digest, or its structure does not read.
std::optional<TiffIptcDigest> tiffIptcDigest(std::span<const Exiv2::byte> file);

} // namespace engine::formats::tiff
