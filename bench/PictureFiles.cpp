// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace bench {

namespace {

// Encodes through Qt's writer into an in-memory buffer. A quality of -1, used for PNG, leaves the
// writer's default. Any failed write returns an empty array, so partially written bytes never
// escape.
QByteArray throughQt(const QImage &picture, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(picture) ? bytes : QByteArray();
}

// Where OpenJPEG's stream writes: a growing buffer it may seek back in, as
// it does to fill in a box's length.
struct Written
{
    QByteArray bytes;
    qint64 position = 0;
};

OPJ_SIZE_T writeTo(void *data, OPJ_SIZE_T count, void *user)
{
    auto *written = static_cast<Written *>(user);
    // The buffer grows only when a write runs past its end. After a seek back, for example to
    // position 8 in 100 bytes, a 4-byte write ends at 12 and overwrites in place without resizing.
    const qint64 end = written->position + qint64(count);
    if (end > written->bytes.size())
        written->bytes.resize(end);
    std::memcpy(written->bytes.data() + written->position, data, count);
    written->position = end;
    return count;
}

// A forward skip moves the position and grows the buffer to reach it, so that a later seek back to
// that point is accepted.
OPJ_OFF_T skipIn(OPJ_OFF_T count, void *user)
{
    auto *written = static_cast<Written *>(user);
    written->position += count;
    if (written->position > written->bytes.size())
        written->bytes.resize(written->position);
    return count;
}

OPJ_BOOL seekIn(OPJ_OFF_T to, void *user)
{
    auto *written = static_cast<Written *>(user);
    // Seeks are refused when negative or past the bytes held so far, which keeps every position
    // inside the buffer.
    if (to < 0 || to > written->bytes.size())
        return OPJ_FALSE;
    written->position = to;
    return OPJ_TRUE;
}

// OpenJPEG's messages are dropped. A failure shows only as the empty result.
void ignore(const char *, void *) { }

QByteArray jpeg2000(const QImage &picture, int threads)
{
    const auto width = OPJ_UINT32(picture.width());
    const auto height = OPJ_UINT32(picture.height());
    // Three full-size 8-bit components with no subsampling, one each for red, green and blue.
    opj_image_cmptparm_t components[3] = {};
    for (auto &component : components) {
        component.dx = component.dy = 1;
        component.w = width;
        component.h = height;
        component.prec = 8;
    }
    const std::unique_ptr<opj_image_t, void (*)(opj_image_t *)> image(
        opj_image_create(3, components, OPJ_CLRSPC_SRGB), opj_image_destroy);
    if (!image)
        return QByteArray();
    image->x1 = width;
    image->y1 = height;
    for (OPJ_UINT32 y = 0; y < height; ++y) {
        // The cast holds because pictureFile always passes Format_RGB32, which has one QRgb per
        // pixel.
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(int(y)));
        for (OPJ_UINT32 x = 0; x < width; ++x) {
            // Components are stored row-major. With a width of 4000, pixel (10, 2) lands at 2 *
            // 4000 + 10 = 8010.
            image->comps[0].data[y * width + x] = qRed(line[x]);
            image->comps[1].data[y * width + x] = qGreen(line[x]);
            image->comps[2].data[y * width + x] = qBlue(line[x]);
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One layer at rate 0 under distortion allocation gives a lossless encoding. The colour
    // transform applies across the three components.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;
    const std::unique_ptr<opj_codec_t, void (*)(opj_codec_t *)> codec(
        opj_create_compress(OPJ_CODEC_JP2), opj_destroy_codec);
    opj_set_error_handler(codec.get(), ignore, nullptr);
    opj_set_warning_handler(codec.get(), ignore, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
        return QByteArray();
    opj_codec_set_threads(codec.get(), std::max(1, threads));
    Written written;
    const std::unique_ptr<opj_stream_t, void (*)(opj_stream_t *)> stream(
        opj_stream_create(1 << 20, OPJ_FALSE), opj_stream_destroy);
    opj_stream_set_user_data(stream.get(), &written, nullptr);
    opj_stream_set_write_function(stream.get(), writeTo);
    opj_stream_set_skip_function(stream.get(), skipIn);
    opj_stream_set_seek_function(stream.get(), seekIn);
    // The three calls short-circuit, and a failure at any stage returns an empty array.
    const bool done = opj_start_compress(codec.get(), image.get(), stream.get())
        && opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    return done ? written.bytes : QByteArray();
}

// The header, empty colour-mode, image-resource and layer sections, then the
// merged picture, uncompressed, one plane after another.
QByteArray photoshop(const QImage &picture)
{
    const qint64 plane = qint64(picture.width()) * picture.height();
    // Photoshop's format caps each dimension at 30000 pixels.
    if (picture.width() > 30000 || picture.height() > 30000)
        return QByteArray();
    // The size is a 26-byte header, three 4-byte section lengths, a 2-byte compression field, then
    // three planes. For 100 by 50 pixels, that is 40 + 3 * 5000 = 15040 bytes.
    QByteArray bytes(26 + 4 + 4 + 4 + 2 + 3 * plane, '\0');
    char *at = bytes.data();
    std::memcpy(at, "8BPS", 4);
    // Version 1 sits at offset 4, and bytes 6 to 11 stay zero. Then come channels at 12, height at
    // 14, width at 18, depth at 22, and colour mode 3 (RGB) at 24.
    qToBigEndian<quint16>(1, at + 4);
    qToBigEndian<quint16>(3, at + 12);
    qToBigEndian<quint32>(quint32(picture.height()), at + 14);
    qToBigEndian<quint32>(quint32(picture.width()), at + 18);
    qToBigEndian<quint16>(8, at + 22);
    qToBigEndian<quint16>(3, at + 24);
    // Three section lengths of zero and the compression, none, stay zero.
    char *planes = at + 26 + 12 + 2;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const qint64 row = qint64(y) * picture.width();
        for (int x = 0; x < picture.width(); ++x) {
            planes[row + x] = char(qRed(line[x]));
            // The green plane starts one plane after red, and blue starts two planes after.
            planes[plane + row + x] = char(qGreen(line[x]));
            planes[2 * plane + row + x] = char(qBlue(line[x]));
        }
    }
    return bytes;
}

} // namespace

QByteArray pictureFile(const QImage &picture, const QString &suffix, int threads)
{
    // Converting once lets every encoder read 32-bit pixels. The suffix match is exact and lower
    // case, so "JPG" or an unknown kind returns empty.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (suffix == QLatin1String("jpg"))
        return throughQt(rgb, "JPEG", 90);
    if (suffix == QLatin1String("png"))
        return throughQt(rgb, "PNG", -1);
    if (suffix == QLatin1String("webp"))
        return throughQt(rgb, "WEBP", 95);
    if (suffix == QLatin1String("jp2"))
        return jpeg2000(rgb, threads);
    if (suffix == QLatin1String("psd"))
        return photoshop(rgb);
    return QByteArray();
}

} // namespace bench
