// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/MultiPicture.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegPlaces.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine::formats::jpeg {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr uint16_t pictureEntriesTag = 0xb002;
// Each entry in the tag's value is 16 bytes long, with the picture's size at +4 and its offset at
// +8.
constexpr std::size_t pictureEntrySize = 16;

// The further pictures an index names: where each entry's offset stands
// in the file, and where the picture's bytes are.
struct FurtherPicture
{
    std::size_t offsetAt = 0;
    std::size_t at = 0;
    std::size_t size = 0;
    // Whether the picture lies within the file.
    bool found = false;
};

struct PictureIndex
{
    // Where the offsets count from, and where the file's image data begins.
    std::size_t header = 0;
    std::size_t imageData = 0;
    Exiv2::ByteOrder order = Exiv2::bigEndian;
    std::vector<FurtherPicture> pictures;
};

// Reads only the first APP2 segment whose payload starts MPF\0. Its remainder is parsed as TIFF,
// and offsets count from the byte just after the signature. imageData is updated for every segment
// and ends at the end of the last one.
std::optional<PictureIndex> indexOf(std::span<const Exiv2::byte> file)
{
    constexpr std::string_view signature("MPF\0", 4);
    std::optional<PictureIndex> found;
    std::size_t imageData = 0;
    forEachJpegSegment(
        const_cast<Exiv2::byte *>(file.data()), long(file.size()), [&](const JpegSegment &segment) {
            imageData = std::size_t(segment.start + segment.length);
            const ByteCursor payload(segment.payload, segment.payloadSize);
            if (found || segment.marker != app2 || !payload.startsWith(signature))
                return;
            const std::size_t header = std::size_t(segment.payload - file.data()) + signature.size();
            const std::optional<TiffBytes> tiff = TiffBytes::withHeader(
                file.subspan(header, std::size_t(segment.payloadSize) - signature.size()));
            const std::optional<uint32_t> first = tiff ? tiff->firstDirectory() : std::nullopt;
            const std::optional<TiffDirectory> directory = first ? tiff->directory(*first) : std::nullopt;
            const TiffEntry *entries = directory ? directory->find(pictureEntriesTag) : nullptr;
            const std::optional<std::size_t> entriesAt = entries ? tiff->valueAt(*entries) : std::nullopt;
            if (!entriesAt || !tiff->value(*entries))
                return;
            PictureIndex index { header, 0, tiff->order(), {} };
            // The first entry is skipped. With an entries size of 48, i takes the values 1 and 2
            // (32 ≤ 48 and 48 ≤ 48), giving two pictures.
            for (std::size_t i = 1; (i + 1) * pictureEntrySize <= *entries->size; ++i) {
                const std::size_t entry = *entriesAt + i * pictureEntrySize;
                const uint32_t size = *tiff->uint32At(entry + 4);
                const uint32_t offset = *tiff->uint32At(entry + 8);
                // The sum is taken in uint64_t, so a large offset cannot wrap past the file size.
                const bool within = size > 0 && offset > 0 && header + uint64_t(offset) + size <= file.size();
                // offsetAt is a file position, since entriesAt counts within the TIFF bytes, which
                // begin at header.
                index.pictures.push_back({ header + entry + 8, header + offset, size, within });
            }
            found = index;
        });
    if (found)
        found->imageData = imageData;
    return found;
}

} // namespace

void placeFurtherPictures(
    std::span<const Exiv2::byte> original, std::span<Exiv2::byte> written, WalkBudget &budget)
{
    const std::optional<PictureIndex> before = indexOf(original);
    const std::optional<PictureIndex> after = indexOf(written);
    // Entries are matched by position, so both indexes must list the same number of pictures.
    if (!before || !after || before->pictures.size() != after->pictures.size())
        return;
    PlacesAfterWrite places(original, written, budget);
    for (std::size_t i = 0; i < before->pictures.size(); ++i) {
        const FurtherPicture &picture = before->pictures[i];
        // Pictures that lie ahead of the image data, among the segments, are left as they are.
        if (!picture.found || picture.at < before->imageData)
            continue;
        const std::optional<std::size_t> now = places.place(picture.at, picture.size);
        // A picture placed ahead of the new header cannot be given an unsigned offset from it.
        if (!now || *now < after->header)
            continue;
        // Written into the written file's own index, relative to its header and in its byte order.
        Exiv2::ul2Data(
            written.data() + after->pictures[i].offsetAt, uint32_t(*now - after->header), after->order);
    }
}

bool placeFurtherPictures(std::span<const Exiv2::byte> original, edits::Splices &splices, WalkBudget &)
{
    const std::optional<PictureIndex> index = indexOf(original);
    if (!index)
        return true;
    // The written offsets count from where the splices put the index header, not from where it
    // stood.
    const std::optional<std::uint64_t> header = placeAfter(splices, index->header);
    if (!header)
        return true;
    for (const FurtherPicture &picture : index->pictures) {
        if (!picture.found || picture.at < index->imageData)
            continue;
        const std::optional<std::uint64_t> now = placeAfter(splices, picture.at);
        // The offset's own bytes must stand where they stood.
        if (!now || *now < *header || !placeAfter(splices, picture.offsetAt)
            || !placeAfter(splices, picture.offsetAt + 3))
            continue;
        Exiv2::byte offset[4];
        Exiv2::ul2Data(offset, uint32_t(*now - *header), index->order);
        // An offset that comes out unchanged adds no splice.
        if (std::equal(offset, offset + 4, original.begin() + std::ptrdiff_t(picture.offsetAt)))
            continue;
        // Only a failed add makes the result false. Every skipped picture still returns true.
        if (!splices.add(picture.offsetAt, 4, QByteArray(reinterpret_cast<const char *>(offset), 4)))
            return false;
    }
    return true;
}

} // namespace engine::formats::jpeg
