// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/psd/PsdContainer.h"
#include "engine/formats/psd/PsdInPlace.h"

#include "engine/records/iptc/CleanedResources.h"

#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/walks/ByteCursor.h"

namespace engine::formats::psd {

using namespace engine::records::photoshop;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// Writes the low `bytes` bytes of value, most significant first, and drops any higher bytes; for
// example, value 0x00012345 with bytes 4 gives 00 01 23 45.
QByteArray bigEndian(uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// The id that exifOf searches the image resources for.
constexpr uint16_t exifResource = 0x0422;

} // namespace

QString PsdContainer::name(const QString &) const
{
    return QStringLiteral("Photoshop");
}

// The file is recognised by its four-byte mark at the start alone; the rest of the header is not
// checked here.
bool PsdContainer::opens(std::span<const std::uint8_t> file) const
{
    return ByteCursor(file).startsWith("8BPS");
}

// The Exif position is reported as an offset into the whole file: the block's distance from the
// file start plus the resource's data start within the block.
std::optional<ExifInFile> PsdContainer::exifOf(std::span<const std::uint8_t> file) const
{
    std::optional<ExifInFile> found;
    forEachResourceBlock(
        const_cast<Exiv2::byte *>(file.data()), long(file.size()), [&](Exiv2::byte *block, long blockSize) {
            // The search starts at offset 0 of the block, and the first resource with the Exif id
            // is used.
            const std::optional<ResourceData> resource
                = found ? std::nullopt : findResource(block, blockSize, 0, exifResource);
            if (resource)
                found = exifAt(file, std::size_t(block - file.data()) + resource->start, resource->size);
        });
    return found;
}

std::optional<edits::Splices> PsdContainer::edit(const edits::ContainerEdit &edit) const
{
    // A nullopt from the in-place edit means the image-resource section did not read whole.
    return psdEditedInPlace(edit, xmpLayout());
}

// The resources the asked clean takes are mapped to ids by resourcesTakenBy; withoutResources
// returns an empty array when the layout does not read, and mend gets that result as it is.
void PsdContainer::takeWhatOnlyOthersRead(edits::RebuiltBytes &edited, const edits::RebuildMend &asked) const
{
    edited.mend(
        withoutResources(edited.data(), edited.size(), records::iptc::resourcesTakenBy(asked.asked.taken)));
}

// The colour-mode section is skipped by its 4-byte length, then the resources' 4-byte length is
// read; visit is called once, and only when the whole block lies inside the file; any short read
// ends the walk with no call.
void PsdContainer::forEachResourceBlock(std::uint8_t *data, long size,
    const std::function<void(std::uint8_t *block, long blockSize)> &visit) const
{
    // The header, then the colour mode's data and the image resources, each
    // after its length.
    constexpr std::size_t header = 26;
    ByteCursor psd(data, size);
    if (!psd.skip(header))
        return;
    const std::optional<uint32_t> colourMode = psd.uint32();
    if (!colourMode || !psd.skip(*colourMode))
        return;
    const std::optional<uint32_t> resources = psd.uint32();
    // start is taken before the skip, so visit gets the block's first byte rather than its end.
    const std::size_t start = psd.position();
    if (resources && psd.skip(*resources))
        visit(data + start, long(*resources));
}

// A Photoshop file: its header, its colour table's length and table, its
// resources' length and resources, then the rest.
QByteArray PsdContainer::withoutResources(
    std::uint8_t *data, long size, const std::vector<std::uint16_t> &ids) const
{
    constexpr long header = 26;
    // Reads a big-endian 32-bit number at `at`, or none when fewer than four bytes remain.
    const auto number = [&](long at) {
        return at + 4 <= size ? std::optional<uint32_t>(uint32_t(data[at]) << 24
                   | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3])
                              : std::nullopt;
    };
    const std::optional<uint32_t> colours = number(header);
    // Without a colour length this offset is still computed but never used, since length then
    // stays none.
    const long resourcesAt = header + 4 + long(colours.value_or(0));
    const std::optional<uint32_t> length = colours ? number(resourcesAt) : std::nullopt;
    // Rejects a resources length that runs past the file's end; the comparison is done in 64 bits.
    // For example, with size 100 and resourcesAt 30, at most 66 bytes of resources fit.
    if (!length || *length > uint64_t(size - resourcesAt - 4))
        return {};
    const std::optional<QByteArray> kept
        = records::iptc::resourcesWithout(std::span<const Exiv2::byte>(data + resourcesAt + 4, *length), ids);
    if (!kept)
        return {};
    // rest is the first byte after the old resources; the file is rebuilt as everything before the
    // length field, the new length, the kept resources, then all that followed.
    const long rest = resourcesAt + 4 + long(*length);
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(resourcesAt))
        + bigEndian(uint32_t(kept->size()), 4) + *kept
        + QByteArray(reinterpret_cast<const char *>(data) + rest, qsizetype(size - rest));
}

// The IPTC comes from the image resources as iptcOfResources reads them; the Exiv2 image is not
// consulted, and the blob stays empty when the section does not read.
Exiv2::Blob PsdContainer::storedIptc(const Exiv2::Image &, std::span<const std::uint8_t> file) const
{
    Exiv2::Blob iptc;
    forEachResourceBlock(const_cast<Exiv2::byte *>(file.data()), long(file.size()),
        [&](Exiv2::byte *block, long blockSize) { iptc = iptcOfResources(block, blockSize); });
    return iptc;
}

} // namespace engine::formats::psd
