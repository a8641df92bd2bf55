// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the walks over a JPEG's segments, a thermal camera's
// records across its segments, and the JPEG's trailers.
#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/ExtendedXmp.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/JpegTrailers.h"
#include "engine/formats/jpeg/ThermalSegments.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Exiv2::byte> bytes(data, data + size);
    // One budget for the file, as a write spends it.
    engine::walks::WalkBudget budget = engine::walks::WalkBudget::forFile(size);
    engine::formats::jpeg::forEachJpegSegment(
        bytes.data(), long(size), [](const engine::formats::jpeg::JpegSegment &) {});
    engine::formats::jpeg::withoutOrphanedExtendedXmp(bytes.data(), long(size), std::string());
    engine::formats::jpeg::withoutCameraSegments(bytes.data(), long(size), budget);
    engine::formats::jpeg::thermalSegmentsOf(bytes.data(), long(size), budget);
    engine::formats::jpeg::withoutThermalPosition(bytes.data(), long(size), budget);
    engine::formats::jpeg::jpegTrailers(bytes, 2, budget);
    return 0;
}
