// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// The library's own metadata file (an Exiv2 sidecar): a JPEG's segments
// without a picture, after a mark of its own.
namespace engine::formats::exv {

class ExvContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    bool libraryDropsStripTags() const override { return true; }
    // The write hands the library a copy of it, as of a type whose writer
    // it does not rely on to leave the bytes it read.
    bool libraryWritesApart() const override { return false; }
    std::size_t exifRoom() const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    Exiv2::Blob storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::exv
