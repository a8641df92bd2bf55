// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ImageIO.h"

#include "platform/Exiv2Setup.h"
#include "platform/Jpeg2000.h"
#include "platform/RegularFile.h"
#include "platform/SupportedImages.h"
#include "platform/TiffThumbnail.h"
#include "platform/XmpToolkit.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::ImageIO {

namespace {

// The file opened for decoding: a regular file whose content is of a
// supported type (SupportedImages); none otherwise, before any decoder,
// Qt's or Exiv2's, has read more than its first bytes.
bool isSupported(const RegularFile &file, const QString &path)
{
    try {
        Exiv2::FileIo io(file.reopenPath().toStdString());
        SupportedImages::requireSupported(io, QFile::encodeName(path).toStdString());
        return true;
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    return false;
}

std::optional<RegularFile> openSupported(const QString &path)
{
    std::optional<RegularFile> file = RegularFile::open(path);
    if (!file || !isSupported(*file, path))
        return std::nullopt;
    return file;
}

// Whether the XMP packet is parsed: a preview may stand in it; sizes,
// orientations and the Exif thumbnail never do.
enum class Packet : std::uint8_t { Parsed, Unparsed };

Exiv2::Image::AutoPtr openWithExiv2(
    const RegularFile &file, const LibraryGuard &mayRead, Packet packet = Packet::Unparsed)
{
    try {
        const std::string name = file.reopenPath().toStdString();
        Exiv2::Image::AutoPtr image
            = SupportedImages::open(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(name)), name);
        if (!mayRead(*image))
            return Exiv2::Image::AutoPtr();
        std::optional<XmpToolkit::PacketKept> unparsed;
        if (packet == Packet::Unparsed)
            unparsed.emplace();
        XmpToolkit::readMetadata(*image);
        return image;
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    return Exiv2::Image::AutoPtr();
}

// The file read from its start, through the descriptor it was opened with
// rather than an opening of its own; one reading at a time moves its
// position, which the other readings of a file (pread) leave alone.
struct Reading
{
    explicit Reading(const RegularFile &file)
    {
        if (device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
            && !device.seek(0))
            device.close();
    }
    QFile device;
};

// Qt's JPEG decoder has libjpeg keep every comment, Exif and ICC segment it
// meets in a list it walks to its end for each new one, wherever they stand
// (before the picture, between its scans, after it), so its time grows as
// the square of their count: 100,000 comments in 1.6 MB hold it for half a
// minute. A photo holds a few; Qt is handed none with more than this many.
constexpr int MostSegmentsKept = 1000;

// How far libjpeg reads: a picture's size needs only the segments ahead of
// its data; a decoding goes on to the end of the image.
enum class Reach : std::uint8_t { Header, Whole };

// Whether libjpeg would keep at most that many segments of these bytes,
// finding each marker as it does: from a segment to the next by its length,
// and past any other byte (a scan's data, stray bytes) to the next 0xFF,
// as far as it reads. Bytes that are no JPEG pass.
bool keepsFewSegments(const uchar *data, qint64 size, Reach reach = Reach::Whole)
{
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return true;
    int kept = 0;
    qint64 at = 2;
    while (at < size) {
        const auto *next = static_cast<const uchar *>(std::memchr(data + at, 0xFF, std::size_t(size - at)));
        if (!next)
            return true;
        at = next - data;
        while (at < size && data[at] == 0xFF) // fill bytes
            ++at;
        if (at >= size)
            return true;
        const uchar type = data[at++];
        // A stuffed zero in a scan's data, and the markers without a length.
        if (type == 0x00 || type == 0x01 || (type >= 0xD0 && type <= 0xD8))
            continue;
        if (type == 0xD9 || (type == 0xDA && reach == Reach::Header))
            return true;
        if (size - at < 2)
            return true;
        if ((type == 0xFE || type == 0xE1 || type == 0xE2) && ++kept > MostSegmentsKept)
            return false;
        at += std::max((data[at] << 8) | data[at + 1], 2);
    }
    return true;
}

// The same for a file, read through a map of it where it maps, so that a
// header's count reads only the pages the header stands in.
bool keepsFewSegments(QFile &file, Reach reach)
{
    const qint64 size = file.size();
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        const bool few = keepsFewSegments(mapped, size, reach);
        file.unmap(mapped);
        return few;
    }
    const QByteArray bytes = file.readAll();
    file.seek(0);
    return keepsFewSegments(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), reach);
}

// Whether the decoders may be handed the file, read through a map of it
// where it maps, so that a walk over its pieces reads only the pages their
// headers stand in.
bool mayBeDecoded(QFile &file, const DecoderGuard &mayDecode)
{
    const qint64 size = file.size();
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        const bool may = mayDecode(std::span<const uchar>(mapped, std::size_t(size)));
        file.unmap(mapped);
        return may;
    }
    const QByteArray bytes = file.readAll();
    file.seek(0);
    return mayDecode(std::span<const uchar>(
        reinterpret_cast<const uchar *>(bytes.constData()), std::size_t(bytes.size())));
}

// Qt's limit on a picture it makes holds for the whole process: it is set
// to the budget once, before Qt first decodes here, whatever the
// environment asked for.
void holdQtToTheBudget()
{
    static const bool held = [] {
        QImageReader::setAllocationLimit(decodeBudgetMegabytes);
        return true;
    }();
    Q_UNUSED(held);
}

QSize fitted(const QSize &size, int maxSide)
{
    if (maxSide <= 0 || (size.width() <= maxSide && size.height() <= maxSide))
        return size;
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The Exif orientation codes (1 to 8) applied the way cameras mean them:
// mirror or flip first, then turn clockwise.
QImage oriented(const QImage &image, long orientation)
{
    const auto turned
        = [](const QImage &img, qreal degrees) { return img.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return turned(image.mirrored(false, true), 90);
    case 6:
        return turned(image, 90);
    case 7:
        return turned(image.mirrored(true, false), 90);
    case 8:
        return turned(image, 270);
    default:
        return image;
    }
}

long exifOrientation(const Exiv2::Image &image)
{
    const Exiv2::ExifData &exif = image.exifData();
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() == 0)
        return 1;
    return it->toLong();
}

// Decodes with Qt, scaled while decoding where the format allows.
QImage readWithQt(QImageReader &reader, int maxSide, bool upright = true)
{
    holdQtToTheBudget();
    reader.setAutoTransform(upright);
    if (maxSide > 0) {
        const QSize size = reader.size();
        if (size.isValid()) {
            const QSize target = fitted(size, maxSide);
            if (target != size)
                reader.setScaledSize(target);
        }
    }
    return reader.read();
}

// image with its longer side at most maxSide (0: as it is).
QImage scaledToFit(const QImage &image, int maxSide)
{
    const QSize target = fitted(image.size(), maxSide);
    if (image.isNull() || target == image.size())
        return image;
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A picture embedded in photo (a preview, the Exif thumbnail), turned
// upright by the photograph's orientation rather than its own, and fitted.
QImage decodeEmbedded(const Exiv2::byte *data, long size, long orientation, int maxSide)
{
    if (!keepsFewSegments(data, size))
        return QImage();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage decoded = readWithQt(reader, maxSide, false);
    if (decoded.isNull())
        return decoded;
    return scaledToFit(oriented(decoded, orientation), maxSide);
}

QImage decodeEmbedded(const Exiv2::byte *data, long size, const Exiv2::Image &photo, int maxSide)
{
    return decodeEmbedded(data, size, exifOrientation(photo), maxSide);
}

// The embedded previews in the order to try them: the smallest that still
// covers maxSide first (no detail lost, least to decode), then larger ones,
// then the smaller ones from the largest down; for the whole picture
// (maxSide 0) from the largest down.
std::vector<Exiv2::PreviewProperties> previewsToTry(Exiv2::PreviewPropertiesList list, int maxSide)
{
    const auto longerSide = [](const Exiv2::PreviewProperties &p) { return std::max(p.width_, p.height_); };
    std::stable_sort(list.begin(), list.end(),
        [&](const auto &a, const auto &b) { return longerSide(a) < longerSide(b); });
    std::vector<Exiv2::PreviewProperties> order;
    if (maxSide > 0) {
        for (const auto &p : list)
            if (longerSide(p) >= uint32_t(maxSide))
                order.push_back(p);
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (maxSide <= 0 || longerSide(*it) < uint32_t(maxSide))
            order.push_back(*it);
    return order;
}

// The best embedded preview that decodes, turned upright.
QImage readPreview(const RegularFile &file, int maxSide, const LibraryGuard &mayRead)
{
    Exiv2::Image::AutoPtr image = openWithExiv2(file, mayRead, Packet::Parsed);
    if (!image.get())
        return QImage();
    try {
        Exiv2::PreviewManager previews(*image);
        for (const Exiv2::PreviewProperties &properties :
            previewsToTry(previews.getPreviewProperties(), maxSide)) {
            const Exiv2::PreviewImage preview = previews.getPreviewImage(properties);
            const QImage decoded = decodeEmbedded(preview.pData(), long(preview.size()), *image, maxSide);
            if (!decoded.isNull())
                return decoded;
        }
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    return QImage();
}

QImage load(const QString &path, int maxSide, const LibraryGuard &mayRead, const DecoderGuard &mayDecode)
{
    const std::optional<RegularFile> file = openSupported(path);
    if (!file)
        return QImage();
    QImage image;
    bool decodable = false;
    {
        Reading reading(*file);
        decodable = reading.device.isOpen() && mayBeDecoded(reading.device, mayDecode);
        // A TIFF's small picture is read strip by strip, not whole.
        if (maxSide > 0 && TiffThumbnail::isTiff(reading.device.peek(4))) {
            const TiffThumbnail::Thumbnail small = TiffThumbnail::read(file->reopenPath(), maxSide);
            if (!small.image.isNull())
                image = oriented(small.image, small.orientation);
        }
        if (image.isNull() && decodable && keepsFewSegments(reading.device, Reach::Whole)) {
            QImageReader reader(&reading.device);
            image = readWithQt(reader, maxSide);
        }
    }
    if (image.isNull() && decodable) {
        image = Jpeg2000::decode(file->reopenPath(), maxSide, std::uint64_t(decodeBudgetMegabytes) << 20);
        if (!image.isNull()) {
            if (Exiv2::Image::AutoPtr photo = openWithExiv2(*file, mayRead); photo.get())
                image = oriented(image, exifOrientation(*photo));
            return scaledToFit(image, maxSide);
        }
    }
    // Raw files built on TIFF decode in Qt as their first directory: a stub
    // or a tiny thumbnail; a larger embedded preview is better then.
    const bool smallerThanAsked
        = maxSide > 0 && !image.isNull() && std::max(image.width(), image.height()) < maxSide;
    if (image.isNull() || smallerThanAsked) {
        const QImage preview = readPreview(*file, maxSide, mayRead);
        const auto longer = [](const QImage &i) { return std::max(i.width(), i.height()); };
        if (!preview.isNull() && (image.isNull() || longer(preview) > longer(image)))
            return preview;
    }
    return scaledToFit(image, maxSide);
}

// The frame size of a JPEG from its start-of-frame segment, walking the
// segments before it without decoding anything; absent when the file is
// no JPEG or its segments do not lead to a frame header.
std::optional<QSize> jpegFrameSize(QIODevice &file)
{
    uchar head[2];
    if (file.read(reinterpret_cast<char *>(head), 2) != 2 || head[0] != 0xFF || head[1] != 0xD8)
        return std::nullopt;
    for (;;) {
        uchar marker[4];
        if (file.read(reinterpret_cast<char *>(marker), 2) != 2 || marker[0] != 0xFF)
            return std::nullopt;
        while (marker[1] == 0xFF) // fill bytes
            if (!file.getChar(reinterpret_cast<char *>(&marker[1])))
                return std::nullopt;
        const uchar type = marker[1];
        if (type == 0xD8 || type == 0x01 || (type >= 0xD0 && type <= 0xD7))
            continue; // segments without a length
        if (type == 0xD9 || type == 0xDA)
            return std::nullopt; // end of image or scan before any frame
        if (file.read(reinterpret_cast<char *>(marker + 2), 2) != 2)
            return std::nullopt;
        const int length = (marker[2] << 8) | marker[3];
        if (length < 2)
            return std::nullopt;
        const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (frame) {
            uchar sof[5];
            if (length < 7 || file.read(reinterpret_cast<char *>(sof), 5) != 5)
                return std::nullopt;
            const QSize size((sof[3] << 8) | sof[4], (sof[1] << 8) | sof[2]);
            return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
        }
        if (!file.seek(file.pos() + length - 2))
            return std::nullopt;
    }
}

// TIFF and the raw formats built like it, whose main image need not be
// the first one stored.
bool isRaw(const RegularFile &file)
{
    try {
        Exiv2::FileIo io(file.reopenPath().toStdString());
        switch (Exiv2::ImageFactory::getType(io)) {
        case Exiv2::ImageType::tiff:
        case Exiv2::ImageType::cr2:
        case Exiv2::ImageType::crw:
        case Exiv2::ImageType::orf:
        case Exiv2::ImageType::rw2:
        case Exiv2::ImageType::raf:
        case Exiv2::ImageType::mrw:
            return true;
        default:
            return false;
        }
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    return false;
}

// The main image's size as Exiv2 reports it (what `exiv2 pr` prints).
std::optional<QSize> exiv2PixelSize(const RegularFile &file, const LibraryGuard &mayRead)
{
    Exiv2::Image::AutoPtr image = openWithExiv2(file, mayRead);
    if (!image.get())
        return std::nullopt;
    const QSize size(image->pixelWidth(), image->pixelHeight());
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

} // namespace

// The frame size of a JPEG whose frame header lies in its first bytes,
// read at once: the file is opened once, and read in one read.
std::optional<QSize> jpegFrameSizeInHead(const RegularFile &file)
{
    constexpr qsizetype headBytes = 16 * 1024;
    QByteArray head(headBytes, Qt::Uninitialized);
    ssize_t got = -1;
    do
        got = ::pread(file.descriptor(), head.data(), std::size_t(head.size()), 0);
    while (got < 0 && errno == EINTR);
    if (got < 2 || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xD8)
        return std::nullopt;
    head.truncate(got);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return jpegFrameSize(buffer);
}

std::optional<QSize> pixelSize(
    const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return pixelSize(*file, path, mayRead, mayDecode);
}

std::optional<QSize> pixelSize(
    const RegularFile &file, const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode)
{
    // A file that begins as a JPEG is of a supported type.
    if (const auto size = jpegFrameSizeInHead(file))
        return size;
    if (!isSupported(file, path))
        return std::nullopt;
    {
        // Most photographs are JPEGs: their size is in a header a few
        // segments in, much cheaper to find than through a decoder.
        Reading reading(file);
        if (!reading.device.isOpen())
            return std::nullopt;
        if (const auto size = jpegFrameSize(reading.device))
            return size;
    }
    // Raw files: Qt sees the first TIFF directory, often a small preview;
    // Exiv2 knows which image is the photograph.
    const bool raw = isRaw(file);
    if (raw) {
        if (const auto size = exiv2PixelSize(file, mayRead))
            return size;
    }
    {
        Reading reading(file);
        if (reading.device.isOpen() && mayBeDecoded(reading.device, mayDecode)
            && keepsFewSegments(reading.device, Reach::Header)) {
            holdQtToTheBudget();
            QImageReader reader(&reading.device);
            const QSize size = reader.size();
            if (size.isValid() && !size.isEmpty())
                return size;
        }
    }
    return raw ? std::nullopt : exiv2PixelSize(file, mayRead);
}

std::optional<QSize> jpegFrameSize(const uchar *data, qint64 size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return jpegFrameSize(buffer);
}

QImage thumbnail(const QString &path, int maxSide, const LibraryGuard &mayRead, const DecoderGuard &mayDecode)
{
    return load(path, std::max(1, maxSide), mayRead, mayDecode);
}

QImage exifThumbnail(const QString &path, int maxSide, const LibraryGuard &mayRead)
{
    const std::optional<RegularFile> file = openSupported(path);
    if (!file)
        return QImage();
    const Exiv2::Image::AutoPtr image = openWithExiv2(*file, mayRead);
    if (!image.get())
        return QImage();
    try {
        const Exiv2::DataBuf embedded = Exiv2::ExifThumbC(image->exifData()).copy();
        if (embedded.size_ <= 0)
            return QImage();
        return decodeEmbedded(embedded.pData_, embedded.size_, *image, std::max(1, maxSide));
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    return QImage();
}

QImage image(const QString &path, const LibraryGuard &mayRead, const DecoderGuard &mayDecode)
{
    return load(path, 0, mayRead, mayDecode);
}

QImage thumbnailOfBytes(const uchar *data, qint64 size, int maxSide)
{
    maxSide = std::max(1, maxSide);
    if (!keepsFewSegments(data, size))
        return QImage();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    return scaledToFit(readWithQt(reader, maxSide), maxSide);
}

QImage embeddedPicture(const uchar *data, qint64 size, long orientation, int maxSide)
{
    return decodeEmbedded(data, long(size), orientation, std::max(1, maxSide));
}

} // namespace platform::ImageIO
