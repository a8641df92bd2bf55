// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ThumbnailBytes.h"

#include <exiv2/exif.hpp>

namespace engine::records::exif {

using namespace engine::records::tiff;
using namespace engine::walks;

std::optional<std::span<const Exiv2::byte>> thumbnailBytes(
    std::span<const Exiv2::byte> file, const ExifInFile &exif)
{
    // No thumbnail directory leaves both entries null, and so there is no thumbnail.
    const std::optional<TiffDirectory> directory = exifDirectories(exif.tiff).thumbnail;
    const TiffEntry *offset = directory ? directory->find(thumbnailOffsetTag) : nullptr;
    const TiffEntry *length = directory ? directory->find(thumbnailLengthTag) : nullptr;
    // No offset or length, or none given, is no thumbnail.
    const uint32_t at = offset ? exif.tiff.number(*offset).value_or(0) : 0;
    const uint32_t size = length ? exif.tiff.number(*length).value_or(0) : 0;
    // An Exif read out of a PNG's text has no file around it.
    const std::span<const Exiv2::byte> around = exif.decoded ? exif.tiff.bytes() : file;
    // The thumbnail's offset counts from the TIFF header, so in the file it is shifted by where
    // the Exif starts; a decoded Exif is its own buffer and starts at 0.
    const std::size_t start = exif.decoded ? 0 : exif.offsetInFile;
    // The sum is taken in 64 bits so a large offset cannot wrap. For example, Exif at 30, offset
    // 8000 and length 5000 give 13030, which is past a 12000-byte file, so there are no bytes.
    if (at == 0 || size == 0 || start + uint64_t(at) + size > around.size())
        return std::nullopt;
    return around.subspan(start + at, size);
}

void keepThumbnailAsStored(Exiv2::Image &image, const ImageKind &kind)
{
    if (!kind.format().thumbnailMayLiePastTheExif())
        return;
    Exiv2::ExifData &exif = image.exifData();
    const auto thumbnail = exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat"));
    // Nothing to do where there is no thumbnail or the library still holds its bytes.
    if (thumbnail == exif.end() || thumbnail->sizeDataArea() > 0)
        return;
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return;
    // Closes the image's io on every return after a successful open.
    Exiv2::IoCloser closer(io);
    const std::span<const Exiv2::byte> file(io.mmap(false), std::size_t(io.size()));
    const std::optional<ExifInFile> found = kind.format().exifOf(file);
    if (const std::optional<std::span<const Exiv2::byte>> bytes
        = found ? thumbnailBytes(file, *found) : std::nullopt)
        thumbnail->setDataArea(bytes->data(), long(bytes->size()));
    io.munmap();
}

} // namespace engine::records::exif
