// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/LibraryCalls.h"

#include <QByteArray>
#include <QFile>

#include <exiv2/basicio.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

namespace engine::edits {

// Only the bytes before the first NUL are decoded; when there is none, npos selects the whole
// string.
QString textFromBytes(const std::string &bytes)
{
    const size_t end = bytes.find('\0');
    const QString text = QFile::decodeName(
        QByteArray(bytes.data(), static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end)));
    // A null result is turned into an empty, non-null string, so callers get an empty text rather
    // than a null one.
    return text.isNull() ? QStringLiteral("") : text;
}

void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read)
{
    Exiv2::BasicIo &io = image.io();
    // When the file cannot be opened, read gets a null pointer and a length of 0 instead of an
    // exception, so callers treat it as a file with no bytes.
    if (io.open() != 0) {
        read(nullptr, 0);
        return;
    }
    // The closer closes the io on every way out of this function, including when read throws.
    Exiv2::IoCloser closer(io);
    // The mapped bytes are valid only while read runs; anything read keeps must be copied.
    read(io.mmap(), long(io.size()));
    io.munmap();
}

bool supports(const Exiv2::Image &image, Exiv2::MetadataId group)
{
    // amNone means the format neither reads nor writes the group, so read-only and write-only
    // access both count as support.
    return image.checkMode(group) != Exiv2::amNone;
}

Exiv2::ByteOrder writtenOrder(const Exiv2::Image &image)
{
    return image.byteOrder() == Exiv2::invalidByteOrder ? Exiv2::littleEndian : image.byteOrder();
}

QByteArray encodedExif(const Exiv2::Image &image, Exiv2::ByteOrder order)
{
    // An empty Exif gives a null QByteArray and is not encoded at all.
    if (image.exifData().count() == 0)
        return QByteArray();
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, image.exifData());
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

std::string encodedXmpPacket(const Exiv2::Image &image, std::uint16_t layout)
{
    // When the image is set to write its stored packet, that packet is returned as it stands and
    // the edited xmpData is not encoded.
    if (image.writeXmpFromPacket())
        return image.xmpPacket();
    std::string packet;
    Exiv2::XmpParser::encode(packet, image.xmpData(), layout);
    return packet;
}

} // namespace engine::edits
