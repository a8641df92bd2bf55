// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/walks/WalkBudget.h"
#include "platform/SupportedImages.h"

#include <QSize>
#include <QString>

#include <exiv2/image.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// How a file reaches the library: its path, the checks before the library
// is handed it, and its metadata read, for a reading of what a list of
// photos or the form shows and for a write's opening alike.
namespace engine::read {

// The path's bytes in the locale's file name encoding, made absolute so that
// Exiv2 never takes a name for a URL or for standard input.
std::string pathBytes(const QString &path);

// Whether the library may read the opened image's metadata: what it would
// join, walk or copy, counted from the file's bytes, stays in proportion to
// them. Every other reading of a file's metadata (thumbnails, previews,
// pixel sizes) asks this first, as the engine's own reads do.
bool libraryMayRead(const Exiv2::Image &image);

// Reads the opened image's metadata where the library reads it in time and
// memory in proportion to the file's bytes (else throws with the reason),
// a JPEG's Exif whole where it goes on into further segments, spending the
// file's budget.
void readMetadataOf(Exiv2::Image &image, walks::WalkBudget &budget);

// Opens the file in place and reads its metadata. Only a regular file whose
// content is of a supported type is parsed (platform::SupportedImages).
platform::SupportedImages::OpenedFile openForReading(const QString &path);

// An image open for a reading of what a list of photos shows: a JPEG's
// segments ahead of its picture, all the library reads of it, in memory,
// read from the file in one or two reads rather than through the library's
// buffered reading and a map of the whole file; any other file as
// openForReading opens it. The checks and the budget are the same. With
// pixelSize given, the file's stored pixel size is measured through the same
// opening (from the head where it is a JPEG's) before its metadata is read,
// so it is there even where that reading fails.
struct ShownFile
{
    std::vector<Exiv2::byte> head;
    std::optional<platform::SupportedImages::OpenedFile> file;
    std::unique_ptr<Exiv2::Image> image;
};
ShownFile openForShowing(const QString &path, std::optional<QSize> *pixelSize = nullptr);

} // namespace engine::read
