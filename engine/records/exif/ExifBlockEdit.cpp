// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifBlockEdit.h"

#include <algorithm>
#include <string_view>

namespace engine::bridge {

std::optional<QByteArray> editedExifBlock(const ExifBlockEdit &edit)
{
    // The block edited in place is its TIFF structure; a container that
    // keeps it after the "Exif" name keeps the name.
    constexpr std::string_view name("Exif\0\0", 6);
    const std::string_view head(
        reinterpret_cast<const char *>(edit.original.data()), std::min(edit.original.size(), name.size()));
    if (!edit.inPlace.isNull() && !edit.rebuilt.empty()) {
        const QByteArray block
            = head == name ? QByteArray(name.data(), qsizetype(name.size())) + edit.inPlace : edit.inPlace;
        if (std::size_t(block.size()) <= edit.largest)
            return block;
    }
    if (edit.rebuilt.size() > edit.largest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(edit.rebuilt.data()), qsizetype(edit.rebuilt.size()));
}

} // namespace engine::bridge
