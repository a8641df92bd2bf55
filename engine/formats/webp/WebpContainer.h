// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A WebP as the write and the rooms below see it: its EXIF chunk, and the
// chunks a decoder and the library would read.
namespace engine::formats::webp {

class WebpContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    bool libraryDropsStripTags() const override { return true; }
    std::uint16_t xmpLayout() const override;

    bool editsInPlace() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    std::optional<std::string> beyondTheLibrary(std::span<const std::uint8_t> file) const override;
    bool decoderMayRead(std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::webp
