// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/LayersHidden.h"

#include "engine/records/tiff/TiffDirectories.h"

namespace engine::records::exif {

using namespace engine::records::tiff;

namespace {

// ImageSourceData: the layers an image editor keeps beside the picture.
constexpr uint16_t layersTag = 0x935c;

} // namespace

std::vector<std::size_t> hideLayers(std::span<Exiv2::byte> file)
{
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    const std::optional<uint32_t> first = tiff ? tiff->firstDirectory() : std::nullopt;
    const std::optional<TiffDirectory> directory = first ? tiff->directory(*first) : std::nullopt;
    if (!directory)
        return {};
    std::vector<std::size_t> hidden;
    for (const TiffEntry &entry : directory->entries) {
        // Only layers the library would read: a value within the file.
        if (entry.tag != layersTag || entry.inlined() || !tiff->value(entry))
            continue;
        Exiv2::ul2Data(file.data() + entry.at + 4, 0, tiff->order());
        hidden.push_back(entry.at);
    }
    return hidden;
}

} // namespace engine::records::exif
