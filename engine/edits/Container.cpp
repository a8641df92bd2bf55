// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/Container.h"

#include <exiv2/xmp_exiv2.hpp>

namespace engine::edits {

std::uint16_t Container::xmpLayout() const
{
    // Asks the library to write XMP in its compact layout.
    return Exiv2::XmpParser::useCompactFormat;
}

// No Exif block is found in the bytes here; the bytes are not looked at.
std::optional<records::tiff::ExifInFile> Container::exifOf(std::span<const std::uint8_t>) const
{
    return std::nullopt;
}

void Container::exifBytesChanged(std::span<std::uint8_t>) const { }

// The room does not depend on the bytes: it is always exifRoom().
std::size_t Container::blockRoom(std::span<const std::uint8_t>) const
{
    return exifRoom();
}

std::optional<PictureDensity> Container::pictureDensity(std::span<const std::uint8_t>) const
{
    return std::nullopt;
}

std::optional<std::string> Container::cutShort(std::span<const std::uint8_t>, walks::WalkBudget &) const
{
    return std::nullopt;
}

std::optional<std::string> Container::beyondTheLibrary(std::span<const std::uint8_t>) const
{
    return std::nullopt;
}

// The decoder is let read any bytes.
bool Container::decoderMayRead(std::span<const std::uint8_t>) const
{
    return true;
}

void Container::forEachResourceBlock(
    std::uint8_t *, long, const std::function<void(std::uint8_t *block, long blockSize)> &) const
{ }

bool Container::holdsCameraData(std::span<const std::uint8_t>, walks::WalkBudget &) const
{
    return false;
}

bool Container::holdsThermalPosition(std::span<const std::uint8_t>, walks::WalkBudget &) const
{
    return false;
}

// An empty result: no bytes are built without resources here.
QByteArray Container::withoutResources(std::uint8_t *, long, const std::vector<std::uint16_t> &) const
{
    return QByteArray();
}

Exiv2::Blob Container::storedIptc(const Exiv2::Image &, std::span<const std::uint8_t>) const
{
    return {};
}

void Container::readWhole(Exiv2::Image &, std::span<const std::uint8_t>) const { }

QByteArray Container::mendedForTheLibrary(std::span<const std::uint8_t>) const
{
    return QByteArray();
}

QByteArray Container::withExifBlock(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
    const QByteArray &, walks::WalkBudget &) const
{
    return QByteArray();
}

void Container::placeFurtherParts(
    std::span<const std::uint8_t>, std::span<std::uint8_t>, walks::WalkBudget &) const
{ }

// The placing function maps no position: every query gets an empty optional.
Container::PlacesAfterWrite Container::placesAfterWrite(
    std::span<const std::uint8_t>, std::span<const std::uint8_t>, walks::WalkBudget &) const
{
    return [](std::size_t, std::size_t) { return std::optional<std::size_t>(); };
}

// No splices are offered for any edit.
std::optional<Splices> Container::edit(const ContainerEdit &) const
{
    return std::nullopt;
}

// Does no more than takeWhatOnlyOthersRead, which leaves the rebuilt bytes as they are here.
void Container::mendRebuild(RebuiltBytes &rebuilt, const RebuildMend &asked) const
{
    takeWhatOnlyOthersRead(rebuilt, asked);
}

void Container::takeWhatOnlyOthersRead(RebuiltBytes &, const RebuildMend &) const { }

TextsFound Container::textsFound(
    const Exiv2::Image &, std::span<const std::uint8_t>, const WriteAsked &) const
{
    return {};
}

PartsOthersKeep Container::partsOthersKeep(std::span<const std::uint8_t>, walks::WalkBudget &) const
{
    return {};
}

bool Container::adoptsXmpFromElsewhere(Exiv2::Image &, std::span<const std::uint8_t>) const
{
    return false;
}

} // namespace engine::edits
