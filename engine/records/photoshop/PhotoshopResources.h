// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

#include <exiv2/image.hpp>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// Photoshop's image resources, a record several formats carry: a JPEG's
// Photoshop segments, a Photoshop file's resources, a TIFF's block of them,
// a PNG's profile text. Each resource is read within its block's bounds.
namespace engine::records::photoshop {

// Where a resource's data lies in a block of resources, as offsets from the
// block's start, and where the next resource may start.
struct ResourceData
{
    std::size_t start = 0;
    std::size_t size = 0;
    std::size_t next = 0;
};
// The first resource of the id at or after from, found as the library finds
// it, and only when its data lies within the block.
std::optional<ResourceData> findResource(const Exiv2::byte *block, long size, std::size_t from, uint16_t id);

// A block of resources joined from segments one after the other, and
// whether it is whole as the library's check tells it (every record read
// whole, as the library reads records, up to the block's end), in time in
// proportion to the block: the records read whole stay so as it grows, so
// each is read once however many segments it is joined from.
class JoinedResources
{
public:
    // The block, grown at its end since the last call: whether it is whole.
    bool whole(std::span<const Exiv2::byte> block);

private:
    // Where the first record not yet read whole starts.
    std::size_t m_next = 0;
    // A record that is none: no bytes joined later make the block whole.
    bool m_broken = false;
};

// One resource of a block, as offsets from the block's start: where its
// record starts, where its data starts, its data's size, and where the next
// record may start.
struct Resource
{
    uint16_t id = 0;
    std::size_t at = 0;
    std::size_t start = 0;
    std::size_t size = 0;
    std::size_t next = 0;
};
// Every resource of the block, in order; none when the block does not
// parse, record after record, to its end (zero bytes may pad it).
std::optional<std::vector<Resource>> resourcesOf(std::span<const Exiv2::byte> block);

// The IPTC of every IPTC resource among the resources, one after the
// other, as the library reads them.
Exiv2::Blob iptcOfResources(const Exiv2::byte *resources, long size);

// The block without its IPTC resources, as the library makes it.
Exiv2::DataBuf withoutIptcResources(std::span<const Exiv2::byte> block);

// Photoshop keeps a digest of the IPTC, by which other programs tell
// whether the XMP still matches the IPTC. The library writes IPTC in its
// own form (one character set dataset, times with their zone), so a write
// that leaves the IPTC's content as it was would otherwise leave a digest
// that no longer matches.
//
// True when the image's file holds a digest that matches its IPTC, in the
// resources its format keeps.
bool hasCurrentIptcDigest(const Exiv2::Image &image, const edits::Container &format);
// Sets the digest in a written file's bytes to that of the IPTC they hold.
void refreshIptcDigest(Exiv2::byte *data, long size, const edits::Container &format);

// The resolution Photoshop keeps of its own in a JPEG's or a Photoshop
// file's resources, across and down, in pixels per inch, as it stores it;
// none where no block holds it whole.
std::optional<std::pair<double, double>> photoshopResolution(
    const Exiv2::Image &image, const edits::Container &format);

} // namespace engine::records::photoshop
