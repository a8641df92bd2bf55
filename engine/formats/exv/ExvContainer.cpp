// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/exv/ExvContainer.h"

#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/PhotoshopSegments.h"
#include "engine/walks/ByteCursor.h"

#include <QFileInfo>

#include <string_view>

namespace engine::formats::exv {

using namespace engine::formats::jpeg;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// The sidecar's seven-byte mark, which opens and exifOf both require at the file's start; the
// segments follow right after it.
constexpr std::string_view mark("\xff\x01"
                                "Exiv2",
    7);
constexpr std::string_view exifHeader("Exif\0\0", 6);

} // namespace

QString ExvContainer::name(const QString &path) const
{
    // Names the file by its suffix in capitals, so "photo.exv" gives "EXV"; a path with no suffix
    // gives "image".
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("image") : suffix;
}

bool ExvContainer::opens(std::span<const std::uint8_t> file) const
{
    return ByteCursor(file).startsWith(mark);
}

std::size_t ExvContainer::exifRoom() const
{
    return jpegExifRoom;
}

std::optional<ExifInFile> ExvContainer::exifOf(std::span<const std::uint8_t> file) const
{
    ByteCursor cursor(file);
    if (!cursor.startsWith(mark))
        return std::nullopt;
    cursor.skip(mark.size());
    // The walk goes on while a 0xff byte comes next and four bytes remain for it, its marker and
    // its length; any other byte ends the walk with no Exif.
    while (cursor.remaining() >= 4 && *cursor.byte() == 0xff) {
        const std::optional<uint8_t> marker = cursor.byte();
        const std::optional<uint16_t> length = cursor.uint16();
        // The length counts its own two bytes, so 0x0010 leaves 14 bytes of payload; a length
        // below 2, or one that runs past the file's end, gives no Exif.
        if (!marker || !length || *length < 2 || cursor.remaining() < *length - 2u)
            return std::nullopt;
        const std::size_t payload = cursor.position();
        // Only an APP1 whose payload starts with the six-byte Exif header counts, and exifAt is
        // handed that whole payload, header included.
        if (*marker == app1 && ByteCursor(file.subspan(payload, *length - 2u)).startsWith(exifHeader))
            return exifAt(file, payload, *length - 2u);
        cursor.skip(*length - 2u);
    }
    return std::nullopt;
}

Exiv2::Blob ExvContainer::storedIptc(const Exiv2::Image &, std::span<const std::uint8_t> file) const
{
    return jpegIptc(const_cast<Exiv2::byte *>(file.data()), long(file.size()));
}

} // namespace engine::formats::exv
