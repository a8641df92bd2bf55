// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a TIFF's small picture read strip by strip, from a file
// holding the input.
#include "platform/TiffThumbnail.h"

#include <QByteArray>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray path = [] {
        QByteArray name = qgetenv("TMPDIR");
        return (name.isEmpty() ? QByteArray("/tmp") : name) + "/fuzz-tiff-thumbnail-"
            + QByteArray::number(getpid()) + ".tif";
    }();
    if (FILE *file = std::fopen(path.constData(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        platform::TiffThumbnail::read(path, 100);
        std::remove(path.constData());
    }
    return 0;
}
