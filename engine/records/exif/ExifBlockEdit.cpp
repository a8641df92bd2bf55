// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifBlockEdit.h"

namespace engine::bridge {

std::optional<QByteArray> editedExifBlock(const ExifBlockEdit &edit)
{
    if (edit.rebuilt.size() > edit.largest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(edit.rebuilt.data()), qsizetype(edit.rebuilt.size()));
}

} // namespace engine::bridge
