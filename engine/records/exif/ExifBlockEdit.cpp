// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifBlockEdit.h"

#include <string_view>

namespace engine::records::exif {

namespace {

constexpr std::string_view exifName("Exif\0\0", 6);

// Whether the block starts with the "Exif" name some containers keep ahead
// of the TIFF structure.
bool named(std::span<const std::uint8_t> block)
{
    return block.size() >= exifName.size()
        && std::string_view(reinterpret_cast<const char *>(block.data()), exifName.size()) == exifName;
}

} // namespace

std::optional<QByteArray> editedExifBlock(const ExifBlockEdit &edit)
{
    // The block edited in place is its TIFF structure; a container that
    // keeps it after the "Exif" name keeps the name.
    if (edit.inPlace && !edit.rebuilt.empty()) {
        const QByteArray edited
            = edit.inPlace(named(edit.rebuilt) ? edit.rebuilt.subspan(exifName.size()) : edit.rebuilt);
        const QByteArray block = !edited.isNull() && named(edit.original)
            ? QByteArray(exifName.data(), qsizetype(exifName.size())) + edited
            : edited;
        if (!block.isNull() && std::size_t(block.size()) <= edit.largest)
            return block;
    }
    if (edit.rebuilt.size() > edit.largest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(edit.rebuilt.data()), qsizetype(edit.rebuilt.size()));
}

} // namespace engine::records::exif
