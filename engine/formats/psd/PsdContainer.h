// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A Photoshop file as the write and the rooms below see it: its image
// resources, with the Exif and the IPTC among them.
namespace engine::formats::psd {

class PsdContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    bool libraryDropsStripTags() const override { return true; }
    bool writesXmpFromValues() const override { return true; }

    bool editsInPlace() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;
    void takeWhatOnlyOthersRead(edits::RebuiltBytes &edited, const edits::RebuildMend &asked) const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    void forEachResourceBlock(std::uint8_t *data, long size,
        const std::function<void(std::uint8_t *block, long blockSize)> &visit) const override;
    QByteArray withoutResources(
        std::uint8_t *data, long size, const std::vector<std::uint16_t> &ids) const override;
    Exiv2::Blob storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::psd
