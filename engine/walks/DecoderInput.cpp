// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walks/DecoderInput.h"

#include "engine/formats/jp2/Jp2Boxes.h"
#include "engine/formats/png/PngChunks.h"
#include "engine/formats/webp/WebpChunks.h"
#include "engine/walks/ByteCursor.h"

#include <string_view>

namespace engine::bridge {

bool decoderMayRead(std::span<const Exiv2::byte> file)
{
    const ByteCursor head(file);
    if (head.startsWith(std::string_view("\x89PNG", 4)))
        return forEachPngChunk(file.data(), long(file.size()), [](const PngChunk &) {});
    if (head.startsWith("RIFF"))
        return webpChunksWithin(file);
    // Either of these two heads sends the file to the JPEG 2000 box walk.
    if (head.startsWith(std::string_view("\x00\x00\x00\x0c\x6a\x50", 6))
        || head.startsWith(std::string_view("\xff\x4f\xff\x51", 4)))
        return jp2BoxesWithin(file);
    // A file with any other head passes without a walk.
    return true;
}

} // namespace engine::bridge
