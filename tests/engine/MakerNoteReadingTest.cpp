// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a written file reads each camera's maker note with tables of
// its own: its reading of every sample's note is the one exiftool makes
// (tests/data/maker-notes-read-by-exiftool.txt holds exiftool's, entry by
// entry). And notes other software leaves in forms the samples do not
// show are written, not left, reading the same after: a phone's note with
// entries of 8-byte integers, a note whose preview earlier software cut
// away (its pointer leads past the file's end), a note with an entry of no
// type.

#include "BridgeTestSupport.h"
#include "support/CameraSamples.h"
#include "support/SecondReader.h"
#include "support/TestEnvironment.h"

#include "engine/MetadataOperation.h"
#include "engine/check/ExifInventory.h"
#include "engine/check/FileLayout.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/write/WrittenFileRequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace engine::check;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of the note's first directory as the check reads them, each
// "tag/type/count" as exiftool's are given; empty where it reads none.
QString checksReading(const QByteArray &bytes)
{
    const ByteSpan file(reinterpret_cast<const Byte *>(bytes.constData()), std::size_t(bytes.size()));
    ReadBudget budget = ReadBudget::forFile(file.size());
    const FileLayout layout = layoutOf(file, budget);
    if (!layout.exif)
        return {};
    const ExifInventory inventory = inventoryOf(*layout.exif, file, budget);
    for (const Directory &directory : inventory.directories) {
        if (directory.kind != DirectoryKind::MakerNote)
            continue;
        QStringList entries;
        for (const Entry &entry : directory.entries)
            entries << QStringLiteral("%1/%2/%3")
                           .arg(entry.tag, 4, 16, QLatin1Char('0'))
                           .arg(entry.type)
                           .arg(entry.count);
        return entries.join(u' ');
    }
    return {};
}

// A big-endian number of the width of T.
template <typename T> QByteArray big(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

struct NoteEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    // The value, in line where it fits in four bytes.
    QByteArray value;
};

// A big-endian directory whose values out of line follow it, their
// offsets counted from base (where the directory stands from it: at).
QByteArray directoryAt(quint32 at, const QList<NoteEntry> &entries)
{
    QByteArray table = big(quint16(entries.size()));
    QByteArray values;
    const quint32 valuesAt = at + 2 + 12 * quint32(entries.size()) + 4;
    for (const NoteEntry &entry : entries) {
        table += big(entry.tag) + big(entry.type) + big(entry.count);
        if (entry.value.size() <= 4) {
            table += (entry.value + QByteArray(4, '\0')).left(4);
        } else {
            table += big(quint32(valuesAt + values.size()));
            values += entry.value;
        }
    }
    return table + big(quint32(0)) + values;
}

// A JPEG of a camera's make whose Exif directory holds the note, which
// stands at noteAt from the TIFF header.
QByteArray jpegWithNote(const QByteArray &make, const QByteArray &note, const QByteArray &picture)
{
    constexpr quint32 makeAt = 8 + 2 + 2 * 12 + 4;
    const quint32 exifAt = makeAt + 16;
    const quint32 noteAt = exifAt + 2 + 12 + 4;
    QByteArray tiff = QByteArray("MM\0*", 4) + big(quint32(8));
    tiff += big(quint16(2)) + big(quint16(0x010f)) + big(quint16(2)) + big(quint32(make.size() + 1))
        + big(makeAt);
    tiff += big(quint16(0x8769)) + big(quint16(4)) + big(quint32(1)) + big(exifAt) + big(quint32(0));
    tiff += (make + QByteArray(16, '\0')).left(16);
    tiff += big(quint16(1)) + big(quint16(0x927c)) + big(quint16(7)) + big(quint32(note.size())) + big(noteAt)
        + big(quint32(0));
    Q_ASSERT(tiff.size() == qsizetype(noteAt));
    tiff += note;
    const QByteArray segment = QByteArray("Exif\0\0", 6) + tiff;
    // The picture's own segments follow its start of image.
    return picture.left(2) + "\xff\xe1" + big(quint16(segment.size() + 2)) + segment + picture.mid(2);
}

QByteArray eightBytes(quint64 value)
{
    return big(value);
}

} // namespace

TEST(MakerNoteReading, TheCheckReadsEachSamplesNoteAsExiftoolDoes)
{
    REQUIRE_TEST_DATA();
    const QString data = testsupport::testDataDir();
    QFile readings(data + QStringLiteral("/maker-notes-read-by-exiftool.txt"));
    ASSERT_TRUE(readings.open(QIODevice::ReadOnly | QIODevice::Text));
    int compared = 0;
    while (!readings.atEnd()) {
        const QString line = QString::fromUtf8(readings.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        const QString name = line.left(colon);
        SCOPED_TRACE(qPrintable(name));
        QByteArray bytes = fileBytes(data + QStringLiteral("/cameras/") + name);
        if (bytes.isEmpty())
            bytes = fileBytes(data + QStringLiteral("/images/") + name);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(checksReading(bytes), line.mid(colon + 2));
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

TEST(MakerNoteReading, NotesOfFormsTheSamplesDoNotShowAreWrittenAndReadTheSame)
{
    REQUIRE_TEST_DATA();
    ASSERT_TRUE(secondreader::hasExiftool());
    const QByteArray picture = fileBytes(testsupport::testDataDir() + QStringLiteral("/cameras/Writer.jpg"));
    ASSERT_FALSE(picture.isEmpty());
    // A phone's note: its header, its byte order, then its directory, its
    // offsets counting from the note's start; two entries of 8-byte
    // integers, as recent phones write them.
    const QByteArray header = QByteArray("Apple iOS\0\0\x01MM", 14);
    const QByteArray apple = header
        + directoryAt(quint32(header.size()),
            { { 0x0001, 9, 1, big(qint32(14)) }, { 0x0008, 10, 3, QByteArray(24, '\x01') },
                { 0x0017, 16, 1, eightBytes(0x0000000100000002ull) },
                { 0x0025, 16, 1, eightBytes(0x1122334455667788ull) }, { 0x002e, 9, 1, big(qint32(1)) } });
    // A note whose preview earlier software cut away: its pointer, which
    // counts from the TIFF header, leads past the file's end. Among its
    // entries one of no type, holding nothing.
    const QByteArray pentax = QByteArray("AOC\0MM", 6)
        + directoryAt(0,
            { { 0x0001, 3, 1, big(quint16(0)) }, { 0x0003, 4, 1, big(quint32(40000)) },
                { 0x0004, 4, 1, big(quint32(0x00f00000)) }, { 0x0005, 0, 0, {} },
                { 0x0008, 3, 1, big(quint16(1)) } });
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } notes[] = {
        { "phone.jpg", jpegWithNote("Apple", apple, picture) },
        { "preview-cut-away.jpg", jpegWithNote("PENTAX Corporation", pentax, picture) },
    };
    const MetadataOperation operation(refusal);
    for (const auto &note : notes) {
        SCOPED_TRACE(note.name);
        const QString path = dir.filePath(QLatin1String(note.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(note.bytes) == note.bytes.size());
        file.close();
        const secondreader::Reading before = secondreader::read(path);
        EXPECT_TRUE(operation.setMetadata(
            path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Someone") } }, false))
            << qPrintable(MetadataOperation::lastFailure());
        const secondreader::Reading after = secondreader::read(path);
        EXPECT_EQ(after.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Someone"));
        QStringList differing;
        for (auto tag = before.tags.constBegin(); tag != before.tags.constEnd(); ++tag) {
            if (secondreader::family0(tag.key()) == QLatin1String("MakerNotes")
                && after.value(tag.key()) != tag.value())
                differing << tag.key();
        }
        EXPECT_EQ(differing, QStringList());
        EXPECT_FALSE(checksReading(fileBytes(path)).isEmpty());
    }
}

// A Pentax Optio 330's note, a bare big-endian directory in a
// little-endian Exif whose offsets (its preview's too) count from each
// entry's own first byte, is written and read the same; the check still
// refuses a value of it changed, its preview changed or moved.
TEST(MakerNoteReading, AnOptioNoteCountingFromEachEntryIsWrittenAndItsDamageRefused)
{
    REQUIRE_TEST_DATA();
    ASSERT_TRUE(secondreader::hasExiftool());
    QTemporaryDir dir;
    const QByteArray preview = QByteArray("\xff\xd8\xff\xdb", 4) + QByteArray(60, '\x5a') + "\xff\xd9";
    const QString path = dir.filePath(QStringLiteral("optio.jpg"));
    ASSERT_TRUE(camerasamples::optioPhoto(
        testsupport::testDataDir() + QStringLiteral("/cameras/Writer.jpg"), path, preview));
    const QByteArray original = fileBytes(path);
    EXPECT_FALSE(checksReading(original).isEmpty());
    const secondreader::Reading before = secondreader::read(path);
    const QVariantMap values { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Someone") } };
    ASSERT_TRUE(MetadataOperation(refusal).setMetadata(path, values, false))
        << qPrintable(MetadataOperation::lastFailure());
    const secondreader::Reading after = secondreader::read(path);
    QStringList differing;
    for (auto tag = before.tags.constBegin(); tag != before.tags.constEnd(); ++tag) {
        const QString group = secondreader::family0(tag.key());
        if ((group == QLatin1String("MakerNotes") || group == QLatin1String("PrintIM"))
            && after.value(tag.key()) != tag.value())
            differing << tag.key();
    }
    EXPECT_EQ(differing, QStringList());
    const QByteArray written = fileBytes(path);
    ASSERT_TRUE(written.contains(preview));

    const WriteRequest request = engine::bridge::writeRequest(values, false);
    const auto span = [](const QByteArray &bytes) {
        return std::span(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    EXPECT_FALSE(refusal(span(original), span(written), request).has_value());
    // The preview's entry: tag 4, a long, one of it.
    const qsizetype previewEntry = written.indexOf(QByteArray("\0\x04\0\x04\0\0\0\x01", 8));
    ASSERT_GE(previewEntry, 0);
    const struct
    {
        const char *what;
        qsizetype at;
        char by;
        const char *reason;
    } damages[] = {
        { "a print setting", written.indexOf("PrintIM") + 17, 1, "its maker note" },
        { "a byte of the preview", written.indexOf(preview) + 8, 1, "the camera's preview" },
        { "the preview moved", previewEntry + 11, 2, "its maker note" },
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.what);
        QByteArray damaged = written;
        damaged[damage.at] = char(damaged[damage.at] + damage.by);
        const std::optional<std::string> why = refusal(span(original), span(damaged), request);
        ASSERT_TRUE(why.has_value());
        EXPECT_TRUE(why->starts_with(damage.reason)) << *why;
    }
}

// A phone's Exif directory that holds its maker note four times keeps all
// four through a write, which the library would lay out once; the check
// still refuses a byte of any of them changed, and one of them gone.
TEST(MakerNoteReading, AMakerNoteGivenFourTimesStaysFourTimesAndItsDamageIsRefused)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("four.jpg"));
    ASSERT_TRUE(camerasamples::phoneWithFourMakerNotes(
        testsupport::testDataDir() + QStringLiteral("/cameras/Writer.jpg"), path));
    const QByteArray original = fileBytes(path);
    const QVariantMap values { { QStringLiteral("Exif.Photo.DateTimeOriginal"),
        QStringLiteral("2021:02:03 04:05:06") } };
    ASSERT_TRUE(MetadataOperation(refusal).setMetadata(path, values, false))
        << qPrintable(MetadataOperation::lastFailure());
    const QByteArray written = fileBytes(path);
    EXPECT_EQ(written.count(QByteArrayView("HUAWEI\0\0II*", 11)), 4);

    const WriteRequest request = engine::bridge::writeRequest(values, false);
    const auto span = [](const QByteArray &bytes) {
        return std::span(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    EXPECT_FALSE(refusal(span(original), span(written), request).has_value());
    for (const char *note : { "Huawei 0000", "Huawei 0002", "Huawei 0003" }) {
        SCOPED_TRACE(note);
        QByteArray damaged = written;
        damaged[damaged.indexOf(note) + 7] = 'X';
        EXPECT_TRUE(refusal(span(original), span(damaged), request).has_value());
    }
    // The last of them lost: its entry's tag turned into one no reader
    // knows.
    const qsizetype last = written.lastIndexOf(QByteArray("\x7c\x92\x07\0", 4));
    ASSERT_GT(last, 0);
    QByteArray lost = written;
    lost[last] = '\x7d';
    const std::optional<std::string> why = refusal(span(original), span(lost), request);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("maker note"), std::string::npos) << *why;
}
