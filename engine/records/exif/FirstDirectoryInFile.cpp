// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/FirstDirectoryInFile.h"

#include <algorithm>
#include <span>

namespace engine::records::exif {

using namespace engine::edits;
using namespace engine::records::tiff;

void changeFirstDirectory(Exiv2::byte *written, long size, const ImageKind &kind,
    const std::function<bool(const FirstDirectoryInFile &found)> &change)
{
    // A negative size is taken as zero bytes.
    const std::span<Exiv2::byte> file(written, std::size_t(std::max(size, 0L)));
    std::optional<ExifInFile> exif = kind.format().exifOf(file);
    if (!exif || exif->decoded)
        return;
    ExifDirectories directories = exifDirectories(exif->tiff);
    if (!directories.image)
        return;
    // Offsets inside the TIFF structure count from here, so change can write at structure plus an
    // entry's offset.
    Exiv2::byte *structure = file.data() + exif->offsetInFile;
    // The format's copy of the Exif bytes is brought in step only when change reports that it
    // wrote something.
    if (change(FirstDirectoryInFile { std::move(*exif), std::move(*directories.image), structure }))
        kind.format().exifBytesChanged(file);
}

} // namespace engine::records::exif
