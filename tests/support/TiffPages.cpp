// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TiffPages.h"

#include <QFile>

#include <tiffio.h>

#include <memory>
#include <vector>

namespace testsupport {

namespace {

using TiffFile = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

} // namespace

// Each colour becomes one 64 by 48 page, LZW-compressed in strips of 16 rows, so three strips a
// page. The mode "wb" or "wl" picks big- or little-endian byte order. The result is false when the
// file does not open, or when a row or a directory fails to write. An empty colour list on a file
// that opens gives true and no pages.
bool writePages(const QString &path, const QList<QColor> &colours, bool bigEndian, const QByteArray &artist,
    const QByteArray &iptc, const QByteArray &photoshop)
{
    // TIFFClose runs on every return, the early false ones included.
    const TiffFile tiff(TIFFOpen(QFile::encodeName(path).constData(), bigEndian ? "wb" : "wl"), TIFFClose);
    constexpr uint32_t width = 64;
    constexpr uint32_t height = 48;
    for (qsizetype page = 0; tiff && page < colours.size(); ++page) {
        TIFF *t = tiff.get();
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        // PageNumber takes two values: the page's zero-based index, then the page count.
        TIFFSetField(t, TIFFTAG_PAGENUMBER, int(page), int(colours.size()));
        if (!artist.isEmpty()) {
            TIFFSetField(t, TIFFTAG_ARTIST, artist.constData());
            TIFFSetField(t, TIFFTAG_DOCUMENTNAME, "Scans");
            TIFFSetField(t, TIFFTAG_PAGENAME, QByteArray("Page " + QByteArray::number(page + 1)).constData());
            TIFFSetField(t, TIFFTAG_HOSTCOMPUTER, "scanner");
        }
        // The IPTC in whole 4-byte numbers, as readers take it, counted in
        // bytes as this library takes it.
        QByteArray datasets = iptc;
        // Pads to a multiple of four: 10 bytes gain (4 - 2) % 4 = 2 zeros to make 12, and 12 gain
        // none. Empty IPTC stays empty, so the page gets no IPTC entry.
        datasets.append(QByteArray((4 - datasets.size() % 4) % 4, '\0'));
        if (!datasets.isEmpty())
            TIFFSetField(t, TIFFTAG_RICHTIFFIPTC, uint32_t(datasets.size()), datasets.constData());
        if (!photoshop.isEmpty())
            TIFFSetField(t, TIFFTAG_PHOTOSHOP, uint32_t(photoshop.size()), photoshop.constData());
        // One row of width pixels, three bytes each, in the page's colour. It is written for every
        // line, so each page is one flat colour.
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < width; ++x)
            row.insert(row.end(),
                { uint8_t(colours[page].red()), uint8_t(colours[page].green()),
                    uint8_t(colours[page].blue()) });
        for (uint32_t y = 0; y < height; ++y) {
            // With contiguous samples, the sample argument is 0. A negative result means the write
            // failed.
            if (TIFFWriteScanline(t, row.data(), y, 0) < 0)
                return false;
        }
        // Ends this page's directory so the next page starts a new one.
        if (!TIFFWriteDirectory(t))
            return false;
    }
    return bool(tiff);
}

// Reads every directory in turn. Each page is width × height × 4 bytes of RGBA, top row first: 64
// × 48 gives 12,288. A page that does not decode is an empty array, and a file that does not open
// gives an empty list.
QList<QByteArray> pagesOf(const QString &path)
{
    QList<QByteArray> pages;
    const TiffFile tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"), TIFFClose);
    if (!tiff)
        return pages;
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        // Widening to qsizetype before multiplying keeps the product out of 32-bit overflow.
        // Missing size tags leave 0, so the buffer is empty.
        QByteArray pixels(qsizetype(width) * height * 4, '\0');
        if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t *>(pixels.data()),
                ORIENTATION_TOPLEFT, 0))
            pixels.clear();
        pages << pixels;
    } while (TIFFReadDirectory(tiff.get()));
    return pages;
}

} // namespace testsupport
