// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the walks that start from an image the library read,
// as a write makes them: IPTC as stored, maker notes, PGF user data, the
// IPTC digest, the copies other programs and cameras keep where a write or
// a clear leaves them (a maker note's IPTC and rotation, a segment's
// comment, a trailer's IPTC, a value in another directory), the camera's
// data a write carries, places and checks, what tells a file cut short, and
// whether a picture decoder may be handed the file.
// Only the formats Calvorn lets the library parse are parsed.
#include "engine/OperationGuard.h"
#include "engine/formats/Containers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/pgf/PgfUserData.h"
#include "engine/makers/CameraDataCheck.h"
#include "engine/records/exif/CarriedStructures.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/iptc/IptcAsRead.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/write/ForeignCopies.h"
#include "platform/Exiv2Setup.h"
#include "platform/SupportedImages.h"
#include "platform/XmpToolkit.h"

#include <exiv2/basicio.hpp>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    initializeExiv2();
    std::vector<Exiv2::byte> bytes(data, data + size);
    // What tells a file cut short where the library cannot read it.
    {
        engine::walks::WalkBudget budget = engine::walks::WalkBudget::forFile(size);
        engine::formats::cutShortReason(bytes, budget);
    }
    engine::formats::decoderMayRead(bytes);
    // As the application runs an operation: an exception ends it, as the
    // library throws its own errors and standard exceptions (an overflow, a
    // size no vector holds) alike on damaged files.
    engine::runGuarded([&] {
        Exiv2::Image::AutoPtr image = platform::SupportedImages::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(bytes.data(), long(size))), "input");
        // One budget for the file, as a write spends it; the library reads
        // only what it reads in proportion to its bytes.
        engine::walks::WalkBudget budget = engine::walks::WalkBudget::forFile(size);
        if (engine::formats::beyondTheLibrary(bytes, engine::formats::imageKind(*image), budget))
            return;
        platform::XmpToolkit::readMetadata(*image);
        const engine::edits::ImageKind formatKind = engine::formats::imageKind(*image);
        engine::records::iptc::storedIptc(*image, formatKind);
        engine::records::photoshop::hasCurrentIptcDigest(*image, formatKind.format());
        engine::formats::pgf::pgfUserData(bytes);
        // The copies other programs keep that a write or a clear leaves alone.
        const engine::write::ForeignCopies copies
            = engine::write::foreignCopiesOf(*image, bytes.data(), long(size), budget);
        const auto told = [](const std::string &, const QString &) {};
        engine::write::reportOlderCopies(copies,
            { "Iptc.Application2.City", "Exif.Photo.UserComment", "Exif.Image.Copyright", "Xmp.aux.Lens",
                "Exif.Image.Orientation", "Exif.Image.ImageDescription" },
            told);
        engine::write::reportKeptCopies(copies, { true, true, true, true, true, true }, told);
        engine::formats::jpeg::jfifDensity(bytes.data(), long(size));
        // As a write that moved nothing would leave the file.
        const engine::records::exif::ImageKind kind = engine::formats::imageKind(*image);
        const Exiv2::ExifData asRead = image->exifData();
        const engine::edits::FileBytes noCopy;
        engine::records::exif::CarriedStructures carried
            = engine::records::exif::CarriedStructures::keep(*image, bytes, noCopy, {}, kind, false, budget);
        std::vector<Exiv2::byte> written = bytes;
        const QByteArray placed = carried.place(bytes, written.data(), long(written.size()), budget);
        if (!placed.isNull())
            written.assign(placed.begin(), placed.end());
        engine::makers::checkCameraData(written, kind, carried.makerNote(), asRead, budget);
    });
    return 0;
}
