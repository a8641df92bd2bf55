// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/makers/NoteRotations.h"

#include "engine/makers/MakerNoteWalk.h"
#include "engine/makers/MakerNotes.h"

#include <QString>

#include <exiv2/types.hpp>

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace engine::makers {

using namespace engine::edits;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// The rotation tags of maker notes, in the order the library's orientation
// lookup reads them, with the orientation each value stands for (the first
// repeated where a tag has three).
struct RotationTag
{
    const char *key;
    std::pair<uint16_t, uint16_t> orientations[4];
};
// Canon's, which the library's lookup does not read.
constexpr RotationTag canonAutoRotate { "Exif.CanonSi.AutoRotate",
    { { 0, 1 }, { 1, 6 }, { 2, 3 }, { 3, 8 } } };
constexpr RotationTag rotationTags[] = {
    { "Exif.Panasonic.Rotation", { { 1, 1 }, { 3, 3 }, { 6, 6 }, { 8, 8 } } },
    { "Exif.MinoltaCs5D.Rotation", { { 72, 1 }, { 76, 6 }, { 82, 8 }, { 72, 1 } } },
    { "Exif.MinoltaCs5D.Rotation2", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    { "Exif.MinoltaCs7D.Rotation", { { 72, 1 }, { 76, 6 }, { 82, 8 }, { 72, 1 } } },
    { "Exif.Sony1MltCsA100.Rotation", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    { "Exif.Sony1Cs.Rotation", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    { "Exif.Sony2Cs.Rotation", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    { "Exif.Sony1Cs2.Rotation", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    { "Exif.Sony2Cs2.Rotation", { { 0, 1 }, { 1, 6 }, { 2, 8 }, { 0, 1 } } },
    canonAutoRotate,
};
// Pentax keeps it in two bits of its camera settings' eighteenth byte.
constexpr const char *pentaxSettings[] = { "Exif.Pentax.ShotInfo", "Exif.PentaxDng.ShotInfo" };
constexpr long pentaxRotationByte = 17;
constexpr uint16_t pentaxOrientations[] = { 1, 3, 6, 8 };

// The orientation a rotation tag's stored number stands for; none for a
// number it does not name.
std::optional<uint16_t> orientationOf(const RotationTag &tag, long stored)
{
    for (const auto &[number, orientation] : tag.orientations) {
        if (number == stored)
            return orientation;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint16_t> rotationOf(const Exiv2::Exifdatum &datum, const std::string &key)
{
    for (const RotationTag &tag : rotationTags) {
        if (key == tag.key)
            return datum.count() > 0 ? orientationOf(tag, datum.toLong(0)) : std::nullopt;
    }
    const bool pentax
        = std::find(std::begin(pentaxSettings), std::end(pentaxSettings), key) != std::end(pentaxSettings);
    if (pentax && datum.count() > pentaxRotationByte)
        return pentaxOrientations[(datum.toLong(pentaxRotationByte) >> 5) & 3];
    return std::nullopt;
}

namespace {

// Canon keeps its rotation in its shot information, the note's entry 4 of
// 16-bit numbers, as the 28th of them.
constexpr uint16_t canonShotInfo = 0x0004;
constexpr uint16_t unsignedShort = 3;
constexpr std::size_t canonAutoRotateAt = 27 * 2;

} // namespace

std::optional<long> canonRotation(
    const Exiv2::Image &image, const ImageKind &kind, const Exiv2::byte *data, long size, WalkBudget &budget)
{
    const std::string make = cameraMake(image.exifData());
    if (!data || size <= 0
        || !QString::fromStdString(make).startsWith(QLatin1String("Canon"), Qt::CaseInsensitive))
        return std::nullopt;
    const std::span<const Exiv2::byte> file(data, std::size_t(size));
    const std::optional<ExifInFile> exif = kind.format().exifOf(file);
    const std::optional<std::pair<std::size_t, std::size_t>> note
        = exif ? makerNoteEntry(exif->tiff) : std::nullopt;
    if (!note)
        return std::nullopt;
    const std::optional<MakerNoteReading> reading
        = readMakerNote(exif->tiff, { exif->offsetInFile, exif->fileEnd(file.size()), exif->around },
            note->first, note->second, make, budget);
    if (!reading || !reading->layout || reading->layout->make != "Canon")
        return std::nullopt;
    for (const MakerNoteValue &value : reading->values) {
        if (value.directory == 0 && value.tag == canonShotInfo && value.type == unsignedShort
            && value.bytes.size() >= canonAutoRotateAt + 2)
            return Exiv2::getUShort(value.bytes.data() + canonAutoRotateAt, reading->order);
    }
    return std::nullopt;
}

std::optional<uint16_t> canonOrientation(long stored)
{
    return orientationOf(canonAutoRotate, stored);
}

} // namespace engine::makers
