// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TiffThumbnail.h"

#include <QImageReader>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::TiffThumbnail {

namespace {

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// The most bytes of pixels Qt reads of a picture at all.
std::uint64_t allocationLimit()
{
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? std::uint64_t(megabytes) << 20 : UINT64_MAX;
}

// Every source pixel added to the small picture's pixel it falls in.
class Averaging
{
public:
    Averaging(std::uint32_t width, std::uint32_t height, QSize target)
        : m_width(width)
        , m_height(height)
        , m_target(target)
        , m_sums(std::size_t(target.width()) * std::size_t(target.height()) * 4, 0)
        , m_counts(std::size_t(target.width()) * std::size_t(target.height()), 0)
    { }

    // count pixels of row y, in libtiff's packed ABGR.
    void addRow(std::uint32_t y, const std::uint32_t *pixels, std::uint32_t count)
    {
        const std::size_t row = std::size_t(std::uint64_t(y) * std::uint64_t(m_target.height()) / m_height);
        // Column i falls in column i * target / width, counted up as i goes.
        std::size_t column = 0;
        std::uint64_t scaled = 0;
        std::uint64_t nextColumnAt = m_width;
        for (std::uint32_t i = 0; i < count && i < m_width; ++i, scaled += std::uint64_t(m_target.width())) {
            while (scaled >= nextColumnAt) {
                ++column;
                nextColumnAt += m_width;
            }
            const std::size_t at = row * std::size_t(m_target.width()) + column;
            const std::uint32_t abgr = pixels[i];
            std::uint64_t *sum = &m_sums[at * 4];
            sum[0] += TIFFGetR(abgr);
            sum[1] += TIFFGetG(abgr);
            sum[2] += TIFFGetB(abgr);
            sum[3] += TIFFGetA(abgr);
            ++m_counts[at];
        }
    }

    QImage image() const
    {
        QImage image(m_target, QImage::Format_ARGB32);
        for (int y = 0; y < m_target.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < m_target.width(); ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(m_target.width()) + std::size_t(x);
                const std::uint64_t n = std::max<std::uint64_t>(m_counts[at], 1);
                const std::uint64_t *sum = &m_sums[at * 4];
                line[x] = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
            }
        }
        return image;
    }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
    QSize m_target;
    std::vector<std::uint64_t> m_sums;
    std::vector<std::uint32_t> m_counts;
};

struct ImageEnder
{
    void operator()(TIFFRGBAImage *image) const { TIFFRGBAImageEnd(image); }
};

// The most bytes of pixels a band holds: a file of a few kilobytes may
// claim one strip of a hundred megabytes.
constexpr std::uint64_t mostBandBytes = std::uint64_t(16) << 20;

// The rows band by band, a band as many rows as a strip or a row of tiles
// holds (fewer where those would pass mostBandBytes; libtiff then decodes
// such a strip from its start again for each band, a few times at most),
// each read in the order the file stores its rows and columns (libtiff
// turns none of them), so that only a band is held at once.
bool readBands(TIFF *tiff, std::uint32_t width, std::uint32_t height, Averaging &averaging)
{
    std::uint32_t band = height;
    if (TIFFIsTiled(tiff)) {
        if (!TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band))
            return false;
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    }
    const auto fitting
        = std::uint32_t(std::max<std::uint64_t>(1, mostBandBytes / (std::uint64_t(width) * 4)));
    band = std::clamp<std::uint32_t>(band, 1, std::min(height, fitting));
    TIFFRGBAImage image = {};
    char message[1024] = {};
    // A strip that does not decode ends the reading, rather than each band
    // decoding it again only to find it short.
    if (!TIFFRGBAImageBegin(&image, tiff, 1, message))
        return false;
    const std::unique_ptr<TIFFRGBAImage, ImageEnder> ended(&image);
    // Asked for the orientation it has, libtiff flips nothing.
    image.req_orientation = image.orientation;
    std::vector<std::uint32_t> raster(std::size_t(band) * width);
    for (std::uint32_t row = 0; row < height; row += band) {
        const std::uint32_t rows = std::min(band, height - row);
        image.row_offset = int(row);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows))
            return false;
        for (std::uint32_t r = 0; r < rows; ++r)
            averaging.addRow(row + r, &raster[std::size_t(r) * width], width);
    }
    return true;
}

} // namespace

bool isTiff(const QByteArray &head)
{
    return head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"));
}

Thumbnail read(const QByteArray &path, int maxSide)
{
    // "m": read with plain reads, never mapped, so that a file cut short
    // meanwhile gives an error, not a fault.
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.constData(), "rm"));
    if (!tiff)
        return {};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    char message[1024] = {};
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0
        || std::uint64_t(width) * height * 4 > allocationLimit() || !TIFFRGBAImageOK(tiff.get(), message))
        return {};
    // The sums of a small picture take nine times a pixel's bytes: only a
    // picture at least three times the small one's side is read so; a
    // smaller one Qt decodes whole in less.
    if (maxSide <= 0 || std::max(width, height) < 3 * std::uint64_t(maxSide))
        return {};
    const QSize target = QSize(int(width), int(height))
                             .scaled(maxSide, maxSide, Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1));
    Averaging averaging(width, height, target);
    if (!readBands(tiff.get(), width, height, averaging))
        return {};
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    return { averaging.image(), orientation >= 1 && orientation <= 8 ? long(orientation) : 1 };
}

} // namespace platform::TiffThumbnail
