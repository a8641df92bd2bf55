// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FileProperties.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/formats/jpeg/HeadThumbnail.h"
#include "engine/formats/jpeg/JpegHead.h"
#include "engine/read/OpenedFile.h"
#include "platform/ImageIO.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

TEST(FileProperties, ByteCountTexts)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formattedByteCount(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(formattedByteCount(1023), QStringLiteral("1,023 bytes"));
    EXPECT_EQ(formattedByteCount(1024), QStringLiteral("1.0 kB"));
    EXPECT_EQ(formattedByteCount(1536), QStringLiteral("1.5 kB"));
    EXPECT_EQ(formattedByteCount(5 * 1048576 + 512 * 1024), QStringLiteral("5.5 MB"));
    EXPECT_EQ(formattedByteCount(quint64(5000) * 1073741824), QStringLiteral("4.9 TB"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formattedByteCount(1536), QStringLiteral("1,5 kB")) << "in the user's number format";
    QLocale::setDefault(before);
}

TEST(FileProperties, SizesDatesAndPixelSizesOfRealFiles)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const quint64 bytes = quint64(QFile(photo).size());

    EXPECT_EQ(fileSizeBytes(photo), std::optional<quint64>(bytes));
    EXPECT_EQ(fileSizeString(photo), std::optional<QString>(formattedByteCount(bytes)));
    EXPECT_EQ(imagePixelSize(photo),
        (std::optional<std::pair<QString, QString>>({ QStringLiteral("120"), QStringLiteral("90") })));
    EXPECT_EQ(thumbnail(photo, QSize(60, 20)).size(), QSize(60, 45));
    if (const auto created = fileCreationDate(photo)) {
        EXPECT_LE(qAbs(created->secsTo(QDateTime::currentDateTime())), 60);
    }

    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    EXPECT_FALSE(fileSizeBytes(missing));
    EXPECT_FALSE(fileSizeString(missing));
    EXPECT_FALSE(fileCreationDate(missing));
    EXPECT_FALSE(imagePixelSize(missing));
    EXPECT_TRUE(thumbnail(missing, QSize(160, 160)).isNull());

    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    EXPECT_EQ(fileSizeString(text.fileName()), std::optional<QString>(QStringLiteral("5 bytes")));
    EXPECT_FALSE(imagePixelSize(text.fileName()));
}

// The thumbnail a batch shows of each photo is found in a JPEG's segments
// ahead of its picture by our own walk: for every sample, damaged ones
// included, it is the picture the library's reading of the whole file
// finds, turned by the photo's orientation.
TEST(FileProperties, AJpegsExifThumbnailIsTheOneTheLibraryFinds)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    int found = 0;
    int foundInHead = 0;
    for (const char *folder : { "images", "cameras", "malformed" }) {
        const QDir samples(testsupport::testDataDir() + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &name : samples.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(samples.filePath(name), path));
            const QImage ours = exifThumbnail(path, QSize(100, 100));
            const QImage library = platform::ImageIO::exifThumbnail(path, 100, engine::read::libraryMayRead);
            EXPECT_EQ(ours.size(), library.size()) << qPrintable(name);
            EXPECT_TRUE(
                ours.convertToFormat(QImage::Format_RGB32) == library.convertToFormat(QImage::Format_RGB32))
                << qPrintable(name);
            found += ours.isNull() ? 0 : 1;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const std::vector<Exiv2::byte> head
                = engine::formats::jpeg::jpegHead(file.handle(), std::uint64_t(file.size()));
            foundInHead += !head.empty()
                && std::holds_alternative<engine::formats::jpeg::HeadThumbnail>(
                    engine::formats::jpeg::thumbnailInHead(head));
        }
    }
    EXPECT_GT(found, 20);
    // Most of them without the library.
    EXPECT_GT(foundInHead, found * 3 / 4);
}

// A batch shows each photo it writes by a thumbnail made from the write's own
// opening of it: for every sample that opening gives the picture a reading of
// the file for it gives (its Exif thumbnail, else a JPEG's picture), or none,
// which leaves it to that reading (a raw file's preview, a JPEG 2000, a
// picture that decodes only whole).
TEST(FileProperties, AWritesOpeningGivesThePhotosThumbnail)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    const MetadataOperation operation(engine::check::refusal);
    const QVariantMap artist { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } };
    int fromOpening = 0;
    int opened = 0;
    for (const char *folder : { "images", "cameras" }) {
        const QDir samples(testsupport::testDataDir() + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &name : samples.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(samples.filePath(name), path));
            const QSize side(100, 100);
            const QImage embedded = exifThumbnail(path, side);
            const QImage expected = embedded.isNull() ? thumbnail(path, side) : embedded;
            std::optional<QImage> shown;
            operation.setMetadata(path, artist, false, {}, nullptr,
                [&](const MetadataOperation::OpenedPicture &picture) { shown = picture(100); });
            if (!shown)
                continue;
            ++opened;
            if (shown->isNull()) {
                // A JPEG is never read again for it.
                EXPECT_FALSE(!expected.isNull() && name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
                    << qPrintable(name);
                continue;
            }
            ++fromOpening;
            EXPECT_EQ(shown->size(), expected.size()) << qPrintable(name);
            EXPECT_TRUE(shown->convertToFormat(QImage::Format_RGB32)
                == expected.convertToFormat(QImage::Format_RGB32))
                << qPrintable(name);
        }
    }
    EXPECT_GT(opened, 60);
    EXPECT_GT(fromOpening, opened / 2);
}
