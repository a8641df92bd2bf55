// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/Containers.h"

#include "engine/formats/exv/ExvContainer.h"
#include "engine/formats/jp2/Jp2Container.h"
#include "engine/formats/jpeg/JpegContainer.h"
#include "engine/formats/pgf/PgfContainer.h"
#include "engine/formats/png/PngContainer.h"
#include "engine/formats/psd/PsdContainer.h"
#include "engine/formats/tiff/TiffContainer.h"
#include "engine/formats/webp/WebpContainer.h"
#include "engine/records/exif/ExifCost.h"
#include "engine/records/exif/ExifTagRules.h"

#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <array>
#include <utility>

namespace engine::formats {

namespace {

// A type the program does not edit: it knows no structure of it.
class NoContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override
    {
        const QString suffix = QFileInfo(path).suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("image") : suffix;
    }
    bool opens(std::span<const std::uint8_t>) const override { return false; }
    // Nothing is known of how the library writes it: it gets a copy.
    bool libraryWritesApart() const override { return false; }
};

const jpeg::JpegContainer jpegFormat;
const exv::ExvContainer exvFormat;
const png::PngContainer pngFormat;
const webp::WebpContainer webpFormat;
const jp2::Jp2Container jp2Format;
const psd::PsdContainer psdFormat;
const pgf::PgfContainer pgfFormat;
const tiff::TiffContainer tiffFormat;
const tiff::TiffContainer cr2Format(QStringLiteral("CR2"), true, true);
const tiff::TiffContainer orfFormat(QStringLiteral("ORF"), true);
const NoContainer noFormat;

// Each format the program edits, by the library's type of it, in the order
// a file's first bytes are tried against them.
const std::array<std::pair<int, const edits::Container *>, 10> formatsByType { {
    { Exiv2::ImageType::jpeg, &jpegFormat },
    { Exiv2::ImageType::exv, &exvFormat },
    { Exiv2::ImageType::png, &pngFormat },
    { Exiv2::ImageType::webp, &webpFormat },
    { Exiv2::ImageType::jp2, &jp2Format },
    { Exiv2::ImageType::psd, &psdFormat },
    { Exiv2::ImageType::pgf, &pgfFormat },
    { Exiv2::ImageType::tiff, &tiffFormat },
    { Exiv2::ImageType::cr2, &cr2Format },
    { Exiv2::ImageType::orf, &orfFormat },
} };

} // namespace

const edits::Container &containerOf(int imageType)
{
    for (const auto &[type, container] : formatsByType) {
        if (type == imageType)
            return *container;
    }
    return noFormat;
}

const edits::Container &containerOf(const Exiv2::Image &image)
{
    return containerOf(image.imageType());
}

const edits::Container *containerOfFile(std::span<const std::uint8_t> file)
{
    for (const auto &[type, container] : formatsByType) {
        if (container->opens(file))
            return container;
    }
    return nullptr;
}

edits::ImageKind imageKind(const Exiv2::Image &image)
{
    return records::exif::imageKind(image, containerOf(image));
}

std::optional<std::string> cutShortReason(std::span<const std::uint8_t> file, walks::WalkBudget &budget)
{
    const edits::Container *container = containerOfFile(file);
    return container ? container->cutShort(file, budget) : std::nullopt;
}

bool decoderMayRead(std::span<const std::uint8_t> file)
{
    const edits::Container *container = containerOfFile(file);
    return !container || container->decoderMayRead(file);
}

std::optional<std::string> beyondTheLibrary(
    std::span<const std::uint8_t> file, const edits::ImageKind &kind, walks::WalkBudget &budget)
{
    if (std::optional<std::string> beyond = kind.format().beyondTheLibrary(file))
        return beyond;
    // What the walks over the file before spent of its budget, they spent
    // on structures that name the same bytes over and over.
    if (budget.spent())
        return "its structures name the same data over and over, more than a photo of its size does";
    const std::optional<records::tiff::ExifInFile> exif = kind.format().exifOf(file);
    return exif ? records::exif::beyondTheLibrary(*exif, file.size(), budget) : std::nullopt;
}

} // namespace engine::formats
