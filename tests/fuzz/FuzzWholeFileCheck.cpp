// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the check of a whole written file, which reads the
// original and the written file each by its own walk. The input is both
// at once, as a write that changed nothing would leave it, and again beside
// itself cut where its first byte says, as a write that lost the rest; each
// under a request that lets nothing change, one that lets everything, one
// that names values of the IPTC, the XMP and the Exif, which reads them
// dataset by dataset and property by property and proves each copy of
// them, and a clean of the position and the
// Exif, which reads a thermal camera's records and the XMP's positions.
#include "engine/check/WholeFileCheck.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const std::span<const std::uint8_t> cut = file.first(size == 0 ? 0 : size * data[0] / 256);
    engine::check::WriteRequest nothing;
    engine::check::WriteRequest everything;
    everything.clean = { true, true, true, true, true, true };
    everything.values
        = { { "Exif.Image.Artist", "someone" }, { "Exif.Photo.DateTimeOriginal", std::nullopt } };
    engine::check::WriteRequest named;
    named.values = { { "Iptc.Application2.Byline", "someone" }, { "Xmp.aux.Lens", "a lens" },
        { "Exif.Image.DateTime", "2020:01:01 10:00:00" }, { "Xmp.dc.title", "a title" } };
    engine::check::WriteRequest cleaned;
    cleaned.clean.gps = true;
    cleaned.clean.exif = true;
    for (const engine::check::WriteRequest *request : { &nothing, &everything, &named, &cleaned }) {
        engine::check::refusal(file, file, *request);
        engine::check::refusal(file, cut, *request);
    }
    return 0;
}
