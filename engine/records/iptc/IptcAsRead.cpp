// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcAsRead.h"

#include "engine/edits/LibraryCalls.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/exif.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <utility>

namespace engine::records::iptc {

using namespace engine::records::photoshop;
using namespace engine::walks;

namespace {

// The datasets of an IPTC stream, read as the library reads them: while
// six bytes remain, bytes up to a marker are skipped; a size that runs
// past the stream's end ends it, its dataset unread.
std::vector<StoredDataset> datasetsOf(const Exiv2::Blob &iptc)
{
    constexpr std::size_t smallestDataset = 6;
    constexpr std::size_t largestSizeOfSize = 4;
    std::vector<StoredDataset> datasets;
    ByteCursor stream(iptc);
    while (stream.remaining() >= smallestDataset) {
        // Reading the byte consumes it, so a byte that is not a marker is passed over one at a
        // time, and a marker leaves the cursor on the record byte; the loop's check of six
        // remaining bytes keeps the dereferences below from reading an empty optional.
        if (stream.byte() != 0x1c)
            continue;
        // The six bytes hold the marker, record, number and size.
        StoredDataset dataset;
        dataset.record = *stream.byte();
        dataset.number = *stream.byte();
        std::size_t size = *stream.uint16();
        // A set high bit marks an extended size: its low fifteen bits count the bytes of size that
        // follow, e.g. 0x8004 then 00 01 00 00 gives a value of 65,536 bytes.
        if (size & 0x8000) {
            // An extended dataset: the size of its size, then its size.
            std::size_t sizeOfSize = size & 0x7fff;
            // A size of more than four bytes, or one that runs past the end, ends the stream with
            // nothing more read.
            if (sizeOfSize > largestSizeOfSize || sizeOfSize > stream.remaining())
                break;
            size = 0;
            for (; sizeOfSize > 0; --sizeOfSize)
                size = size << 8 | *stream.byte();
        }
        const std::optional<std::span<const Exiv2::byte>> bytes = stream.bytes(size);
        if (!bytes)
            break;
        // The value is copied with its length, so any zero bytes inside it are kept.
        dataset.bytes.assign(reinterpret_cast<const char *>(bytes->data()), bytes->size());
        datasets.push_back(std::move(dataset));
    }
    return datasets;
}

} // namespace

Exiv2::Blob tiffIptc(const Exiv2::Image &image)
{
    const Exiv2::ExifData &exif = image.exifData();
    // A tag's value copied in the image's byte order; an absent or empty tag gives an empty blob.
    const auto bytesOf = [&](const char *key) {
        Exiv2::Blob bytes;
        const auto datum = exif.findKey(Exiv2::ExifKey(key));
        if (datum != exif.end() && datum->size() > 0) {
            bytes.resize(std::size_t(datum->size()));
            datum->copy(bytes.data(), image.byteOrder());
        }
        return bytes;
    };
    // The IPTC tag is taken first; only without it are the Photoshop resources searched.
    const Exiv2::Blob naa = bytesOf("Exif.Image.IPTCNAA");
    if (!naa.empty())
        return naa;
    const Exiv2::Blob resources = bytesOf("Exif.Image.ImageResources");
    return resources.empty() ? resources : iptcOfResources(resources.data(), long(resources.size()));
}

std::vector<StoredDataset> storedIptc(const Exiv2::Image &image, const edits::ImageKind &kind)
{
    Exiv2::Blob iptc;
    // The format of the kind picks where in the file's bytes the IPTC lies; a negative size
    // becomes an empty span, and where the callback never runs the blob stays empty, giving no
    // datasets.
    edits::readFileBytes(image, [&](const Exiv2::byte *data, long size) {
        iptc = kind.format().storedIptc(
            image, std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))));
    });
    return datasetsOf(iptc);
}

std::vector<StoredDataset> leadingDatasets(std::span<const Exiv2::byte> bytes)
{
    std::vector<StoredDataset> datasets;
    ByteCursor stream(bytes);
    while (stream.peek() == 0x1c) {
        // The dataset is read from a copy of the cursor; the stream only moves past it once it has
        // read whole, so a cut-off dataset ends the run.
        ByteCursor dataset = stream;
        dataset.skip(1);
        const std::optional<uint8_t> record = dataset.byte();
        const std::optional<uint8_t> number = record ? dataset.byte() : std::nullopt;
        const std::optional<uint16_t> size = number ? dataset.uint16() : std::nullopt;
        // Each step reads only if the one before it did; an extended size yields no data, which
        // ends the run there.
        const std::optional<std::span<const Exiv2::byte>> data
            = size && !(*size & 0x8000) ? dataset.bytes(*size) : std::nullopt;
        if (!data)
            break;
        datasets.push_back(
            { *record, *number, std::string(reinterpret_cast<const char *>(data->data()), data->size()) });
        stream = dataset;
    }
    return datasets;
}

void keepStoredDatesAndTimes(
    Exiv2::IptcData &iptc, const std::vector<StoredDataset> &stored, const std::vector<std::string> &named)
{
    // Counts each key's datums as they come, so the nth datum of a key is matched with the nth
    // stored dataset of the same key; datums skipped below are counted too, keeping positions
    // aligned.
    std::map<std::pair<uint16_t, uint16_t>, int> seen;
    for (Exiv2::Iptcdatum &datum : iptc) {
        const int occurrence = seen[{ datum.record(), datum.tag() }]++;
        const Exiv2::TypeId type = datum.typeId();
        if ((type != Exiv2::date && type != Exiv2::time)
            || std::find(named.begin(), named.end(), datum.key()) != named.end())
            continue;
        int found = 0;
        for (const StoredDataset &dataset : stored) {
            // found only advances on datasets of the same key, since the comparisons before it
            // stop the evaluation for others; a datum with no stored dataset at its position is
            // left as the library holds it.
            if (dataset.record != datum.record() || dataset.number != datum.tag() || found++ != occurrence)
                continue;
            // The bytes the library would write for the datum, in its big-endian form.
            std::string written(std::size_t(datum.size()), '\0');
            datum.copy(reinterpret_cast<Exiv2::byte *>(written.data()), Exiv2::bigEndian);
            // Only a differing value is replaced, e.g. a time stored as "101500" that the library
            // would write as "101500+0000".
            if (written != dataset.bytes) {
                // A string value holding the stored bytes takes the place of the date or time, so
                // those bytes are what gets written.
                const Exiv2::StringValue asStored(dataset.bytes);
                datum.setValue(&asStored);
            }
            break;
        }
    }
}

} // namespace engine::records::iptc
