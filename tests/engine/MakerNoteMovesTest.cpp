// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of a maker note before and after a write recognises a
// number the write moved by as far as it moved the note, whichever of the
// number's bytes is the first to differ: a move of 256 leaves a number's
// low byte alone, the first of a number taken out in little-endian order,
// the last of one a big-endian note keeps as its bytes. A Pentax note,
// big-endian, holds both.

#include "engine/makers/DecodedMakerNote.h"
#include "platform/Exiv2Setup.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using engine::makers::DecodedMakerNote;

namespace {

DecodedMakerNote pentaxNote()
{
    initializeExiv2();
    QFile file(testsupport::testDataDir() + QStringLiteral("/images/Pentax.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Exiv2::Image::AutoPtr image
        = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), bytes.size());
    image->readMetadata();
    return engine::makers::decodedMakerNote(image->exifData());
}

DecodedMakerNote::Value &valueOf(DecodedMakerNote &note, const std::string &key)
{
    const auto found = std::find_if(note.values.begin(), note.values.end(),
        [&](const DecodedMakerNote::Value &value) { return value.key == key; });
    EXPECT_NE(found, note.values.end()) << key;
    return *found;
}

// The four bytes at the value's start as a number in that order, larger by.
void moveNumber(DecodedMakerNote::Value &value, Exiv2::ByteOrder order, int64_t by)
{
    ASSERT_GE(value.bytes.size(), 4U) << value.key;
    Exiv2::ul2Data(
        value.bytes.data(), uint32_t(int64_t(Exiv2::getULong(value.bytes.data(), order)) + by), order);
}

} // namespace

TEST(MakerNoteMoves, NumbersMovedWithTheNoteReadAlikeWhicheverByteDiffers)
{
    REQUIRE_TEST_DATA();
    const DecodedMakerNote original = pentaxNote();
    ASSERT_GT(original.values.size(), 40U);

    for (const int64_t move : { int64_t(1), int64_t(256), int64_t(65536), int64_t(-256) }) {
        SCOPED_TRACE(move);
        DecodedMakerNote written = original;
        // An offset entry's number, taken out in little-endian order.
        moveNumber(valueOf(written, "Exif.Pentax.PreviewOffset"), Exiv2::littleEndian, move);
        // Numbers in bytes the library keeps as the note holds them.
        DecodedMakerNote::Value &kept = valueOf(written, "Exif.Pentax.ShutterCount");
        moveNumber(kept, Exiv2::bigEndian, move);
        DecodedMakerNote::Value &twoNumbers = valueOf(written, "Exif.Pentax.AEInfo");
        moveNumber(twoNumbers, Exiv2::bigEndian, move);
        Exiv2::ul2Data(twoNumbers.bytes.data() + 4,
            uint32_t(int64_t(Exiv2::getULong(twoNumbers.bytes.data() + 4, Exiv2::bigEndian)) + move),
            Exiv2::bigEndian);

        const std::vector<int64_t> moves { move, 12 };
        EXPECT_EQ(
            engine::makers::decodedDifference(original, written, Exiv2::bigEndian, moves), std::nullopt);
        // By a distance the write did not move the note, the number differs.
        const std::vector<int64_t> others { move + 1, 12 };
        EXPECT_EQ(engine::makers::decodedDifference(original, written, Exiv2::bigEndian, others),
            "Exif.Pentax.PreviewOffset");
    }

    // A byte that differs past a moved number, within four bytes of it, is
    // no part of it.
    DecodedMakerNote written = original;
    DecodedMakerNote::Value &info = valueOf(written, "Exif.Pentax.AEInfo");
    moveNumber(info, Exiv2::bigEndian, 256);
    ++info.bytes[4];
    const std::vector<int64_t> moves { 256 };
    EXPECT_EQ(
        engine::makers::decodedDifference(original, written, Exiv2::bigEndian, moves), "Exif.Pentax.AEInfo");
}
