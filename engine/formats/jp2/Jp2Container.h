// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A JPEG 2000 file as the write and the rooms below see it: its Exif box,
// and the boxes a decoder would read.
namespace engine::formats::jp2 {

class Jp2Container final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;

    bool editsInPlace() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;
    bool holdsFurtherCopies(
        std::span<const std::uint8_t> file, const edits::ClearChoices &clear) const override;
    edits::PartsOthersKeep partsOthersKeep(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    bool decoderMayRead(std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::jp2
