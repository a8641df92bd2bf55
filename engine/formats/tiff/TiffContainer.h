// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A TIFF-based file (a TIFF, a DNG, and the raw makers' formats the library
// reads as TIFF or of their own: CR2, ORF) as the write and the rooms below
// see it: its Exif is its own structure, pages, sub-images and all.
namespace engine::formats::tiff {

class TiffContainer final : public edits::Container
{
public:
    // name: what the format is called whatever its file's extension; empty
    // for the plain TIFF, which raw formats share and go by their own
    // extension. raw: a raw maker's format; rawDirectory: its header names
    // its raw data's directory (a CR2).
    explicit TiffContainer(QString name = {}, bool raw = false, bool rawDirectory = false)
        : m_name(std::move(name))
        , m_raw(raw)
        , m_rawDirectory(rawDirectory)
    { }

    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;
    bool tiffBased() const override { return true; }
    bool raw() const override { return m_raw; }
    bool headerNamesRawDirectory() const override { return m_rawDirectory; }
    bool libraryWritesApart() const override { return false; }
    edits::ExifStandard exifStandard() const override { return edits::ExifStandard::Uncompressed; }

    std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const override;
    std::optional<std::string> cutShort(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const override;
    Exiv2::Blob storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t> file) const override;

private:
    QString m_name;
    bool m_raw = false;
    bool m_rawDirectory = false;
};

} // namespace engine::formats::tiff
