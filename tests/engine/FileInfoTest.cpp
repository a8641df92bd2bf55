// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FileInfo.h"

#include "engine/FileProperties.h"
#include "engine/Metadata.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lets every details job finish and hand its result to this (GUI) thread.
void arriveAll()
{
    // waitForDetails only lets the jobs finish; their results reach a record when this thread
    // processes its events. Processing before waiting could miss results still running.
    FileInfo::waitForDetails();
    QCoreApplication::processEvents();
}

QUrl urlOf(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(FileInfo, BlankRecordStandsForNoFile)
{
    // A default record has no URL, but its metadata is a blank object rather than null.
    const FileInfo record;
    EXPECT_FALSE(record.url.has_value());
    EXPECT_TRUE(record.path().isEmpty());
    EXPECT_TRUE(record.fileName.isEmpty());
    ASSERT_NE(record.metadata, nullptr);
    EXPECT_FALSE(record.metadata->hasValue(MetadataField::artist));
    EXPECT_FALSE(record.metadata->isEdited());
    EXPECT_FALSE(record.isMark || record.isLock || record.isVideo || record.isPhotoLibrary);
    EXPECT_EQ(record.section, 0);
    EXPECT_FALSE(record.sizeBytes || record.size || record.width || record.height || record.creationDate);
}

TEST(FileInfo, MeasuresItsSizeAtOnceAndAssignsDetailsOnTheGuiThread)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    const QString path = testsupport::copyTestFile(QStringLiteral("images/FurnaceCreekInn.jpg"), dir);
    // create measures the file's byte size before returning; metadata, dates and pixel size follow
    // from a background job.
    const auto record = FileInfo::create(urlOf(path));

    EXPECT_EQ(record->fileName, QStringLiteral("FurnaceCreekInn.jpg"));
    EXPECT_EQ(record->url, urlOf(path));
    EXPECT_EQ(record->sizeBytes, std::optional<quint64>(38821));
    // The readable size is the system locale's traditional data size with one decimal.
    EXPECT_EQ(record->size,
        std::optional<QString>(QLocale().formattedDataSize(38821, 1, QLocale::DataSizeTraditionalFormat)));
    // The pixel size comes with the details, from the same opening.
    EXPECT_FALSE(record->width || record->height);
    EXPECT_EQ(record->Name, QStringLiteral("FurnaceCreekInn.jpg"));
    // FileType is the suffix as spelled in the file name, case kept.
    EXPECT_EQ(record->FileType, QStringLiteral("jpg"));
    EXPECT_EQ(record->FolderName, QDir(dir.path()).dirName());
    EXPECT_TRUE(record->LibraryName.isEmpty());

    // The job has finished, but nothing lands until the GUI thread takes it.
    FileInfo::waitForDetails();
    // Until the result is delivered, a created record's metadata is null, unlike a default
    // record's blank one.
    EXPECT_EQ(record->metadata, nullptr);
    EXPECT_FALSE(record->creationDate.has_value());
    EXPECT_FALSE(record->width.has_value());
    QCoreApplication::processEvents();
    ASSERT_NE(record->metadata, nullptr);
    const auto pixels = imagePixelSize(path);
    ASSERT_TRUE(pixels.has_value());
    // Width and height are expected to match what imagePixelSize reads from the file on its own.
    EXPECT_EQ(record->width, pixels->first);
    EXPECT_EQ(record->height, pixels->second);
    EXPECT_EQ(record->metadata->make(), std::optional<QString>(QStringLiteral("Canon")));
    EXPECT_TRUE(record->metadata->gpsLatitude().has_value());
    EXPECT_EQ(record->creationDate, fileCreationDate(path));
}

TEST(FileInfo, UnreadableFilesStillGetARecord)
{
    QTemporaryDir dir;
    // A missing file still yields a record, with no size fields set.
    const auto missing = FileInfo::create(urlOf(dir.filePath(QStringLiteral("gone.jpg"))));
    EXPECT_FALSE(missing->sizeBytes || missing->size || missing->width || missing->height);

    QFile text(dir.filePath(QStringLiteral("README")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const auto plain = FileInfo::create(urlOf(text.fileName()));
    EXPECT_EQ(plain->sizeBytes, std::optional<quint64>(13));
    // Small sizes read as a plain count of bytes.
    EXPECT_EQ(plain->size, std::optional<QString>(QStringLiteral("13 bytes")));
    EXPECT_FALSE(plain->width || plain->height);
    // A name without a suffix gives an empty FileType.
    EXPECT_TRUE(plain->FileType.isEmpty());

    arriveAll();
    // The details job still ran: a blank metadata record.
    ASSERT_NE(missing->metadata, nullptr);
    ASSERT_NE(plain->metadata, nullptr);
    EXPECT_FALSE(plain->metadata->hasValue(MetadataField::make));
    EXPECT_FALSE(missing->creationDate.has_value());
}

TEST(FileInfo, LibraryPhotoIsNamedAsTheLibraryNamesIt)
{
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("Family.photoslibrary"));
    const QString file = library + QStringLiteral("/originals/A/IMG_0001.JPG");
    QDir().mkpath(QFileInfo(file).path());
    QImage(8, 6, QImage::Format_RGB32).save(file, "JPEG");
    // The last field of the item is the name the library shows, which becomes fileName below.
    PhotosLibraryItem item
        = PhotosLibraryItem::fromNewLayout({ QStringLiteral("IMG_0001.JPG"), QStringLiteral("A"), {}, {}, {},
                                               {}, QStringLiteral("Beach day.jpg") },
            QUrl::fromLocalFile(library));

    const auto record = FileInfo::create(item, urlOf(file));
    EXPECT_TRUE(record->isPhotoLibrary);
    // fileName is the library's name for the photo, while Name is the file's name on disk.
    EXPECT_EQ(record->fileName, QStringLiteral("Beach day.jpg"));
    EXPECT_EQ(record->Name, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(record->FileType, QStringLiteral("JPG"));
    // FolderName is the file's parent folder inside the library, and LibraryName the library
    // bundle's folder name.
    EXPECT_EQ(record->FolderName, QStringLiteral("A"));
    EXPECT_EQ(record->LibraryName, QStringLiteral("Family.photoslibrary"));
    ASSERT_NE(record->photosLibraryItem, nullptr);
    EXPECT_EQ(*record->photosLibraryItem, item);
    // A copy: changing the caller's item later changes nothing here.
    item.filename = QStringLiteral("changed");
    EXPECT_EQ(record->photosLibraryItem->filename, QStringLiteral("Beach day.jpg"));
    arriveAll();
    EXPECT_NE(record->metadata, nullptr);
    // The 8 × 6 image written above gives a width of "8" once details arrive.
    EXPECT_EQ(record->width, std::optional<QString>(QStringLiteral("8")));
}

TEST(FileInfo, RecordRemovedFromEveryListStillFinishesItsJob)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    const QString path = testsupport::copyTestFile(QStringLiteral("images/Reagan.jpg"), dir);
    // Watches the record without keeping it alive, so the test can see when the last strong
    // reference goes.
    std::weak_ptr<FileInfo> watcher;
    {
        const auto record = FileInfo::create(urlOf(path));
        watcher = record;
    }
    // The record left scope, yet the pending job still holds it.
    EXPECT_FALSE(watcher.expired()) << "the job keeps it alive";
    arriveAll();
    // Once its result is delivered, the job drops the last reference.
    EXPECT_TRUE(watcher.expired());
}

TEST(FileInfo, AFolderOfTestImagesBecomesRecords)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    std::vector<std::shared_ptr<FileInfo>> records;
    // Each test data file is copied into a folder of the same name, so records carry real paths
    // and suffixes.
    for (const QString &folder :
        { QStringLiteral("images"), QStringLiteral("cameras"), QStringLiteral("malformed") }) {
        const QStringList names
            = QDir(testsupport::testDataDir() + QLatin1Char('/') + folder).entryList(QDir::Files);
        QDir(dir.path()).mkdir(folder);
        for (const QString &name : names)
            records.push_back(FileInfo::create(urlOf(testsupport::copyTestFile(
                folder + QLatin1Char('/') + name, dir, folder + QLatin1Char('/') + name))));
    }
    // Photos cut short: in their Exif, before their frame header, in their
    // picture.
    QDir(dir.path()).mkdir(QStringLiteral("cut"));
    for (const QString &name : { QStringLiteral("FurnaceCreekInn.jpg"), QStringLiteral("Reagan.jpg") }) {
        QFile whole(testsupport::testDataDir() + QStringLiteral("/images/") + name);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // The JPEG start-of-scan marker, where the compressed picture begins; the cuts are placed
        // relative to it.
        const qsizetype picture = bytes.indexOf("\xff\xda");
        ASSERT_GT(picture, 0);
        // Three lengths: 100 bytes, 200 bytes before the scan, and 100 bytes into the picture.
        for (const qsizetype end : { qsizetype(100), picture - 200, picture + 100 }) {
            const QString path = dir.filePath(QStringLiteral("cut/%1-%2").arg(end).arg(name));
            QFile cut(path);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            cut.write(bytes.left(end));
            cut.close();
            records.push_back(FileInfo::create(urlOf(path)));
        }
    }
    arriveAll();

    int withPixels = 0, withMake = 0;
    for (const auto &r : records) {
        EXPECT_TRUE(r->sizeBytes.has_value()) << qPrintable(r->fileName);
        // A record lacking a byte size is compared with the formatting of zero, but the line above
        // already flags it.
        EXPECT_EQ(r->size, formattedByteCount(r->sizeBytes.value_or(0)));
        ASSERT_NE(r->metadata, nullptr) << qPrintable(r->fileName);
        EXPECT_EQ(r->creationDate, fileCreationDate(r->path()));
        // Measured in the opening that read the metadata, the pixel size is
        // the one a reading of the file for its size alone finds.
        const auto pixels = imagePixelSize(r->path());
        // Where the file gives no pixel size, the record must give none either.
        EXPECT_EQ(r->width, pixels ? std::optional(pixels->first) : std::nullopt) << qPrintable(r->path());
        EXPECT_EQ(r->height, pixels ? std::optional(pixels->second) : std::nullopt) << qPrintable(r->path());
        withPixels += r->width.has_value() && r->height.has_value();
        withMake += r->metadata->make().has_value();
    }
    // Every real picture has a size; only the bare metadata files may not.
    EXPECT_GE(withPixels, 50);
    EXPECT_GE(withMake, 30);
}
