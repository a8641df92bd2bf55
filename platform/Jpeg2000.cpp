// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Jpeg2000.h"

#include "platform/LibraryLog.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace platform::Jpeg2000 {

namespace {

// The two prefixes isJpeg2000 accepts. decode reads 12 bytes, which is enough for the longer one.
// It uses the JP2 codec when this prefix matches and the bare-codestream codec otherwise.
const QByteArray BoxSignature("\x00\x00\x00\x0c\x6a\x50\x20\x20\x0d\x0a\x87\x0a", 12);
const QByteArray CodestreamSignature("\xff\x4f\xff\x51", 4);

// These deleters let unique_ptr release the OpenJPEG objects and the FILE on every early return in
// decode.
struct CodecDeleter
{
    void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter
{
    void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};
struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};

// Warning and error handler. OpenJPEG's messages end in newlines, which are trimmed so each
// message reaches the log as one line.
void toLog(const char *text, void *)
{
    QString line = QString::fromLocal8Bit(text);
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    LibraryLog::warning("openjpeg", line);
}

// Info handler: OpenJPEG's informational messages are dropped.
void ignore(const char *, void *) { }

// What decoding the picture halved that many times takes: each component
// as OpenJPEG holds it (a 32-bit sample each, and stored at its own
// sampling), and the picture made of them, 4 bytes a pixel.
std::uint64_t decodedBytes(const opj_image_t &image, OPJ_UINT32 halvings)
{
    // Both steps round up, and a sampling of 0 counts as 1 so nothing divides by zero. For
    // example, extent 1001 at sampling 2 stores 501 samples, and 2 halvings give (501 + 3) >> 2 =
    // 126.
    const auto halved = [&](std::uint64_t extent, std::uint64_t sampling) {
        const std::uint64_t stored
            = (extent + std::max<std::uint64_t>(sampling, 1) - 1) / std::max<std::uint64_t>(sampling, 1);
        return (stored + (std::uint64_t(1) << halvings) - 1) >> halvings;
    };
    const std::uint64_t width = std::uint64_t(image.x1) - image.x0;
    const std::uint64_t height = std::uint64_t(image.y1) - image.y0;
    // The picture at the reduced size, plus each component below. For example, 1000x800 with three
    // full-sampled components at 1 halving gives 500*400*4 = 800000 bytes for the picture and
    // 800000 for each component, 3.2 MB in all.
    std::uint64_t bytes = halved(width, 1) * halved(height, 1) * 4;
    for (OPJ_UINT32 c = 0; c < image.numcomps && image.comps; ++c)
        bytes += halved(width, image.comps[c].dx) * halved(height, image.comps[c].dy) * 4;
    return bytes;
}

// How many times to halve the stored picture: as often as the longer side
// still covers maxSide, and always enough to stay within mostBytes.
OPJ_UINT32 reduction(const opj_image_t &image, OPJ_UINT32 resolutions, int maxSide, std::uint64_t mostBytes)
{
    const qint64 width = qint64(image.x1) - image.x0;
    const qint64 height = qint64(image.y1) - image.y0;
    OPJ_UINT32 halvings = 0;
    // At most resolutions - 1 halvings, the last level the file stores. For example, 4000x3000
    // with maxSide 1000: halving once gives 2000 and twice gives 1000, both not below 1000, so the
    // loop goes on; a third would give 500, so it stops at 2 and the picture is 1000x750. With
    // maxSide <= 0, it stops as soon as the budget holds.
    while (halvings + 1 < resolutions) {
        const qint64 w = width >> (halvings + 1);
        const qint64 h = height >> (halvings + 1);
        // The budget can force halvings past maxSide. If the resolutions run out first, the result
        // is still too large, which decode checks afterwards.
        const bool tooLarge = decodedBytes(image, halvings) > mostBytes;
        if (!tooLarge && (maxSide <= 0 || std::max(w, h) < maxSide))
            break;
        ++halvings;
    }
    return halvings;
}

// One sample of a component as 0 to 255, at the picture's pixel (x, y) of
// a picture width x height (components may be stored smaller).
int sample(const opj_image_comp_t &component, int x, int y, int width, int height)
{
    // Nearest-sample lookup for components stored smaller than the picture. For example, x = 7 in
    // a picture 100 wide reads column 3 of a chroma component 50 wide.
    const qint64 cx = qint64(x) * component.w / width;
    const qint64 cy = qint64(y) * component.h / height;
    qint64 value = component.data[cy * component.w + cx];
    // Precision is clamped to 1..31 so the shifts stay defined. Signed samples are raised by half
    // their range before scaling to 8 bits. For example, a 12-bit 4095 >> 4 gives 255, and a 1-bit
    // 1 gives 1 * 255 / 1 = 255.
    const int precision = int(std::clamp<OPJ_UINT32>(component.prec, 1, 31));
    if (component.sgnd)
        value += qint64(1) << (precision - 1);
    if (precision > 8)
        value >>= precision - 8;
    else if (precision < 8)
        value = value * 255 / ((qint64(1) << precision) - 1);
    return int(std::clamp<qint64>(value, 0, 255));
}

QImage toQImage(const opj_image_t &image)
{
    // Rejects an image with no components, or any component without data or with zero extent. The
    // picture's size is taken from component 0, which after decoding is at the reduced resolution.
    if (image.numcomps == 0 || !image.comps)
        return QImage();
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        if (!image.comps[i].data || image.comps[i].w == 0 || image.comps[i].h == 0)
            return QImage();
    }
    const opj_image_comp_t *comps = image.comps;
    const int width = int(comps[0].w);
    const int height = int(comps[0].h);
    // Colour means three or more components not declared grey. Alpha is the first flagged
    // component after the colour ones. Otherwise, exactly one extra component counts as alpha,
    // except in CMYK, where the extra component is K.
    const bool colour = image.numcomps >= 3 && image.color_space != OPJ_CLRSPC_GRAY;
    const OPJ_UINT32 colourCount = colour ? 3 : 1;
    const opj_image_comp_t *alpha = nullptr;
    for (OPJ_UINT32 i = colourCount; i < image.numcomps && !alpha; ++i) {
        if (comps[i].alpha)
            alpha = &comps[i];
    }
    if (!alpha && image.numcomps == colourCount + 1 && image.color_space != OPJ_CLRSPC_CMYK)
        alpha = &comps[colourCount];
    // Chroma stored at a lower resolution than luma means Y, Cb, Cr.
    const bool ycc = colour
        && (image.color_space == OPJ_CLRSPC_SYCC
            || (image.color_space == OPJ_CLRSPC_UNSPECIFIED
                && (comps[1].dx != comps[0].dx || comps[1].dy != comps[0].dy)));

    // Unpremultiplied ARGB matches the qRgba values written below. If the allocation fails, the
    // picture is null and the result is a null image.
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = sample(comps[0], x, y, width, height);
            int g = r;
            int b = r;
            if (colour) {
                g = sample(comps[1], x, y, width, height);
                b = sample(comps[2], x, y, width, height);
                if (ycc) {
                    const double luma = r;
                    const double cb = g - 128.0;
                    const double cr = b - 128.0;
                    // YCbCr to RGB, with + 0.5 rounding before the clamp. For example, luma 128
                    // with Cb = Cr = 128 gives grey 128, 128, 128.
                    r = std::clamp(int(luma + 1.402 * cr + 0.5), 0, 255);
                    g = std::clamp(int(luma - 0.344136 * cb - 0.714136 * cr + 0.5), 0, 255);
                    b = std::clamp(int(luma + 1.772 * cb + 0.5), 0, 255);
                }
            }
            const int a = alpha ? sample(*alpha, x, y, width, height) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return picture;
}

} // namespace

bool isJpeg2000(const QByteArray &head)
{
    return head.startsWith(BoxSignature) || head.startsWith(CodestreamSignature);
}

QImage decode(const QByteArray &path, int maxSide, std::uint64_t mostBytes)
{
    QByteArray head;
    {
        // The file is opened here only for its first bytes and is closed when the block ends,
        // before OpenJPEG opens it again by path. A file shorter than a prefix yields a head that
        // isJpeg2000 rejects.
        const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.constData(), "rb"));
        if (!file)
            return QImage();
        char bytes[12];
        head = QByteArray(bytes, qsizetype(std::fread(bytes, 1, sizeof bytes, file.get())));
    }
    if (!isJpeg2000(head))
        return QImage();
    const OPJ_CODEC_FORMAT format = head.startsWith(BoxSignature) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;

    std::unique_ptr<opj_stream_t, StreamDeleter> stream(
        opj_stream_create_default_file_stream(path.constData(), OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!stream || !codec)
        return QImage();
    opj_set_info_handler(codec.get(), ignore, nullptr);
    opj_set_warning_handler(codec.get(), toLog, nullptr);
    opj_set_error_handler(codec.get(), toLog, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return QImage();

    opj_image_t *header = nullptr;
    const bool readHeader = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    // Reading the header gives the canvas without decoding it. An empty or inverted canvas is
    // rejected before any budget is computed.
    if (!readHeader || !image || image->x1 <= image->x0 || image->y1 <= image->y0)
        return QImage();

    OPJ_UINT32 resolutions = 1;
    // The resolution count of the default tile's first component limits the halvings. When it
    // cannot be read, it stays 1, which means no reduction.
    if (opj_codestream_info_v2_t *info = opj_get_cstr_info(codec.get())) {
        if (info->m_default_tile_info.tccp_info)
            resolutions = std::max<OPJ_UINT32>(1, info->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&info);
    }
    const OPJ_UINT32 halvings = reduction(*image, resolutions, maxSide, mostBytes);
    if (decodedBytes(*image, halvings) > mostBytes)
        return QImage();
    // The resolution factor must be set after the header is read and before opj_decode.
    if (halvings > 0 && !opj_set_decoded_resolution_factor(codec.get(), halvings))
        return QImage();
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return QImage();
    return toQImage(*image);
}

QString libraryVersion()
{
    return QString::fromLatin1(opj_version());
}

} // namespace platform::Jpeg2000
