// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A JPEG as the write and the rooms below see it: its Exif in its APP1
// segments (joined where a writer split it), its XMP, its Photoshop
// segments, its JFIF header's resolution, and what the library's reading of
// it leaves out.
namespace engine::formats::jpeg {

// The answers written inline here are fixed for every JPEG and do not depend on the bytes of the
// file that is asked about.
class JpegContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    edits::ExifStandard exifStandard() const override { return edits::ExifStandard::Compressed; }
    bool libraryDropsStripTags() const override { return true; }
    std::size_t exifRoom() const override;
    bool thumbnailMayLiePastTheExif() const override { return true; }
    // When an in-place edit encodes its pieces from the edited metadata rather than reading them
    // from the library's rebuild, it encodes the XMP packet in the layout returned here.
    std::uint16_t xmpLayout() const override;
    std::size_t mostXmpBytes() const override;
    bool keepsPacketText() const override { return true; }

    // This returns true for every file, so a JPEG is always offered for editing where it stands.
    bool editsInPlace() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;
    void mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const override;
    void takeWhatOnlyOthersRead(edits::RebuiltBytes &edited, const edits::RebuildMend &asked) const override;
    edits::PartsOthersKeep partsOthersKeep(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    edits::TextsFound textsFound(const Exiv2::Image &image, std::span<const std::uint8_t> file,
        const edits::WriteAsked &asked) const override;

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    std::size_t blockRoom(std::span<const std::uint8_t> file) const override;
    std::optional<edits::PictureDensity> pictureDensity(std::span<const std::uint8_t> file) const override;
    std::optional<std::string> cutShort(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    std::optional<std::string> beyondTheLibrary(std::span<const std::uint8_t> file) const override;
    // The data arrives as a writable pointer with a signed length, the same form the segment walks
    // use. Each visit receives a writable pointer and its own length.
    void forEachResourceBlock(std::uint8_t *data, long size,
        const std::function<void(std::uint8_t *block, long blockSize)> &visit) const override;
    bool holdsCameraData(std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    bool holdsThermalPosition(std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    QByteArray withoutResources(
        std::uint8_t *data, long size, const std::vector<std::uint16_t> &ids) const override;
    Exiv2::Blob storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
    void readWhole(Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
    QByteArray withExifBlock(std::span<const std::uint8_t> original, std::span<const std::uint8_t> written,
        const QByteArray &block, walks::WalkBudget &budget) const override;
    void placeFurtherParts(std::span<const std::uint8_t> original, std::span<std::uint8_t> written,
        walks::WalkBudget &budget) const override;
    // The result is a PlacesAfterWrite built from these two spans and this budget. Its constructor
    // keeps all three, so the bytes and the budget must outlive it.
    PlacesAfterWrite placesAfterWrite(std::span<const std::uint8_t> original,
        std::span<const std::uint8_t> written, walks::WalkBudget &budget) const override;
    bool adoptsXmpFromElsewhere(Exiv2::Image &image, std::span<const std::uint8_t> file) const override;
};

} // namespace engine::formats::jpeg
