// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a written file refuses damage. For each format the program
// writes, a sample is written through the program's own write with a few
// values; the check passes the written file, and then every copy of it
// damaged one way outside what the write named (WrittenDamages: a byte of
// each part, each part dropped, an XMP property and an IPTC dataset
// changed, the next page unlinked) is refused with a reason said in words,
// while each change the request allows (the named values in every copy,
// the IPTC's digest, a named PNG text, a thermal camera's GPS record under
// a clean of the position) passes.

#include "WrittenDamages.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/write/WrittenFileRequest.h"
#include "platform/Console.h"
#include "support/CameraSamples.h"
#include "support/TestEnvironment.h"
#include "support/TiffPages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::span<const std::uint8_t> span(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

// What the write names: the artist (an Exif value, its XMP copy, and its
// copies in the other standards: the IPTC by-line, the Dublin Core creator,
// a PNG's own text), the city (an IPTC value, its XMP copy), the lens (an
// XMP value, and the Exif's lens model it pairs with), as the damages spare
// them.
const QVariantMap values { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Someone Else") },
    { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Somewhere") },
    { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("Some lens") } };
// The places readers take each of them from are named with it: the IPTC
// by-line, the XMP creator and the PNG's texts of the artist, the Exif
// extension's lens model.
const damage::Named named { { 0x013b, 0xa434 }, { 90, 80 },
    { QStringLiteral("tiff:Artist"), QStringLiteral("dc:creator"), QStringLiteral("photoshop:City"),
        QStringLiteral("aux:Lens"), QStringLiteral("exifEX:LensModel"), QStringLiteral("exif:LensModel") },
    { QStringLiteral("exif:Artist"), QStringLiteral("tiff:Artist"), QStringLiteral("Artist"),
        QStringLiteral("Author"), QStringLiteral("dc:creator"), QStringLiteral("exifEX:LensModel"),
        QStringLiteral("exif:LensModel"), QStringLiteral("tiff:LensModel") } };

class CheckByDamage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DATA();
        m_previous = platform::Console::setSink([](platform::Console::Stream, const QString &) {});
    }
    void TearDown() override { platform::Console::setSink(std::move(m_previous)); }

    // The sample written or cleaned in place through the program: the file
    // it leaves.
    QByteArray written(const QString &path, const std::function<bool(const QString &)> &change)
    {
        const bool done = change(path);
        EXPECT_TRUE(done) << qPrintable(MetadataOperation::lastFailure());
        return done ? fileBytes(path) : QByteArray();
    }

    // Every damaged copy is refused, with a reason in words; every allowed
    // change passes.
    void expectRefusedOrPassed(const QString &sample, const QByteArray &original, const QByteArray &written,
        const damage::Copies &copies, const engine::check::WriteRequest &request)
    {
        for (const damage::Copy &copy : copies.damaged) {
            const std::optional<std::string> why
                = engine::check::refusal(span(original), span(copy.bytes), request);
            EXPECT_TRUE(why.has_value()) << qPrintable(sample) << ": " << qPrintable(copy.what);
            if (why) {
                for (const char *word : { "0x", "Exif.", "Iptc.", "Xmp.", "directory" })
                    EXPECT_EQ(why->find(word), std::string::npos) << *why;
            }
        }
        for (const damage::Copy &copy : copies.lacking) {
            EXPECT_TRUE(engine::check::refusal(span(copy.bytes), span(written), request).has_value())
                << qPrintable(sample) << ": the write adding what " << qPrintable(copy.what) << " held";
        }
        // A named value changed in one copy alone leaves the others behind,
        // which passes where the writing lists them.
        engine::check::WriteRequest listed = request;
        for (const engine::check::RequestedValue &value : request.values)
            listed.listed.push_back(value.key);
        for (const damage::Copy &copy : copies.allowed) {
            const std::optional<std::string> why
                = engine::check::refusal(span(original), span(copy.bytes), listed);
            EXPECT_FALSE(why.has_value())
                << qPrintable(sample) << ": " << qPrintable(copy.what) << ": " << why.value_or("");
        }
    }

    QTemporaryDir m_dir;
    const MetadataOperation m_operation { engine::check::refusal };
    platform::Console::Sink m_previous;
};

} // namespace

TEST_F(CheckByDamage, EveryDamageOutsideAWriteIsRefusedAndWhatItNamesMayChange)
{
    const QString images = testsupport::testDataDir() + QStringLiteral("/images/");
    QStringList samples { images + QStringLiteral("Reagan.jpg"), images + QStringLiteral("ExifTool.jpg"),
        testsupport::testDataDir() + QStringLiteral("/cameras/GoPro.jpg"),
        images + QStringLiteral("Reagan.tiff"), images + QStringLiteral("ReaganSmallPng.png"),
        images + QStringLiteral("converted-gps.png"), images + QStringLiteral("exiv2-bug1199.webp"),
        images + QStringLiteral("exiv2-photoshop.psd"), images + QStringLiteral("Reagan.jp2"),
        images + QStringLiteral("imagemagick.pgf"), images + QStringLiteral("20110626_213900.exv"),
        images + QStringLiteral("Nikon.nef") };
    // A document of three pages, each with its own IPTC, which readers show
    // page by page: a damage to a further page's is refused as the first's.
    const QString pages = m_dir.filePath(QStringLiteral("pages.tif"));
    const QByteArray iptc = QByteArray("\x1c\x02\x00\x00\x02\x00\x04", 7)
        + QByteArray("\x1c\x02\x5a\x00\x04", 5) + "Bern" + QByteArray("\x1c\x02\x19\x00\x04", 5) + "alps";
    ASSERT_TRUE(testsupport::writePages(pages, { Qt::red, Qt::green, Qt::blue }, false, {}, iptc));
    samples << pages;
    // A PNG whose Exif stands in a text and again in an eXIf chunk: a damage
    // to either copy is refused.
    const QString twoExifs = m_dir.filePath(QStringLiteral("made/two-exifs.png"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("made"))));
    ASSERT_TRUE(camerasamples::pngWithExifChunk(images + QStringLiteral("ReaganSmallPng.png"), twoExifs));
    samples << twoExifs;
    // A photo with Exif that ends with another program's AXS trailer, which
    // gives its place and its entries' from the file's start: a trailer
    // whose offsets do not follow the write is refused.
    const QString trailed = m_dir.filePath(QStringLiteral("made/trailed.jpg"));
    {
        const QByteArray sampled = fileBytes(images + QStringLiteral("AFCP.jpg"));
        const QByteArray photo = fileBytes(images + QStringLiteral("Reagan.jpg"));
        const qsizetype from = sampled.indexOf("AXS!");
        QByteArray trailer = sampled.mid(from);
        const auto rebase = [&](qsizetype at) {
            qToBigEndian(quint32(qFromBigEndian<quint32>(trailer.constData() + at) - from + photo.size()),
                trailer.data() + at);
        };
        rebase(trailer.size() - 8);
        for (quint16 i = 0; i < qFromBigEndian<quint16>(trailer.constData() + 6); ++i)
            rebase(12 + 12 * i + 8);
        QFile out(trailed);
        ASSERT_TRUE(
            out.open(QIODevice::WriteOnly) && out.write(photo + trailer) == photo.size() + trailer.size());
    }
    samples << trailed;
    for (const QString &sample : samples) {
        SCOPED_TRACE(qPrintable(sample));
        const QString path = m_dir.filePath(QFileInfo(sample).fileName());
        ASSERT_TRUE(sample == pages || QFile::copy(sample, path));
        const QByteArray original = fileBytes(path);
        Shortfalls shortfalls;
        const QByteArray made = written(path, [&](const QString &photo) {
            return m_operation.setMetadata(photo, values, false, {}, &shortfalls);
        });
        // With the copies the writing lists as keeping an older value.
        engine::check::WriteRequest request = engine::write::writeRequest(values, false);
        for (const Shortfall &shortfall : shortfalls)
            request.listed.push_back(shortfall.key.toStdString());
        ASSERT_FALSE(made.isEmpty());
        EXPECT_FALSE(engine::check::refusal(span(original), span(made), request).has_value());
        const damage::Copies copies = damage::copiesOf(made, named);
        EXPECT_GE(copies.damaged.size(), 4u);
        expectRefusedOrPassed(sample, original, made, copies, request);
        // A trailer that gives its place from the file's start, left where
        // the original had it.
        if (sample == trailed) {
            const qsizetype trailer = original.lastIndexOf("AXS!", original.size() - 13);
            const qsizetype size = original.size() - trailer;
            ASSERT_NE(made.size(), original.size());
            const QByteArray unmoved
                = QByteArray(made).replace(made.size() - size, size, original.right(size));
            EXPECT_TRUE(engine::check::refusal(span(original), span(unmoved), request).has_value());
        }
        std::cout << qPrintable(QFileInfo(sample).fileName()) << ": " << copies.damaged.size() << " damaged, "
                  << copies.lacking.size() << " holding more, " << copies.allowed.size() << " allowed"
                  << std::endl;
    }
    // A text copy of a named value may go from a PNG, and no other text.
    const QByteArray converted = fileBytes(images + QStringLiteral("converted-gps.png"));
    const damage::Copies texts = damage::copiesOf(converted, named);
    EXPECT_FALSE(texts.allowed.empty());
    expectRefusedOrPassed(QStringLiteral("converted-gps.png"), converted, converted, texts,
        engine::write::writeRequest(values, false));
}

TEST_F(CheckByDamage, AThermalCamerasGpsRecordMayChangeWithACleanOfThePositionAndNoOtherRecord)
{
    const QString path = m_dir.filePath(QStringLiteral("FLIR_Vue_Pro_640.jpg"));
    ASSERT_TRUE(
        QFile::copy(testsupport::testDataDir() + QStringLiteral("/cameras/FLIR_Vue_Pro_640.jpg"), path));
    const QByteArray original = fileBytes(path);
    const QByteArray made = written(path, [&](const QString &photo) {
        return m_operation.clearMetadata(photo, false, false, true, false, false, false);
    });
    engine::edits::ClearChoices gps;
    gps.gps = true;
    engine::check::WriteRequest request = engine::write::cleanRequest(gps);
    EXPECT_FALSE(engine::check::refusal(span(original), span(made), request).has_value());
    // The written file's GPS record is emptied and its entry marked free:
    // the original's is changed, as a clean of the position may.
    const damage::Copies copies = damage::thermalCopies(original);
    // The original's own Exif position stays in these copies, as though the
    // writing listed it.
    request.listed = { "gps" };
    EXPECT_EQ(copies.damaged.size(), 1u);
    EXPECT_FALSE(copies.allowed.empty());
    expectRefusedOrPassed(QStringLiteral("FLIR_Vue_Pro_640.jpg"), original, original, copies, request);
}

TEST_F(CheckByDamage, AWrittenFileThatLeavesACopyWithTheOldValueIsRefusedUnlessItIsListed)
{
    const QString pages = m_dir.filePath(QStringLiteral("titled-pages.tif"));
    ASSERT_TRUE(testsupport::writePages(pages, { Qt::red, Qt::green }, false, "Old Name"));
    const std::vector<damage::StaleCopy> copies
        = damage::staleCopies(testsupport::testDataDir() + QStringLiteral("/images/"), fileBytes(pages));
    for (const damage::StaleCopy &copy : copies) {
        SCOPED_TRACE(qPrintable(copy.what));
        ASSERT_FALSE(copy.original.isEmpty());
        engine::check::WriteRequest request
            = engine::write::writeRequest({ { copy.key, copy.value } }, false);
        const std::optional<std::string> why
            = engine::check::refusal(span(copy.original), span(copy.stale), request);
        EXPECT_TRUE(why.has_value());
        if (!why)
            continue;
        for (const char *word : { "0x", "Exif.", "Iptc.", "Xmp.", "directory" })
            EXPECT_EQ(why->find(word), std::string::npos) << *why;
        std::cout << qPrintable(copy.what) << ": " << *why << std::endl;
        if (!copy.inStep.isEmpty()) {
            const std::optional<std::string> inStep
                = engine::check::refusal(span(copy.original), span(copy.inStep), request);
            EXPECT_FALSE(inStep.has_value()) << *inStep;
        }
        // Listed by the writing, the copy may stay.
        request.listed = { copy.key.toStdString() };
        const std::optional<std::string> listed
            = engine::check::refusal(span(copy.original), span(copy.stale), request);
        EXPECT_FALSE(listed.has_value()) << *listed;
    }
}
