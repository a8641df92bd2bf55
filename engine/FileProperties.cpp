// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FileProperties.h"

#include "engine/formats/Containers.h"
#include "engine/formats/jpeg/HeadThumbnail.h"
#include "engine/formats/jpeg/JpegHead.h"
#include "engine/read/OpenedFile.h"
#include "platform/ImageIO.h"
#include "platform/RegularFile.h"
#include <exiv2/error.hpp>

#include <QFile>
#include <QLocale>

#include <exiv2/exif.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <variant>
#include <vector>

namespace {

// Only what is asked for: each of the other attributes' dates would cost a
// conversion to local time, under a lock every thread shares.
std::optional<struct statx> fileStatus(const QString &path, unsigned int mask)
{
    struct statx st = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, mask, &st) != 0)
        return std::nullopt;
    return st;
}

} // namespace

std::optional<quint64> fileSizeBytes(const QString &path)
{
    const auto status = fileStatus(path, STATX_SIZE);
    if (!status)
        return std::nullopt;
    return status->stx_size;
}

QString formattedByteCount(quint64 bytes)
{
    // Powers of 1024 (kB, MB, GB), as file managers show them, in the
    // user's own number format.
    return QLocale().formattedDataSize(qint64(std::min<quint64>(bytes, std::numeric_limits<qint64>::max())),
        1, QLocale::DataSizeTraditionalFormat);
}

std::optional<QString> fileSizeString(const QString &path)
{
    const auto bytes = fileSizeBytes(path);
    if (!bytes)
        return std::nullopt;
    return formattedByteCount(*bytes);
}

std::optional<QDateTime> fileCreationDate(const QString &path)
{
    const auto status = fileStatus(path, STATX_BTIME);
    if (!status || !(status->stx_mask & STATX_BTIME))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(status->stx_btime.tv_sec) * 1000 + status->stx_btime.tv_nsec / 1000000);
}

std::optional<std::pair<QString, QString>> imagePixelSize(const QString &path)
{
    const auto size
        = platform::ImageIO::pixelSize(path, engine::read::libraryMayRead, engine::formats::decoderMayRead);
    if (!size)
        return std::nullopt;
    return std::pair(QString::number(size->width()), QString::number(size->height()));
}

QImage thumbnail(const QString &path, const QSize &maxPixelSize)
{
    return platform::ImageIO::thumbnail(path, std::max(maxPixelSize.width(), maxPixelSize.height()),
        engine::read::libraryMayRead, engine::formats::decoderMayRead);
}

QImage exifThumbnail(const QString &path, const QSize &maxPixelSize)
{
    using namespace engine::formats::jpeg;
    const int side = std::max(maxPixelSize.width(), maxPixelSize.height());
    // A JPEG's thumbnail is found in its segments ahead of the picture,
    // read in one or two reads, where the library would read the whole
    // Exif, the IPTC and the XMP to find it.
    if (const std::optional<platform::RegularFile> file = platform::RegularFile::open(path)) {
        struct stat st = {};
        const std::vector<Exiv2::byte> head = ::fstat(file->descriptor(), &st) == 0
            ? jpegHead(file->descriptor(), std::uint64_t(st.st_size))
            : std::vector<Exiv2::byte>();
        const ThumbnailInHead found = head.empty() ? ThumbnailInHead(AskTheLibrary()) : thumbnailInHead(head);
        if (std::holds_alternative<NoThumbnail>(found))
            return QImage();
        if (const auto *thumbnail = std::get_if<HeadThumbnail>(&found))
            return platform::ImageIO::embeddedPicture(
                thumbnail->bytes.data(), qint64(thumbnail->bytes.size()), thumbnail->orientation, side);
    }
    return platform::ImageIO::exifThumbnail(path, side, engine::read::libraryMayRead);
}

QImage openedThumbnail(
    std::span<const std::uint8_t> bytes, const Exiv2::Image &image, const QSize &maxPixelSize)
{
    const int side = std::max(maxPixelSize.width(), maxPixelSize.height());
    try {
        const Exiv2::ExifData &exif = image.exifData();
        const Exiv2::DataBuf embedded = Exiv2::ExifThumbC(exif).copy();
        if (embedded.size_ > 0) {
            const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            const QImage found = platform::ImageIO::embeddedPicture(embedded.pData_, embedded.size_,
                orientation == exif.end() || orientation->count() == 0 ? 1 : orientation->toLong(), side);
            if (!found.isNull())
                return found;
        }
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) { }
    // A JPEG decodes scaled down, in little memory; any other picture only
    // whole, which is left until the write no longer holds the file.
    if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return QImage();
    return platform::ImageIO::thumbnailOfBytes(bytes.data(), qint64(bytes.size()), side);
}

QImage picture(const QString &path)
{
    return platform::ImageIO::image(path, engine::read::libraryMayRead, engine::formats::decoderMayRead);
}
