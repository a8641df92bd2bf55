// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/LibraryCalls.h"

#include <QByteArray>
#include <QFile>

#include <exiv2/basicio.hpp>

namespace engine::edits {

QString textFromBytes(const std::string &bytes)
{
    const size_t end = bytes.find('\0');
    const QString text = QFile::decodeName(
        QByteArray(bytes.data(), static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end)));
    return text.isNull() ? QStringLiteral("") : text;
}

void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0) {
        read(nullptr, 0);
        return;
    }
    Exiv2::IoCloser closer(io);
    read(io.mmap(), long(io.size()));
    io.munmap();
}

bool supports(const Exiv2::Image &image, Exiv2::MetadataId group)
{
    return image.checkMode(group) != Exiv2::amNone;
}

} // namespace engine::edits
