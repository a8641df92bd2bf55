// SPDX-License-Identifier: GPL-3.0-or-later
// The processor time and peak memory of a read, a write and a clean of each
// of the costly shapes the tests make (tests/support/CostlyShapes): files
// that repeat one structure thousands of times or name the same bytes from
// many places. Each operation runs in a process of its own, on a fresh copy,
// so that its peak is its own.
//
//   calvorn_bench_shapes                     every shape, read, written, cleaned, thumbnail
//                                            (and, where it repeats comments, the comment
//                                            written and everything stripped)
//   calvorn_bench_shapes --only <text>       the shapes whose names hold the text
//   calvorn_bench_shapes <file> <operation>  one operation on that file, in place
//                                            (read, write, comment, clean, strip, thumbnail)
//   calvorn_bench_shapes --make <folder>     the shapes, to try by hand
//
// Run it on one processor: taskset -c 0 calvorn_bench_shapes

#include "BenchSupport.h"
#include "engine/FileProperties.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/CostlyShapes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using costlyshapes::photoWithXmp;
using costlyshapes::XmpContainer;

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One operation in this process: prints its processor time, its peak and
// whether it was done (or why not).
int runOne(const QString &path, const QString &operation)
{
    bench::silenceConsole();
    const MetadataOperation bridge(engine::check::refusal);
    const double start = processorSeconds();
    bool done = false;
    if (operation == QLatin1String("read")) {
        done = bridge.getMetadata(path).has_value();
    } else if (operation == QLatin1String("write")) {
        // The artist, a city and keywords, which XMP holds copies of, and
        // a value of the XMP's own.
        done = bridge.setMetadata(path,
            { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Grace Hopper") },
                { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Arlington") },
                { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("coast, winter") },
                { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50 mm f/1.8") } },
            false);
    } else if (operation == QLatin1String("comment")) {
        // The user comment, which the file's own comment follows.
        done = bridge.setMetadata(
            path, { { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Low tide") } }, false);
    } else if (operation == QLatin1String("clean")) {
        // Everything but the general Exif, which keeps the maker note to
        // carry, and the comments, which hold a note's values: the
        // shapes' orientation, IPTC or XMP.
        done = bridge.clearMetadata(path, false, true, true, false, true, true);
    } else if (operation == QLatin1String("strip")) {
        done = bridge.clearMetadata(path, true, true, true, true, true, true);
    } else if (operation == QLatin1String("thumbnail")) {
        // What the grid shows: a preview the library finds, where it may
        // read the file.
        done = !thumbnail(path, QSize(160, 160)).isNull();
    } else {
        std::fprintf(stderr, "unknown operation %s\n", qPrintable(operation));
        return 2;
    }
    const double seconds = processorSeconds() - start;
    std::printf("%8.3f s %8lld MB  %s\n", seconds, bench::statusKilobytes("VmHWM") / 1024,
        done ? "done" : qPrintable(QStringLiteral("left: ") + MetadataOperation::lastFailure()));
    return 0;
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct Shape
{
    const char *name;
    std::function<QByteArray()> make;
    // Whether it repeats the file's comment, which only a write of the
    // comment and a strip take.
    bool comments = false;
};

const Shape shapes[] = {
    { "olympus-chain.jpg", costlyshapes::olympusChain },
    { "note-in-comments.jpg", costlyshapes::noteInComments },
    { "note-naming-one-preview.jpg", costlyshapes::noteNamingOnePreview },
    { "canon-note-one-block.tif", [] { return costlyshapes::canonNoteNamingOneBlock(); } },
    { "canon-note-small-block.tif", [] { return costlyshapes::canonNoteNamingOneBlock(60 * 1024); } },
    { "sub-images-one-directory.tif", costlyshapes::subImagesNamingOneDirectory },
    { "layered.tif", [] { return costlyshapes::layeredTiff(); } },
    { "split-iptc.jpg", costlyshapes::splitIptc },
    { "png-text-claiming-2gb.png", costlyshapes::pngTextClaimingGigabytes },
    { "webp-chunks.webp", costlyshapes::manyWebpChunks },
    // XMP of many properties of one namespace, of many descriptions, of a
    // bag of many keywords, in each container that holds XMP (a JPEG as
    // much as its one segment holds).
    { "xmp-properties.png",
        [] { return photoWithXmp(XmpContainer::Png, costlyshapes::xmpOfManyProperties(100000)); } },
    { "xmp-properties.tif",
        [] { return photoWithXmp(XmpContainer::Tiff, costlyshapes::xmpOfManyProperties(100000)); } },
    { "xmp-properties.webp",
        [] { return photoWithXmp(XmpContainer::Webp, costlyshapes::xmpOfManyProperties(100000)); } },
    { "xmp-properties.jpg",
        [] { return photoWithXmp(XmpContainer::Jpeg, costlyshapes::xmpOfManyProperties(1500)); } },
    { "xmp-descriptions.png",
        [] { return photoWithXmp(XmpContainer::Png, costlyshapes::xmpOfManyDescriptions(40000)); } },
    { "xmp-descriptions.tif",
        [] { return photoWithXmp(XmpContainer::Tiff, costlyshapes::xmpOfManyDescriptions(40000)); } },
    { "xmp-descriptions.webp",
        [] { return photoWithXmp(XmpContainer::Webp, costlyshapes::xmpOfManyDescriptions(40000)); } },
    { "xmp-descriptions.jpg",
        [] { return photoWithXmp(XmpContainer::Jpeg, costlyshapes::xmpOfManyDescriptions(600)); } },
    { "xmp-bag.png", [] { return photoWithXmp(XmpContainer::Png, costlyshapes::xmpOfABag(400000)); } },
    { "xmp-bag.tif", [] { return photoWithXmp(XmpContainer::Tiff, costlyshapes::xmpOfABag(400000)); } },
    { "xmp-bag.webp", [] { return photoWithXmp(XmpContainer::Webp, costlyshapes::xmpOfABag(400000)); } },
    { "xmp-bag.jpg", [] { return photoWithXmp(XmpContainer::Jpeg, costlyshapes::xmpOfABag(1800)); } },
    { "xmp-bag.psd", [] { return photoWithXmp(XmpContainer::Psd, costlyshapes::xmpOfABag(400000)); } },
    { "comments.jpg", [] { return costlyshapes::manyComments(); }, true },
    { "comment-texts.png", [] { return costlyshapes::manyPngTexts(); }, true },
    { "resources.jpg", [] { return costlyshapes::manyResources(costlyshapes::ResourcesIn::Jpeg); } },
    { "resources.psd", [] { return costlyshapes::manyResources(costlyshapes::ResourcesIn::Psd); } },
    { "keywords.jpg", [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Jpeg); } },
    { "keywords.tif", [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Tiff); } },
    { "keywords.png", [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Png); } },
    { "keywords.psd", [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Psd); } },
    { "keywords-twice.jpg",
        [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Jpeg, 400000); } },
    { "keywords-twice.tif",
        [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Tiff, 400000); } },
    { "keywords-twice.png",
        [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Png, 400000); } },
    { "keywords-twice.psd",
        [] { return costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Psd, 400000); } },
};

} // namespace

int main(int argc, char **argv)
{
    bench::prepareProcess();
    QCoreApplication app(argc, argv);
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--make")) {
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        for (const Shape &shape : shapes) {
            if (!save(folder.filePath(QLatin1String(shape.name)), shape.make()))
                return 1;
        }
        return 0;
    }
    const bool only = argc == 3 && QLatin1String(argv[1]) == QLatin1String("--only");
    if (argc == 3 && !only)
        return runOne(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    std::printf("%-26s %-9s %10s %11s\n", "shape", "", "processor", "peak");
    for (const auto &[name, make, comments] : shapes) {
        if (only && !QLatin1String(name).contains(QLatin1String(argv[2])))
            continue;
        const QByteArray bytes = make();
        std::vector<const char *> operations { "read", "write", "clean", "thumbnail" };
        if (comments)
            operations.insert(operations.end(), { "comment", "strip" });
        for (const char *operation : operations) {
            const QString path = dir.filePath(QLatin1String(name));
            if (!save(path, bytes))
                return 1;
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            one.start(QCoreApplication::applicationFilePath(), { path, QLatin1String(operation) });
            one.waitForFinished(-1);
            std::printf("%-26s %-9s %s", name, operation, one.readAllStandardOutput().constData());
            std::fflush(stdout);
        }
        std::printf("%-26s (%lld KB)\n", "", qint64(bytes.size()) / 1024);
    }
    return 0;
}
