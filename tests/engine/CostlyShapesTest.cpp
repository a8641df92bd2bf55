// SPDX-License-Identifier: GPL-3.0-or-later
// Files of a few megabytes at most that repeat one structure thousands of
// times, or name the same bytes from many places (tests/support/
// CostlyShapes), each of which once held a write or a read for seconds to
// days or took gigabytes. Each is read, written and cleaned as a copy, at
// once: a watchdog on the processor time of each, generous enough for the
// sanitizers, ends the run as a crash does where one is slow again. The
// times and peaks themselves are measured in bench/ (calvorn_bench_shapes).

#include "BridgeTestSupport.h"

#include "engine/FileProperties.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/CostlyShapes.h"
#include "support/Watchdog.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using bridgetest::ConsoleCapture;

namespace {

class CostlyShapesTest : public ::testing::Test
{
protected:
    QString copy(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The work on one file, which must end within seconds of processor
    // time: a write, or the like, takes a few milliseconds.
    template <typename Result> Result promptly(const QString &what, const std::function<Result()> &work)
    {
        m_watchdog.started(0, std::chrono::seconds(20), [what](std::chrono::seconds limit) {
            std::fputs(qPrintable(QStringLiteral("\n%1: still at work after %2 s of processor time\n")
                                      .arg(what)
                                      .arg(limit.count())),
                stderr);
        });
        Result result = work();
        m_watchdog.finished(0);
        return result;
    }

    bool write(const QString &path)
    {
        return promptly<bool>(path + QStringLiteral(": the write"), [&] {
            return m_operation.setMetadata(path,
                { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Grace Hopper") },
                    { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Arlington") } },
                false);
        });
    }

    // Of all but the general Exif, which keeps the maker note to carry.
    bool clean(const QString &path)
    {
        return promptly<bool>(path + QStringLiteral(": the clean"),
            [&] { return m_operation.clearMetadata(path, false, true, true, false, true, true); });
    }

    QImage thumbnailOf(const QString &path)
    {
        return promptly<QImage>(
            path + QStringLiteral(": the thumbnail"), [&] { return thumbnail(path, QSize(160, 160)); });
    }

    // The write a photographer makes of XMP: a lens, new to the packet,
    // and keywords, which the XMP's copy of them follows.
    bool writeXmp(const QString &path)
    {
        return promptly<bool>(path + QStringLiteral(": the write"), [&] {
            return m_operation.setMetadata(path,
                { { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50 mm f/1.8") },
                    { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("coast, winter") } },
                false);
        });
    }

    std::optional<QVariantMap> read(const QString &path)
    {
        return promptly<std::optional<QVariantMap>>(
            path + QStringLiteral(": the read"), [&] { return m_operation.getMetadata(path); });
    }

    QTemporaryDir m_dir;
    const MetadataOperation m_operation { engine::check::refusal };
    testsupport::Watchdog m_watchdog { 1 };
};

} // namespace

// The walks a write makes over a maker note and over where its values
// stand after the write spend one budget in proportion to the file: each
// directory is walked once, and the segments are read once, not once a
// value. A note whose values lie in 100,000 comment segments is written and
// cleaned in time, each with every comment in its place; one whose
// directories chain four deep and point before the note is written or left
// as it was; one whose 1,000 entries all name one preview, which the check
// would compare 1,000 times, is left as it was, with the reason.
TEST_F(CostlyShapesTest, WalksOverAMakerNoteEndInTimeInProportionToTheFile)
{
    const ConsoleCapture console;
    // Each on a copy of its own: the library writes the first comment anew,
    // where the next holds a value of the note.
    const QByteArray inComments = costlyshapes::noteInComments();
    const QString written = copy("note-in-comments.jpg", inComments);
    const QString cleaned = copy("note-in-comments-cleaned.jpg", inComments);
    // Both edit the segments in place, so the comments keep their order and
    // the note's values stay where they are named.
    EXPECT_TRUE(write(written)) << MetadataOperation::lastFailure().toStdString();
    EXPECT_TRUE(clean(cleaned)) << MetadataOperation::lastFailure().toStdString();
    const QByteArray comments = inComments.mid(inComments.indexOf(QByteArray("\xff\xfe", 2)));
    EXPECT_TRUE(bridgetest::fileBytes(written).endsWith(comments));
    EXPECT_TRUE(bridgetest::fileBytes(cleaned).endsWith(comments));

    const QByteArray chain = costlyshapes::olympusChain();
    const QString chainPath = copy("olympus-chain.jpg", chain);
    // Its values before it cannot be carried: left as it was, or written
    // where the check finds every value again.
    if (!write(chainPath)) {
        EXPECT_EQ(bridgetest::fileBytes(chainPath), chain);
    }
    const QByteArray beforeClean = bridgetest::fileBytes(chainPath);
    if (!clean(chainPath)) {
        EXPECT_EQ(bridgetest::fileBytes(chainPath), beforeClean);
    }

    const QByteArray named = costlyshapes::noteNamingOnePreview();
    const QString namedPath = copy("note-naming-one-preview.jpg", named);
    EXPECT_FALSE(write(namedPath));
    EXPECT_EQ(MetadataOperation::lastFailure(),
        QStringLiteral("the camera's own data (its maker note) would not survive the write"));
    EXPECT_EQ(bridgetest::fileBytes(namedPath), named);
}

// Files the library would take seconds to minutes or gigabytes to read are
// not handed to it: IPTC split over 24,000 segments, a WebP of 2,000 Exif
// and XMP chunks, a TIFF whose maker note's 250 entries each name one
// block of a megabyte, or of 60 KB in a file of 64 KB. A read fails with
// the reason, so the photo shows no values; a write and a clean leave the
// file as it was, with the reason.
TEST_F(CostlyShapesTest, FilesTheLibraryWouldReadForMinutesAreLeftUnread)
{
    const ConsoleCapture console;
    const std::tuple<const char *, QByteArray, QString> shapes[] = {
        { "split-iptc.jpg", costlyshapes::splitIptc(),
            QStringLiteral("its IPTC and Photoshop data are split over 24000 parts, more than a photo has, "
                           "which would take too long to read") },
        { "webp-chunks.webp", costlyshapes::manyWebpChunks(),
            QStringLiteral("it holds 2000 copies of its Exif and XMP where a WebP holds one of each, which "
                           "would take too "
                           "long to read") },
        { "canon-note-one-block.tif", costlyshapes::canonNoteNamingOneBlock(),
            QStringLiteral("its Exif names the same data over and over, 250.0 MB in all in a file of 1.0 MB, "
                           "which would take too long and too much memory to read") },
        // Within what a camera names, but more than the walks over a file
        // of its size may read: refused before the library copies it all.
        { "canon-note-small-block.tif", costlyshapes::canonNoteNamingOneBlock(60 * 1024),
            QStringLiteral("its Exif names the same data over and over, 14.7 MB in all in a file of 0.1 MB, "
                           "which would take too long and too much memory to read") },
    };
    for (const auto &[name, bytes, reason] : shapes) {
        SCOPED_TRACE(name);
        const QString path = copy(name, bytes);
        const QString failure = QStringLiteral("the file is left unread: ") + reason;
        EXPECT_FALSE(read(path).has_value());
        EXPECT_EQ(MetadataOperation::lastFailure(), failure);
        EXPECT_FALSE(write(path));
        EXPECT_EQ(MetadataOperation::lastFailure(), failure);
        EXPECT_FALSE(clean(path));
        EXPECT_EQ(MetadataOperation::lastFailure(), failure);
        EXPECT_EQ(bridgetest::fileBytes(path), bytes);
    }
}

// A chain of directories 50,000 deep, each naming the next, is read by the
// check of the written file no further than its budget allows, and the
// file is left as it was, with the reason.
TEST_F(CostlyShapesTest, AChainOfDirectoriesThousandsDeepIsLeftAsItWasInTime)
{
    const ConsoleCapture console;
    const QByteArray deep = costlyshapes::deepDirectories();
    const QString path = copy("deep-directories.tif", deep);
    const QString reason = QStringLiteral(
        "its Exif is laid out in more than a file of its size holds, so it cannot be read whole");
    EXPECT_FALSE(write(path));
    EXPECT_EQ(MetadataOperation::lastFailure(), reason);
    EXPECT_FALSE(clean(path));
    EXPECT_EQ(MetadataOperation::lastFailure(), reason);
    EXPECT_EQ(bridgetest::fileBytes(path), deep);
}

// A TIFF whose 20,000 sub-images are all one directory of 4,000 entries,
// which held a read for minutes, is read in time: each walk reads that
// directory once. The library leaves its sub-images out of what it writes;
// a write and a clean keep them where they stand, offsets and directory
// byte for byte.
TEST_F(CostlyShapesTest, SubImagesNamingOneDirectoryOverAndOverAreReadOnce)
{
    const ConsoleCapture console;
    const QByteArray tiff = costlyshapes::subImagesNamingOneDirectory();
    const QString path = copy("sub-images-one-directory.tif", tiff);
    EXPECT_TRUE(read(path).has_value());
    EXPECT_TRUE(write(path)) << qPrintable(MetadataOperation::lastFailure());
    EXPECT_TRUE(clean(path)) << qPrintable(MetadataOperation::lastFailure());
    const QByteArray subImages = tiff.mid(tiff.indexOf(QByteArray("\x4a\x01\x04\x00", 4)) + 8, 4);
    const qsizetype array = qFromLittleEndian<quint32>(subImages.constData());
    EXPECT_EQ(bridgetest::fileBytes(path).mid(array, tiff.size() - array), tiff.mid(array));
    EXPECT_EQ(
        read(path)->value(QStringLiteral("Exif.Image.Artist")), QVariant(QStringLiteral("Grace Hopper")));
}

// A layered TIFF as image editors save it keeps its layers in one value of
// its first directory: read, it shows as its size, and its bytes are never
// turned into text; written and cleaned, its layers stay byte for byte.
TEST_F(CostlyShapesTest, ALayeredTiffsLayersAreShownAsTheirSizeAndCarriedAsTheirBytes)
{
    const QByteArray tiff = costlyshapes::layeredTiff(4);
    const QByteArray layers = tiff.right(4 << 20);
    ASSERT_TRUE(layers.startsWith("Adobe Photoshop Document Data Block"));
    const QString path = copy("layered.tif", tiff);
    const std::optional<QVariantMap> values = read(path);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("Exif.Image.0x935c")).toString(),
        QStringLiteral("(4194304 bytes of binary data)"))
        << qPrintable(values->keys().join(QLatin1Char(' ')));
    EXPECT_TRUE(write(path));
    EXPECT_TRUE(clean(path));
    const QByteArray written = bridgetest::fileBytes(path);
    EXPECT_TRUE(written.contains(layers));
    EXPECT_EQ(
        read(path)->value(QStringLiteral("Exif.Image.Artist")).toString(), QStringLiteral("Grace Hopper"));
}

// Qt's decoder has each comment segment kept in a list walked to its end
// for the next, so a photo of 100,000 comments, before its picture or
// after it, held the grid or a batch for half a minute on its thumbnail.
// Such a photo shows none, in time; one of a few comments shows its own.
TEST_F(CostlyShapesTest, AThumbnailOfAPhotoOfThousandsOfCommentsEndsInTime)
{
    QImage drawn(64, 48, QImage::Format_RGB32);
    drawn.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && drawn.save(&buffer, "JPEG"));
    const QByteArray comment = QByteArray::fromHex("fffe0004") + "ab";
    const QByteArray comments = comment.repeated(100000);
    const QByteArray before = jpeg.left(2) + comments + jpeg.mid(2);
    const QByteArray after = jpeg.chopped(2) + comments + jpeg.right(2);
    EXPECT_TRUE(thumbnailOf(copy("comments-before.jpg", before)).isNull());
    EXPECT_TRUE(thumbnailOf(copy("comments-after.jpg", after)).isNull());
    const QImage few
        = thumbnailOf(copy("few-comments.jpg", jpeg.left(2) + comment.repeated(10) + jpeg.mid(2)));
    EXPECT_EQ(few.size(), QSize(64, 48));
}

// XMP packets the library's toolkit would read in time growing as the
// square of their properties of one namespace or of their descriptions
// (20,000 properties, 10,000 descriptions: seconds, at each of a write's
// several readings), and one it reads in many times its size, a bag of
// 200,000 keywords, in a PNG's iTXt, a TIFF's entry 700, a WebP's XMP chunk and,
// as much as its one segment holds, a JPEG's APP1. Each is read, written
// and cleaned in time: the toolkit is not given a packet it would take
// longer over than its size allows, or keep in more memory, and the
// program's own reading gives its values; the write edits the packet in its own text, so that the
// lens is added and the keywords' copy replaced, every other property
// kept.
TEST_F(CostlyShapesTest, XmpOfManyPropertiesDescriptionsOrItemsIsReadWrittenAndCleanedInTime)
{
    const ConsoleCapture console;
    using costlyshapes::XmpContainer;
    struct Shape
    {
        const char *name;
        std::function<QByteArray(int)> packet;
        int count;
        int countInAJpeg;
        // A value the read shows, and one the written file holds.
        QString shown;
        QByteArray kept;
    };
    const Shape shapes[] = {
        { "properties", costlyshapes::xmpOfManyProperties, 20000, 1500, QStringLiteral("Xmp.album.Tag1499"),
            "<album:Tag1499>v</album:Tag1499>" },
        { "descriptions", costlyshapes::xmpOfManyDescriptions, 10000, 600, QStringLiteral("Xmp.album.Tag599"),
            "album:Tag599=\"v\"" },
        { "bag", costlyshapes::xmpOfABag, 200000, 1800, QString(), "<dc:subject>" },
    };
    for (const Shape &shape : shapes) {
        for (const XmpContainer container :
            { XmpContainer::Jpeg, XmpContainer::Png, XmpContainer::Tiff, XmpContainer::Webp }) {
            const int count = container == XmpContainer::Jpeg ? shape.countInAJpeg : shape.count;
            const QByteArray photo = costlyshapes::photoWithXmp(container, shape.packet(count));
            const QString name = QStringLiteral("%1.%2").arg(
                QLatin1String(shape.name), QLatin1String(costlyshapes::extensionOf(container)));
            SCOPED_TRACE(name.toStdString());
            const QString path = copy(qPrintable(name), photo);
            const std::optional<QVariantMap> values = read(path);
            ASSERT_TRUE(values.has_value()) << qPrintable(MetadataOperation::lastFailure());
            if (!shape.shown.isEmpty()) {
                EXPECT_EQ(values->value(shape.shown).toString(), QStringLiteral("v"));
            }
            ASSERT_TRUE(writeXmp(path)) << qPrintable(MetadataOperation::lastFailure());
            const QByteArray written = bridgetest::fileBytes(path);
            EXPECT_TRUE(written.contains(shape.kept));
            EXPECT_TRUE(written.contains("<aux:Lens>50 mm f/1.8</aux:Lens>"));
            // The keywords' copy follows them where the format holds IPTC.
            if (shape.shown.isEmpty() && container != XmpContainer::Webp) {
                EXPECT_TRUE(written.contains("<rdf:li>coast</rdf:li>"));
                EXPECT_FALSE(written.contains("<rdf:li>keyword 1</rdf:li>"));
            }
            EXPECT_TRUE(clean(path)) << qPrintable(MetadataOperation::lastFailure());
            EXPECT_FALSE(bridgetest::fileBytes(path).contains(shape.kept));
        }
    }

    // One whose text cannot be edited soundly (it gives the lens twice)
    // would be made anew by the toolkit, which would take minutes over it:
    // the photo is left as it was, with the reason.
    const QByteArray twice = "<aux:Lens xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\">35 mm</aux:Lens>\n";
    QByteArray packet = costlyshapes::xmpOfManyProperties(20000);
    packet.insert(packet.indexOf("   <album:Tag0>"), twice + twice);
    const QByteArray photo = costlyshapes::photoWithXmp(XmpContainer::Png, packet);
    const QString path = copy("lens-twice.png", photo);
    EXPECT_FALSE(writeXmp(path));
    EXPECT_EQ(MetadataOperation::lastFailure(),
        QStringLiteral("its XMP cannot be edited where it stands, and writing it anew would take too long"));
    EXPECT_EQ(bridgetest::fileBytes(path), photo);

    // Thousands of properties of the Exif namespace, which a clean of the
    // Exif takes as copies of it: in one pass over the values, not one
    // removal at a time, each of which moved every later value.
    QByteArray exifCopies = costlyshapes::xmpOfManyProperties(10000);
    exifCopies.replace("http://ns.example.com/albums/1.0/", "http://ns.adobe.com/exif/1.0/");
    const QString cleaned
        = copy("exif-copies.tif", costlyshapes::photoWithXmp(XmpContainer::Tiff, exifCopies));
    EXPECT_TRUE(promptly<bool>(cleaned + QStringLiteral(": the clean"), [&] {
        return m_operation.clearMetadata(cleaned, true, false, false, false, false, false);
    })) << qPrintable(MetadataOperation::lastFailure());
    EXPECT_FALSE(bridgetest::fileBytes(cleaned).contains("<album:Tag9999>"));
}

// A photo's IPTC of 50,000 keywords (the benchmark times 200,000 and
// 400,000), in each format that keeps IPTC, is read with every keyword,
// written, with its keywords kept and the city added, and cleaned of its
// IPTC, each in time. The library writes a PNG's IPTC as a compressed text
// it reads back only up to a size far below that, so such a PNG is left as
// it was, with the reason.
TEST_F(CostlyShapesTest, FiftyThousandKeywordsAreReadWrittenAndCleaned)
{
    const ConsoleCapture console;
    constexpr int count = 50000;
    const QString keywordsKey = QStringLiteral("Iptc.Application2.Keywords");
    const std::pair<const char *, costlyshapes::KeywordsIn> formats[] = {
        { "keywords.jpg", costlyshapes::KeywordsIn::Jpeg },
        { "keywords.tif", costlyshapes::KeywordsIn::Tiff },
        { "keywords.png", costlyshapes::KeywordsIn::Png },
    };
    for (const auto &[name, format] : formats) {
        SCOPED_TRACE(name);
        const QByteArray bytes = costlyshapes::manyKeywords(format, count);
        const QString path = copy(name, bytes);
        const std::optional<QVariantMap> values = read(path);
        ASSERT_TRUE(values.has_value()) << qPrintable(MetadataOperation::lastFailure());
        const QString keywords = values->value(keywordsKey).toString();
        EXPECT_TRUE(keywords.startsWith(QStringLiteral("kw000001, kw000002, ")))
            << qPrintable(keywords.left(40));
        EXPECT_TRUE(keywords.endsWith(QStringLiteral(", kw050000"))) << qPrintable(keywords.right(40));
        if (format == costlyshapes::KeywordsIn::Png) {
            EXPECT_FALSE(write(path));
            EXPECT_FALSE(MetadataOperation::lastFailure().isEmpty());
            EXPECT_EQ(bridgetest::fileBytes(path), bytes);
        } else {
            ASSERT_TRUE(write(path)) << qPrintable(MetadataOperation::lastFailure());
            const std::optional<QVariantMap> written = read(path);
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(written->value(keywordsKey).toString(), keywords);
            EXPECT_EQ(written->value(QStringLiteral("Iptc.Application2.City")).toString(),
                QStringLiteral("Arlington"));
        }
        ASSERT_TRUE(clean(path)) << qPrintable(MetadataOperation::lastFailure());
        EXPECT_FALSE(read(path)->contains(keywordsKey));
    }
}

// One piece repeated tens of thousands of times in a few megabytes: 80,000
// comment segments in a JPEG, 80,000 comment texts in a PNG, 100,000
// keywords in a Photoshop file's IPTC, 100,000 Photoshop resources in a
// JPEG and in a Photoshop file. Each change the write makes to a piece
// finds its place among the others in time that does not grow with them, so
// a write of the comment and a strip (which take every comment), a write
// beside the keywords and a clean of them, and a clean of the XMP (which
// takes the resources that repeat it) end in time, each having done its
// work.
TEST_F(CostlyShapesTest, PiecesRepeatedTensOfThousandsOfTimesAreWrittenAndCleanedInTime)
{
    const ConsoleCapture console;
    const QString userComment = QStringLiteral("Exif.Photo.UserComment");
    const auto writeComment = [&](const QString &path) {
        return promptly<bool>(path + QStringLiteral(": the write of the comment"), [&] {
            return m_operation.setMetadata(path, { { userComment, QStringLiteral("Low tide") } }, false);
        });
    };
    const auto strip = [&](const QString &path) {
        return promptly<bool>(path + QStringLiteral(": the strip"),
            [&] { return m_operation.clearMetadata(path, true, true, true, true, true, true); });
    };
    const std::pair<const char *, QByteArray> commented[] = {
        { "comments.jpg", costlyshapes::manyComments(80000) },
        { "comment-texts.png", costlyshapes::manyPngTexts(80000) },
    };
    for (const auto &[name, bytes] : commented) {
        SCOPED_TRACE(name);
        const QString path = copy(name, bytes);
        ASSERT_TRUE(writeComment(path)) << qPrintable(MetadataOperation::lastFailure());
        const QByteArray written = bridgetest::fileBytes(path);
        EXPECT_TRUE(written.contains("Low tide"));
        EXPECT_FALSE(written.contains("00079999"));
        const QString stripped = copy((QByteArray("stripped-") + name).constData(), bytes);
        ASSERT_TRUE(strip(stripped)) << qPrintable(MetadataOperation::lastFailure());
        EXPECT_FALSE(bridgetest::fileBytes(stripped).contains("00040000"));
    }

    const QByteArray keywords = costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Psd, 100000);
    const QString psd = copy("keywords.psd", keywords);
    ASSERT_TRUE(write(psd)) << qPrintable(MetadataOperation::lastFailure());
    EXPECT_TRUE(bridgetest::fileBytes(psd).contains("kw100000"));
    ASSERT_TRUE(clean(psd)) << qPrintable(MetadataOperation::lastFailure());
    EXPECT_FALSE(bridgetest::fileBytes(psd).contains("kw050000"));

    const std::pair<const char *, costlyshapes::ResourcesIn> resources[] = {
        { "resources.jpg", costlyshapes::ResourcesIn::Jpeg },
        { "resources.psd", costlyshapes::ResourcesIn::Psd },
    };
    for (const auto &[name, format] : resources) {
        SCOPED_TRACE(name);
        const QString path = copy(name, costlyshapes::manyResources(format, 100000));
        ASSERT_TRUE(write(path)) << qPrintable(MetadataOperation::lastFailure());
        EXPECT_TRUE(bridgetest::fileBytes(path).contains("http://e.org/099999"));
        ASSERT_TRUE(clean(path)) << qPrintable(MetadataOperation::lastFailure());
        EXPECT_FALSE(bridgetest::fileBytes(path).contains("http://e.org/"));
    }
}
