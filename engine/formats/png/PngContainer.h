// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A PNG as the write and the rooms below see it: its Exif in an eXIf chunk
// (or the raw profile text a converter writes), each chunk's check sum, and
// what the library's reading of its Exif text leaves out.
namespace engine::formats::png {

class PngContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    bool libraryDropsStripTags() const override { return true; }

    bool editsInPlace() const override { return true; }
    bool libraryCommentIsDescription() const override { return true; }
    bool holdsTextsOfItsOwn() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;
    QByteArray withoutPicture(std::span<const std::uint8_t> file) const override;
    bool editsFromMended() const override { return true; }
    void mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const override;
    edits::TextsFound textsFound(const Exiv2::Image &image, std::span<const std::uint8_t> file,
        const edits::WriteAsked &asked) const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    void exifBytesChanged(std::span<std::uint8_t> file) const override;
    bool decoderMayRead(std::span<const std::uint8_t> file) const override;
    std::optional<std::string> cutShort(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    void readWhole(Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
    QByteArray mendedForTheLibrary(std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::png
