// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's Exif edited where it stands, in a TIFF-based file of either
// byte order and in a JPEG's Exif segment: written twelve times with values
// that grow, a file holds at most one copy of them beyond what the first
// write left, the camera's maker note reads as it did to exiftool, and a
// clean of every group gives back what the writes took. Bytes another page
// names stay where a value that shared them is replaced or cleaned.

#include "BridgeTestSupport.h"
#include "support/CameraSamples.h"
#include "support/SecondReader.h"
#include "support/TestEnvironment.h"
#include "support/TiffPages.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/edits/Splices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

#include <tiffio.h>

using bridgetest::ConsoleCapture;
using secondreader::Reading;

namespace {

class ExifInPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(secondreader::hasExiftool()) << "exiftool is installed by scripts/install-deps";
    }

    QString copy(const QString &relativePath, const QString &newName = QString())
    {
        return testsupport::copyTestFile(relativePath, m_dir, newName);
    }

    bool write(const QString &path, const QVariantMap &values)
    {
        ConsoleCapture console;
        const bool done = m_bridge.setMetadata(path, values, false);
        EXPECT_TRUE(done) << qPrintable(path + QStringLiteral(": ") + console.errors().join(u'\n'));
        return done;
    }

    bool cleanOfEveryGroup(const QString &path)
    {
        ConsoleCapture console;
        const bool done = m_bridge.clearMetadata(path, true, true, true, true, true, true);
        EXPECT_TRUE(done) << qPrintable(path + QStringLiteral(": ") + console.errors().join(u'\n'));
        return done;
    }

    QTemporaryDir m_dir;
    const MetadataOperation m_bridge { engine::check::refusal };
};

QStringList makerNoteOf(const Reading &reading)
{
    QStringList values;
    for (auto tag = reading.tags.begin(); tag != reading.tags.end(); ++tag) {
        if (tag.key().startsWith(QLatin1String("MakerNotes:")))
            values << tag.key() + QLatin1Char('=') + tag.value().toVariant().toString();
    }
    return values;
}

} // namespace

TEST_F(ExifInPlaceTest, AFileWrittenAgainAndAgainHoldsOneCopyOfWhatGrewAndACleanGivesItBack)
{
    // A document of six pages in the byte order of Motorola's processors,
    // beside camera files of both orders, raw files and JPEGs whose maker
    // notes the library would move.
    const QString pages = m_dir.filePath(QStringLiteral("six-pages.tif"));
    ASSERT_TRUE(testsupport::writePages(
        pages, { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta }, true));
    const QString dng = copy(QStringLiteral("images/IMG_1361.dng"));
    ASSERT_TRUE(camerasamples::wholeDng(dng));
    const QStringList files { pages, dng, copy(QStringLiteral("images/Reagan.tiff")),
        copy(QStringLiteral("images/mini9.tif")), copy(QStringLiteral("images/CanonRaw.cr2")),
        copy(QStringLiteral("images/Nikon.nef")), copy(QStringLiteral("cameras/NikonD70.jpg")),
        copy(QStringLiteral("cameras/Panasonic.jpg")), copy(QStringLiteral("images/FurnaceCreekInn.jpg")) };
    const QHash<QString, Reading> before = secondreader::readAll(files);

    for (const QString &path : files) {
        SCOPED_TRACE(qPrintable(QFileInfo(path).fileName()));
        const QList<QByteArray> pictures = testsupport::pagesOf(path);
        QString artist;
        QString description;
        qint64 afterTheFirst = 0;
        for (int i = 1; i <= 12; ++i) {
            artist += QStringLiteral("Artist %1, ").arg(i);
            description += QStringLiteral("The harbour at dusk, %1. ").arg(i);
            ASSERT_TRUE(write(path,
                { { QStringLiteral("Exif.Image.Artist"), artist },
                    { QStringLiteral("Exif.Image.ImageDescription"), description } }));
            if (i == 1)
                afterTheFirst = QFileInfo(path).size();
        }
        // Each copy of the values (the IPTC's and the XMP's follow the
        // Exif's where they held what it held) with its closing zero, on a
        // word boundary.
        const Reading last = secondreader::read(path);
        qint64 grown = 0;
        for (const QString &key : last.tags.keys()) {
            const QString now = last.value(key).toString();
            if (now.contains(QLatin1String("Artist 12")) || now.contains(QLatin1String("dusk, 12")))
                grown += now.toUtf8().size() + 2;
        }
        EXPECT_LE(QFileInfo(path).size() - afterTheFirst, grown);
        const QVariantMap read = *m_bridge.getMetadata(path);
        EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Artist")), QVariant(artist));
        EXPECT_EQ(read.value(QStringLiteral("Exif.Image.ImageDescription")), QVariant(description));
        EXPECT_EQ(makerNoteOf(secondreader::read(path)), makerNoteOf(before.value(path)));
        EXPECT_EQ(testsupport::pagesOf(path), pictures);

        ASSERT_TRUE(cleanOfEveryGroup(path));
        EXPECT_LE(QFileInfo(path).size(), afterTheFirst);
        EXPECT_EQ(testsupport::pagesOf(path), pictures);
    }
}

// The fifth page of a document names, as its first strip, the bytes its
// first page's description names: a page the library does not read. The
// description is written anew and cleaned away, and the page keeps its
// picture, which a write that took the description's old place back for
// its own would have lost.
TEST_F(ExifInPlaceTest, BytesAFifthPageSharesWithADescriptionStayThroughAWriteAndAClean)
{
    const QString made = m_dir.filePath(QStringLiteral("made.tif"));
    ASSERT_TRUE(
        testsupport::writePages(made, { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta }));
    const QString path = m_dir.filePath(QStringLiteral("shared.tif"));
    ASSERT_TRUE(secondreader::make({ QStringLiteral("-o"), path,
        QStringLiteral("-ImageDescription=The first page's own description"), made }));
    quint64 fifthPageStrip = 0;
    {
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
        ASSERT_NE(tiff, nullptr);
        uint64_t *offsets = nullptr;
        ASSERT_TRUE(TIFFSetDirectory(tiff, 4) && TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets));
        fifthPageStrip = offsets[0];
        TIFFClose(tiff);
    }
    // The description's entry now names the fifth page's strip.
    QByteArray bytes = bridgetest::fileBytes(path);
    ASSERT_TRUE(bytes.startsWith("II*"));
    const quint32 first = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint16 entries = qFromLittleEndian<quint16>(bytes.constData() + first);
    bool pointed = false;
    for (quint16 e = 0; e < entries; ++e) {
        char *entry = bytes.data() + first + 2 + 12 * e;
        if (qFromLittleEndian<quint16>(entry) == 0x010e) {
            qToLittleEndian<quint32>(quint32(fifthPageStrip), entry + 8);
            pointed = true;
        }
    }
    ASSERT_TRUE(pointed);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    const QList<QByteArray> pictures = testsupport::pagesOf(path);
    ASSERT_EQ(pictures.size(), 6);

    ASSERT_TRUE(write(path,
        { { QStringLiteral("Exif.Image.ImageDescription"), QStringLiteral("A new description") },
            { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") } }));
    EXPECT_EQ(testsupport::pagesOf(path), pictures);
    EXPECT_EQ(m_bridge.getMetadata(path)->value(QStringLiteral("Exif.Image.ImageDescription")),
        QVariant(QStringLiteral("A new description")));
    ASSERT_TRUE(cleanOfEveryGroup(path));
    EXPECT_EQ(testsupport::pagesOf(path), pictures);
    EXPECT_FALSE(m_bridge.getMetadata(path)->contains(QStringLiteral("Exif.Image.Artist")));
}

// A finished file is written as one splice over what differs from the
// original between their common start and end, however those overlap.
TEST(WrittenAsChanges, TheSpliceBetweenTwoFilesMakesTheSecondFromTheFirst)
{
    using engine::edits::Splices;
    const auto bytes = [](const char *text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(text), std::strlen(text));
    };
    QByteArray picture(3 * 4096 + 17, 'p');
    picture[5000] = 'q';
    const QByteArray original = QByteArray("head") + picture;
    const QByteArray grown = QByteArray("headed") + picture;
    QByteArray touched = original;
    touched[6000] = 'r';
    const std::pair<QByteArray, QByteArray> cases[] = {
        { "abcabc", "abc" },
        { "abc", "abcabc" },
        { "aXa", "aa" },
        { "aa", "aXa" },
        { "same", "same" },
        { "", "new" },
        { "old", "" },
        { original, grown },
        { grown, original },
        { original, touched },
    };
    for (const auto &[from, to] : cases) {
        const std::span<const std::uint8_t> first = bytes(from.constData());
        const Splices splices = Splices::between(first, bytes(to.constData()));
        EXPECT_EQ(splices.applied(first), to) << from.left(8).constData();
        EXPECT_LE(splices.list().size(), 1U);
        for (const auto &splice : splices.list())
            EXPECT_LE(splice.bytes.size(), 3);
    }
}
