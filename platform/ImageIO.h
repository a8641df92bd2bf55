// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace Exiv2 {
class Image;
}

namespace platform {

class RegularFile;

// Pixel sizes, thumbnails and pictures of image files. Safe on any thread
// (QImage only). Qt decodes what it has a reader for, scaled while decoding
// where the format allows; OpenJPEG decodes JPEG 2000. Files neither can
// decode (raw, PSD, PGF), and raw files whose first TIFF directory Qt takes
// for a picture smaller than asked, use a preview Exiv2 finds embedded in
// the file: the smallest that covers the size asked, else the largest. Only
// regular files whose content is of a supported type (SupportedImages) are
// decoded at all, and Qt decodes no JPEG of thousands of comment, Exif or
// ICC segments, which would hold its decoder for minutes.
namespace ImageIO {

// Whether Exiv2 may be handed the opened image to read its metadata: the
// engine counts, from the file's bytes, what the library would join, walk
// or copy, which for a hostile file of a megabyte can be gigabytes. Where
// it may not, nothing is read through it (no embedded preview, thumbnail
// or orientation): what Qt and OpenJPEG decode stands as it is.
using LibraryGuard = std::function<bool(const Exiv2::Image &)>;

// Whether Qt's and OpenJPEG's decoders may be handed the file's bytes: the
// engine walks a PNG's chunks, a WebP's and a JPEG 2000's boxes, whose
// lengths a decoder sets memory aside for before it reads them. Where it
// may not, nothing decodes the picture. What they decode is held within
// a budget of its own besides (decodeBudgetMegabytes).
using DecoderGuard = std::function<bool(std::span<const uchar> file)>;

// The most a picture decoded for a thumbnail, a pixel size or a whole
// picture may take: Qt's limit on the picture it makes
// (QImageReader::setAllocationLimit, set to this before Qt decodes), and
// what OpenJPEG holds of its components with the picture made of them.
constexpr int decodeBudgetMegabytes = 128;

// The stored pixel size of the file's main image (before any orientation
// is applied), read from the header: for TIFF and raw files the image Exiv2
// takes for the photograph, not the first one stored, as the exiv2 program
// reports it. Absent when the file is no image we can read.
std::optional<QSize> pixelSize(
    const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode);
// The same of a file already open, read through its descriptor: a reading
// that opened it for its metadata measures it without opening it again.
std::optional<QSize> pixelSize(
    const RegularFile &file, const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode);
// The frame size of a JPEG whose bytes from its start are given, read from
// its start-of-frame segment; absent when they are no JPEG or do not reach
// a frame header.
std::optional<QSize> jpegFrameSize(const uchar *data, qint64 size);

// The picture with its orientation applied and its longer side at most
// maxSide (never enlarged); a null image when nothing decodes.
QImage thumbnail(
    const QString &path, int maxSide, const LibraryGuard &mayRead, const DecoderGuard &mayDecode);

// The small picture most cameras embed in the Exif data, with the
// photograph's orientation applied and its longer side at most maxSide; a
// null image when the file has none that decodes. Far cheaper than
// thumbnail(), which decodes the picture itself.
QImage exifThumbnail(const QString &path, int maxSide, const LibraryGuard &mayRead);

// The whole picture with its orientation applied; a null image when
// nothing decodes.
QImage image(const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode);

// The picture of a photo whose bytes are in memory (a JPEG a write has
// open), decoded by Qt as thumbnail() decodes a file: scaled while decoding
// where the format allows, upright, its longer side at most maxSide; a null
// image where Qt does not decode it.
QImage thumbnailOfBytes(const uchar *data, qint64 size, int maxSide);

// A small picture embedded in a photo (its Exif thumbnail, found by the
// caller), turned upright by the photo's Exif orientation code and fitted
// as exifThumbnail() does; a null image when it does not decode.
QImage embeddedPicture(const uchar *data, qint64 size, long orientation, int maxSide);

} // namespace ImageIO
} // namespace platform
