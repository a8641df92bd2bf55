// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the Exif's TIFF structure edited where it stands. The
// input's first byte splits the rest into the original structure (a TIFF
// file, or the block a container keeps) and what the library is taken to
// have written for it; the original is also edited as a write edits it,
// from the library's own reading and encoding of it with a value set, one
// grown and one removed. The walk over everything the structure names, the
// free places, the plan of the directories and the changes it gives must
// never read past the bytes nor spend more than the file's budget, and the
// changes must make a file.
#include "engine/records/exif/ExifInPlace.h"
#include "engine/records/exif/TiffLayout.h"
#include "platform/Exiv2Setup.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace engine::edits;
using namespace engine::makers;
using namespace engine::records::exif;
using namespace engine::records::tiff;
using namespace engine::walks;

// The most a JPEG's segment holds of the structure.
constexpr std::size_t jpegSegmentRoom = 65527;

void edited(std::span<const Exiv2::byte> original, std::span<const Exiv2::byte> written, std::size_t room)
{
    WalkBudget budget = WalkBudget::forFile(original.size() + written.size());
    const std::optional<ExifInPlace> standing
        = ExifInPlace::of(original, { 0, original.size() }, room, false, budget);
    if (!standing)
        return;
    try {
        const engine::edits::Splices splices = standing->edit(written, nullptr, budget);
        if (splices.finishedSize() > room + original.size())
            __builtin_trap();
        (void)splices.applied(original);
    } catch (const Exiv2::AnyError &) { }
}

void editedAsAWriteEditsIt(std::span<const Exiv2::byte> original)
{
    Exiv2::ExifData exif;
    try {
        const Exiv2::ByteOrder order
            = Exiv2::ExifParser::decode(exif, original.data(), uint32_t(original.size()));
        exif["Exif.Image.Artist"] = std::string("Ada Lovelace, who wrote the first program");
        exif["Exif.Photo.UserComment"] = std::string("charset=Ascii a longer comment than was there");
        const auto model = exif.findKey(Exiv2::ExifKey("Exif.Image.Model"));
        if (model != exif.end())
            exif.erase(model);
        // The library edits the block it is handed where the values fit,
        // and gives no block of its own then.
        std::vector<Exiv2::byte> encoded(original.begin(), original.end());
        Exiv2::Blob blob;
        if (Exiv2::ExifParser::encode(blob, encoded.data(), uint32_t(encoded.size()), order, exif)
            == Exiv2::wmIntrusive)
            encoded = blob;
        WalkBudget budget = WalkBudget::forFile(original.size());
        const std::optional<ExifInPlace> standing
            = ExifInPlace::of(original, { 0, original.size() }, jpegSegmentRoom, false, budget);
        if (!standing)
            return;
        const engine::edits::Splices splices = standing->edit(encoded, &exif, budget);
        if (splices.finishedSize() > std::max(jpegSegmentRoom, original.size()))
            __builtin_trap();
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) {
        // The library's own reading and writing throw standard exceptions
        // on damaged structures too.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    initializeExiv2();
    if (size < 2)
        return 0;
    const std::vector<Exiv2::byte> bytes(data + 1, data + size);
    const std::size_t split = std::size_t(data[0]) * bytes.size() / 255;
    const std::span<const Exiv2::byte> all(bytes);
    {
        WalkBudget budget = WalkBudget::forFile(all.size());
        if (const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(all))
            tiffLayout(*tiff, { 0, all.size() }, budget);
    }
    edited(all.first(split), all.subspan(split), all.size());
    edited(all.first(split), all.subspan(split), jpegSegmentRoom);
    editedAsAWriteEditsIt(all);
    return 0;
}
