// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/types.hpp>

#include <optional>
#include <span>
#include <string>

// What the library would copy to read a file's Exif, counted from the
// file's bytes before it parses them: it copies the value of every entry of
// a TIFF structure's directories and of a maker note it knows, so that 250
// entries naming one block of a megabyte cost it 250 MB. An Exif past what
// any photo comes near is not handed to it at all (what a format's own
// structure would cost it, each format counts: engine/formats).
namespace engine::records::exif {

// Why the library should not read the file's Exif, as the photo's listing
// says it: its directories and maker note name more than a few times its
// bytes; none when it reads them in proportion to their bytes. The walk
// spends the file's budget; one that runs out takes the Exif for one the
// library should not read.
std::optional<std::string> beyondTheLibrary(
    const records::tiff::ExifInFile &exif, std::size_t fileSize, walks::WalkBudget &budget);

} // namespace engine::records::exif
