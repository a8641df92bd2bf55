// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/tiff/TiffIptcDigest.h"

#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <exiv2/jpgimage.hpp>

#include <cstring>
#include <optional>

namespace engine::formats::tiff {

using namespace engine::records::photoshop;
using namespace engine::records::tiff;

namespace {

// Well-known TIFF tag of Photoshop's image resources; 0x0425 is the resource holding the IPTC
// digest, an MD5 of 16 bytes.
constexpr uint16_t photoshopTag = 0x8649;
constexpr uint16_t digestResource = 0x0425;
constexpr std::size_t digestSize = 16;

} // namespace

// Reads the first directory's Photoshop block and its digest resource. A resource of any size
// other than 16 gives none. Where neither the directory's IPTC entry nor the block's IPTC resource
// reads, iptc stays empty and both sums are of no bytes.
std::optional<TiffIptcDigest> tiffIptcDigest(std::span<const Exiv2::byte> file)
{
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    const std::optional<uint32_t> first = tiff ? tiff->firstDirectory() : std::nullopt;
    const std::optional<TiffDirectory> directory = first ? tiff->directory(*first) : std::nullopt;
    const TiffEntry *resources = directory ? directory->find(photoshopTag) : nullptr;
    const std::optional<std::span<const Exiv2::byte>> block
        = resources && resources->size ? tiff->value(*resources) : std::nullopt;
    if (!block)
        return std::nullopt;
    const auto *data = block->data();
    const long size = long(block->size());
    const std::optional<ResourceData> digest = findResource(data, size, 0, digestResource);
    if (!digest || digest->size != digestSize)
        return std::nullopt;
    std::span<const Exiv2::byte> iptc;
    const TiffEntry *iptcEntry = directory->find(iptcTag);
    // The directory's own IPTC is taken before the block's copy, as readers take it.
    if (const auto own = iptcEntry && iptcEntry->size ? tiff->value(*iptcEntry) : std::nullopt)
        iptc = *own;
    else if (const std::optional<ResourceData> kept = findResource(data, size, 0, Exiv2::Photoshop::iptc_))
        iptc = block->subspan(kept->start, kept->size);
    const QByteArrayView stored(reinterpret_cast<const char *>(iptc.data()), qsizetype(iptc.size()));
    // The directory's value is padded with zeros to whole 4-byte numbers;
    // the digest sums the IPTC without them.
    QByteArrayView unpadded = stored;
    // A stored value of 10 bytes ending in two zeros gives current summed over 8 bytes and
    // asStored over all 10.
    while (!unpadded.isEmpty() && unpadded.back() == '\0')
        unpadded.chop(1);
    // The digest's place in the file is the block's offset from the file's start plus the
    // resource's start within the block.
    return TiffIptcDigest { std::size_t(data - file.data()) + digest->start,
        QCryptographicHash::hash(unpadded, QCryptographicHash::Md5),
        QCryptographicHash::hash(stored, QCryptographicHash::Md5) };
}

std::optional<bool> TiffIptcDigest::sum(std::span<const Exiv2::byte> file) const
{
    // A file too short to hold the digest at at reads as not current.
    if (at + digestSize > file.size())
        return std::nullopt;
    // The padded sum is tried first, so where there is no padding and both sums agree, true is
    // returned.
    if (std::memcmp(file.data() + at, asStored.constData(), digestSize) == 0)
        return true;
    if (std::memcmp(file.data() + at, current.constData(), digestSize) == 0)
        return false;
    // Neither sum matches: the stored digest is not current.
    return std::nullopt;
}

} // namespace engine::formats::tiff
