// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a folder of photographs with camera-like Exif, IPTC and XMP, the
// same bytes on every run for the same arguments: JPEGs, TIFFs of
// uncompressed strips, raw files (DNGs over such TIFFs), PNGs, WebPs,
// JPEG 2000s or Photoshop files (no IPTC in a WebP: it has no place for
// it). A picture that cannot reach the size at 1600 by 1200 pixels is made
// larger, as a scan is.
//
//   calvorn_make_corpus <folder> [count = 2000] [kilobytes = 1000] [kind = jpeg]
//
// The kind is jpeg, tiff, dng, png, webp, jp2 or psd; eight JPEGs of 50 MB:
// calvorn_make_corpus /tmp/large-jpeg 8 50000 jpeg

#include "BenchSupport.h"
#include "PictureFiles.h"

#include "platform/Exiv2Setup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

// A small deterministic generator (splitmix64), so the corpus does not
// depend on the library's random engine.
struct Random
{
    // The seed; each call to next advances it by a fixed step first, so two generators seeded
    // alike give the same sequence on every run and every thread.
    quint64 state;
    quint64 next()
    {
        quint64 z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A value from 0 to n - 1 by remainder; n must be positive. For example, below(14) picks one
    // of the fourteen Words.
    int below(int n) { return int(next() % quint64(n)); }
};

// A picture with shapes and grain; the grain sets how large its file gets.
QImage drawPicture(int variant, int grain, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Seeded from the variant alone, so a variant draws the same picture each time it is asked
    // for, at any size.
    Random random { quint64(variant) * 7919 + 17 };
    image.fill(QColor::fromHsv(random.below(360), 90, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Forty ellipses at random places, each radius from 20 up to a quarter of the side longer.
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(
                QColor::fromHsv(random.below(360), 60 + random.below(190), 60 + random.below(190)));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(random.below(size.width()), random.below(size.height())),
                20 + random.below(size.width() / 4), 20 + random.below(size.height() / 4));
        }
    }
    // Every pixel's three channels move by the same n, from -grain to grain, clamped to 0..255.
    // With grain 64, below(129) - 64 gives -64..64; with grain 0, n is always 0 and the shapes
    // stay smooth. The more grain, the less the encoder can compress.
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = random.below(2 * grain + 1) - grain;
            const QRgb c = line[x];
            line[x] = qRgb(
                qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

// A file of the kind of about the wanted size: at 1600 by 1200 pixels, the
// smallest grain that reaches it (bisection); where the coarsest grain
// falls short, a picture as much larger as the size asks.
QByteArray pictureOfAbout(
    int variant, qint64 wantedBytes, const QString &suffix = QStringLiteral("jpg"), int threads = 1)
{
    QSize size(1600, 1200);
    // The grain's bounds for the bisection: high reaches the wanted size, or is the coarsest
    // grain; low does not reach it.
    int low = 0, high = 64;
    QByteArray best = bench::pictureFile(drawPicture(variant, high, size), suffix, threads);
    // Each try enlarges the picture at the coarsest grain while it still falls short, for at most
    // four tries. An empty file, from a failed encoding, stops the tries. Setting low to high
    // leaves no room for the bisection below, so an enlarged picture keeps grain 64.
    for (int tries = 0; tries < 4 && !best.isEmpty() && best.size() < wantedBytes; ++tries) {
        low = high;
        // A file's size grows with the pixel area, so each side is scaled by the square root of
        // the ratio, with 5% to spare. For example, 50,000,000 wanted against 2,000,000 made gives
        // sqrt(26.25) ≈ 5.12, which turns 1600 by 1200 into 8196 by 6148, rounded down to
        // multiples of 4.
        const double scale = std::sqrt(1.05 * double(wantedBytes) / double(best.size()));
        size = QSize(int(size.width() * scale) / 4 * 4, int(size.height() * scale) / 4 * 4);
        best = bench::pictureFile(drawPicture(variant, high, size), suffix, threads);
    }
    // This bisection relies on a coarser grain giving a larger file. A candidate that reaches the
    // size becomes best and the new high, so best ends as the finest grain found to reach it. It
    // takes at most six steps from 0..64. Best can still fall short after four enlargements, or be
    // empty.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        QByteArray candidate = bench::pictureFile(drawPicture(variant, mid, size), suffix, threads);
        if (candidate.size() >= wantedBytes) {
            high = mid;
            best = std::move(candidate);
        } else {
            low = mid;
        }
    }
    return best;
}

QByteArray smallThumbnail(const QByteArray &picture)
{
    // A picture that does not decode gives a null image, which saves no bytes, so the thumbnail is
    // then empty.
    QImage image = QImage::fromData(picture).scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Maker, model and lens for each row. A file takes row index % 6, and its Make, Model, serial
// number and lens all come from that one row.
const char *const Cameras[][3] = {
    { "Canon", "Canon EOS R6", "RF24-105mm F4 L IS USM" },
    { "NIKON CORPORATION", "NIKON Z 6_2", "NIKKOR Z 24-70mm f/4 S" },
    { "SONY", "ILCE-7M4", "FE 24-105mm F4 G OSS" },
    { "FUJIFILM", "X-T4", "XF16-80mmF4 R OIS WR" },
    { "OLYMPUS CORPORATION", "E-M1MarkIII", "OLYMPUS M.12-40mm F2.8" },
    { "Google", "Pixel 7", "Pixel 7 back camera 6.81mm f/1.85" },
};
// City, province and country; each file draws one row at random.
const char *const Cities[][3] = {
    { "Lisboa", "Lisboa", "Portugal" },
    { "Kyoto", "Kyoto", "Japan" },
    { "Bergen", "Vestland", "Norway" },
    { "Valparaíso", "Valparaíso", "Chile" },
    { "Québec", "Québec", "Canada" },
    { "Tromsø", "Troms", "Norway" },
};
// Fourteen words; every below(14) in describe depends on that count.
const char *const Words[] = { "harbour", "evening", "family", "travel", "street", "market", "mountain",
    "river", "snow", "portrait", "bridge", "autumn", "festival", "boat" };

void describe(Exiv2::Image &image, int index)
{
    // Seeded from the file's index alone, so a file gets the same metadata whichever worker writes
    // it and in whatever order.
    Random random { quint64(index) * 104729 + 3 };
    const auto &camera = Cameras[index % 6];
    const auto &place = Cities[random.below(6)];
    // Each file is taken 3617 seconds after the one before; index 10 comes 36,170 seconds after
    // index 0.
    const QDateTime taken
        = QDateTime(QDate(2019, 1, 1), QTime(8, 0), QTimeZone::utc()).addSecs(qint64(index) * 3617);
    const std::string exifDate = taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    const std::string isoDate = taken.toString(Qt::ISODate).toStdString();
    // Two random words and the index, for example "river snow #12"; the index keeps titles apart
    // where the words repeat.
    const std::string title
        = std::string(Words[random.below(14)]) + " " + Words[random.below(14)] + " #" + std::to_string(index);

    Exiv2::ExifData &exif = image.exifData();
    exif["Exif.Image.Make"] = camera[0];
    exif["Exif.Image.Model"] = camera[1];
    // Indices 0, 7, 14 and so on get orientation 6; all others get 1.
    exif["Exif.Image.Orientation"] = uint16_t(index % 7 == 0 ? 6 : 1);
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Image.Software"] = "Calvorn corpus 1.0";
    exif["Exif.Image.DateTime"] = exifDate;
    exif["Exif.Image.Artist"] = "Ana Ferreira";
    exif["Exif.Image.Copyright"] = "© 2019 Ana Ferreira";
    exif["Exif.Image.ImageDescription"] = title;
    // 30 shifted left by 0..4 gives exposure times from 1/30 to 1/480.
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 30 << random.below(5));
    // From 28/10 to 98/10 in steps of one.
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28 + 10 * random.below(8), 10);
    exif["Exif.Photo.ExposureProgram"] = uint16_t(random.below(5));
    // 100 shifted left by 0..5: from 100 to 3200.
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100 << random.below(6));
    exif["Exif.Photo.DateTimeOriginal"] = exifDate;
    exif["Exif.Photo.DateTimeDigitized"] = exifDate;
    // From -3/3 to +3/3 in thirds.
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(random.below(7) - 3, 3);
    exif["Exif.Photo.MaxApertureValue"] = Exiv2::URational(297, 100);
    exif["Exif.Photo.MeteringMode"] = uint16_t(5);
    exif["Exif.Photo.Flash"] = uint16_t(random.below(2) ? 16 : 9);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(24 + random.below(80), 1);
    exif["Exif.Photo.UserComment"] = "charset=Ascii " + title;
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    // Taken from the picture Exiv2 opened, so they match its real pixels, including an enlarged
    // picture.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(image.pixelWidth());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(image.pixelHeight());
    exif["Exif.Photo.ExposureMode"] = uint16_t(0);
    exif["Exif.Photo.WhiteBalance"] = uint16_t(0);
    exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(24 + random.below(80));
    exif["Exif.Photo.SceneCaptureType"] = uint16_t(0);
    // Six serials, one per camera row; the same value goes into Xmp.aux.SerialNumber below.
    exif["Exif.Photo.BodySerialNumber"] = std::to_string(4000000 + index % 6);
    exif["Exif.Photo.LensModel"] = camera[2];
    exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = random.below(4) ? "N" : "S";
    // Degrees, minutes and seconds as rationals: the degrees stay fixed, minutes run 0..59, and
    // seconds run 0..59.99 in hundredths.
    exif["Exif.GPSInfo.GPSLatitude"]
        = "38/1 " + std::to_string(random.below(60)) + "/1 " + std::to_string(random.below(6000)) + "/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = random.below(2) ? "E" : "W";
    exif["Exif.GPSInfo.GPSLongitude"]
        = "9/1 " + std::to_string(random.below(60)) + "/1 " + std::to_string(random.below(6000)) + "/100";
    // Built as an unsigned byte value and added directly, so the tag gets that type rather than
    // one inferred from an assignment.
    const Exiv2::Value::AutoPtr aboveSeaLevel = Exiv2::Value::create(Exiv2::unsignedByte);
    aboveSeaLevel->read("0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"), aboveSeaLevel.get());
    // From 0 to 1999.99 in hundredths.
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(random.below(200000), 100);

    Exiv2::IptcData &iptc = image.iptcData();
    iptc["Iptc.Application2.ObjectName"] = title;
    iptc["Iptc.Application2.Headline"] = title;
    iptc["Iptc.Application2.Caption"]
        = "A photograph of the " + std::string(Words[random.below(14)]) + ", taken in " + place[0] + ".";
    iptc["Iptc.Application2.Byline"] = "Ana Ferreira";
    iptc["Iptc.Application2.BylineTitle"] = "Photographer";
    iptc["Iptc.Application2.Credit"] = "Ferreira Studio";
    iptc["Iptc.Application2.Source"] = "Own work";
    iptc["Iptc.Application2.Copyright"] = "© 2019 Ana Ferreira";
    iptc["Iptc.Application2.City"] = place[0];
    iptc["Iptc.Application2.ProvinceState"] = place[1];
    iptc["Iptc.Application2.CountryName"] = place[2];
    iptc["Iptc.Application2.DateCreated"] = taken.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Each keyword is a datum of its own, added with add, so the four sit side by side; operator[]
    // would give back the first one each time. The same word can appear more than once.
    for (int k = 0; k < 4; ++k) {
        Exiv2::Iptcdatum keyword(Exiv2::IptcKey("Iptc.Application2.Keywords"));
        keyword.setValue(Words[random.below(14)]);
        iptc.add(keyword);
    }

    Exiv2::XmpData &xmp = image.xmpData();
    // The lang prefix makes the value a language alternative with a default entry.
    xmp["Xmp.dc.title"] = "lang=\"x-default\" " + title;
    xmp["Xmp.dc.description"] = "lang=\"x-default\" Taken in " + std::string(place[0]);
    xmp["Xmp.dc.creator"] = "Ana Ferreira";
    xmp["Xmp.dc.rights"] = "lang=\"x-default\" © 2019 Ana Ferreira";
    // Four words read into one bag, which is added as a single datum; the words may repeat.
    Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
    for (int k = 0; k < 4; ++k)
        bag.read(Words[random.below(14)]);
    xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &bag);
    xmp["Xmp.xmp.CreateDate"] = isoDate;
    xmp["Xmp.xmp.ModifyDate"] = isoDate;
    xmp["Xmp.xmp.Rating"] = std::to_string(random.below(6));
    xmp["Xmp.xmp.CreatorTool"] = "Calvorn corpus 1.0";
    xmp["Xmp.photoshop.DateCreated"] = isoDate;
    xmp["Xmp.photoshop.City"] = place[0];
    xmp["Xmp.photoshop.Country"] = place[2];
    xmp["Xmp.aux.SerialNumber"] = std::to_string(4000000 + index % 6);
    xmp["Xmp.aux.Lens"] = camera[2];
}

} // namespace

// The kinds of file the maker makes: the name asked for, the files' suffix,
// and whether the file holds its pixels uncompressed, so that its size is
// that of its picture, whatever its grain.
struct Kind
{
    const char *name;
    const char *suffix;
    bool uncompressed;
};
// main looks these up by name, so their order does not matter.
constexpr Kind Kinds[] = { { "jpeg", "jpg", false }, { "tiff", "tif", true }, { "dng", "dng", true },
    { "png", "png", false }, { "webp", "webp", false }, { "jp2", "jp2", false }, { "psd", "psd", true } };

// The picture's pixels, as many as three bytes each make the wanted size.
QImage pixelsOf(const QByteArray &picture, qint64 wanted)
{
    // Chosen so that width × height × 3 comes near the wanted size. For 50,000,000 bytes the scale
    // is √8.68 ≈ 2.946, which gives 4712 by 3535 and 49,970,760 bytes. Neither side goes below 16.
    const double scale = std::sqrt(double(wanted) / (3.0 * 1600 * 1200));
    const int width = std::max(16, int(1600 * scale) / 4 * 4);
    const int height = std::max(16, int(1200 * scale));
    return QImage::fromData(picture)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// A TIFF of the pixels, uncompressed, written through scratch. Its bytes, or
// none.
QByteArray tiffOf(const QImage &pixels, const QString &scratch)
{
    const int width = pixels.width();
    const int height = pixels.height();
    // Little-endian, with a fixed artist and description.
    bench::PlainTiff tiff { quint32(width), quint32(height), "Ana Ferreira", "A photograph", false };
    // Each strip copies width × 3 bytes from each of its rows' scanlines, leaving out any padding
    // QImage keeps at the end of a line.
    if (!bench::writePlainTiff(scratch, tiff, [&](quint32 first, quint32 rows) {
            QByteArray strip;
            for (quint32 y = first; y < first + rows; ++y)
                strip.append(reinterpret_cast<const char *>(pixels.constScanLine(int(y))), width * 3);
            return strip;
        }))
        return QByteArray();
    // The bytes are read back from the scratch file; main removes the scratch files once all
    // pictures are made.
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A large picture is read whole for its thumbnail.
    QImageReader::setAllocationLimit(0);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
            "usage: %s <folder> [count = 2000] [kilobytes = 1000] [jpeg | tiff | dng | png | webp | jp2 | "
            "psd]\n",
            argv[0]);
        return 2;
    }
    const QString folder = args.at(1);
    // A count that is not a number becomes 0 and is refused below; the same goes for the
    // kilobytes.
    const int count = args.size() > 2 ? args.at(2).toInt() : 2000;
    // Kilobytes are thousands of bytes: 50000 becomes 50,000,000.
    const qint64 wanted = (args.size() > 3 ? args.at(3).toLongLong() : 1000) * 1000;
    const QString name = args.size() > 4 ? args.at(4) : QStringLiteral("jpeg");
    const Kind *kind = std::find_if(
        std::begin(Kinds), std::end(Kinds), [&](const Kind &k) { return name == QLatin1String(k.name); });
    if (!QDir().mkpath(folder) || count <= 0 || wanted <= 0 || kind == std::end(Kinds)) {
        std::fprintf(stderr, "cannot use %s\n", qPrintable(folder));
        return 1;
    }
    const QString suffix = QLatin1String(kind->suffix);
    // A DNG is written as a plain TIFF first; the DNG tags are added later, with the metadata.
    const bool tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("dng");
    const bool raw = suffix == QLatin1String("dng");
    const bool jpeg = suffix == QLatin1String("jpg");
    // Many files are made at once: the XMP toolkit takes one at a time.
    initializeExiv2();

    // A handful of pictures, each carried by many files with their own
    // metadata; the picture dominates the size, the metadata the work. A
    // picture in the making holds up to some forty times its file's size (a
    // WebP's encoder its pixels several times over): as many are made at
    // once as fit in 4 GB.
    const int variants = std::min(count, 8);
    std::vector<QByteArray> pictures(static_cast<size_t>(variants));
    std::vector<QByteArray> thumbnails(static_cast<size_t>(variants));
    QThreadPool pool;
    // 4 GiB divided by forty times the file size, clamped between 1 and the core count. For 50 MB
    // files this gives 2 at once; for the default 1 MB it gives 107, which is clamped to the core
    // count.
    pool.setMaxThreadCount(
        std::clamp(int((qint64(4) << 30) / (40 * wanted)), 1, std::max(1, QThread::idealThreadCount())));
    // The cores are shared among the pictures made at once. With 16 cores and 8 variants at 1 MB,
    // each encoder gets 2 threads; at 50 MB, with 2 at once, each gets 8.
    const int threads = std::max(1, QThread::idealThreadCount() / std::min(variants, pool.maxThreadCount()));
    for (int v = 0; v < variants; ++v)
        pool.start([&, v] {
            QByteArray &picture = pictures[size_t(v)];
            // An uncompressed file's picture is its pixels, whatever the
            // JPEG's size.
            if (!kind->uncompressed) {
                picture = pictureOfAbout(v, wanted, suffix, threads);
            } else {
                // For an uncompressed kind, a 200 KB picture is scaled to as many pixels as make
                // the wanted size.
                const QImage pixels = pixelsOf(pictureOfAbout(v, 200000), wanted);
                // Each variant has its own scratch path, so tasks running at once do not share a
                // file.
                picture = tiff ? tiffOf(pixels, folder + QStringLiteral("/.picture-%1.tif").arg(v))
                               : bench::pictureFile(pixels, suffix);
            }
            // Only a JPEG gets an Exif thumbnail below, so only a JPEG needs one made.
            if (jpeg)
                thumbnails[size_t(v)] = smallThumbnail(picture);
        });
    pool.waitForDone();
    for (int v = 0; v < variants; ++v) {
        // Every scratch path is removed, even for kinds that never wrote one. Any empty picture
        // ends the run before a file is written.
        QFile::remove(folder + QStringLiteral("/.picture-%1.tif").arg(v));
        if (pictures[size_t(v)].isEmpty()) {
            std::fprintf(stderr, "cannot make the pictures\n");
            return 1;
        }
    }

    // Counted from many tasks at once, so it is atomic.
    std::atomic<int> failures { 0 };
    // The same pool is reused, with its thread count still capped for the pictures' size.
    for (int i = 0; i < count; ++i)
        pool.start([&, i] {
            // Five digits with leading zeros: file 42 of a jpeg corpus is IMG_00042.jpg.
            const QString path
                = folder + QStringLiteral("/IMG_%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(suffix);
            try {
                // With eight variants, files 0, 8, 16 and so on carry the same picture.
                const QByteArray &picture = pictures[size_t(i % variants)];
                // The image is opened over the picture's bytes in memory; writeMetadata writes
                // through the image's own io, which is read back below to give the file's bytes.
                Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
                    reinterpret_cast<const Exiv2::byte *>(picture.constData()), long(picture.size()));
                // Read first, so what the encoder wrote stays, and describe's values are set over
                // it.
                image->readMetadata();
                describe(*image, i);
                // These tags turn the plain TIFF into a DNG; the unique model is the same camera
                // row as Make and Model.
                if (raw) {
                    Exiv2::ExifData &exif = image->exifData();
                    exif["Exif.Image.DNGVersion"] = "1 4 0 0";
                    exif["Exif.Image.DNGBackwardVersion"] = "1 1 0 0";
                    exif["Exif.Image.UniqueCameraModel"] = Cameras[i % 6][1];
                }
                if (jpeg) {
                    const QByteArray &thumb = thumbnails[size_t(i % variants)];
                    Exiv2::ExifThumb(image->exifData())
                        .setJpegThumbnail(
                            reinterpret_cast<const Exiv2::byte *>(thumb.constData()), long(thumb.size()));
                }
                image->writeMetadata();
                Exiv2::BasicIo &io = image->io();
                // Rewound to the start, so the read takes the whole file as written.
                io.seek(0, Exiv2::BasicIo::beg);
                const Exiv2::DataBuf bytes = io.read(long(io.size()));
                QFile file(path);
                // A file that does not open, or a short write, counts as a failure. The other
                // files are still made.
                if (!file.open(QIODevice::WriteOnly)
                    || file.write(reinterpret_cast<const char *>(bytes.pData_), bytes.size_) != bytes.size_)
                    ++failures;
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(path), e.what());
                ++failures;
            }
        });
    pool.waitForDone();
    // The exit code is 1 if any file failed; the files that did get written stay in the folder.
    if (failures) {
        std::fprintf(stderr, "%d files could not be written\n", failures.load());
        return 1;
    }
    std::printf(
        "%d photographs (%s) in %s\n", count, qPrintable(suffix), qPrintable(QDir(folder).absolutePath()));
    return 0;
}
