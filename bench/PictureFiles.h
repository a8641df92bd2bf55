// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace bench {

// The picture as a whole file of the kind its suffix names, holding no
// metadata but the format's own: "jpg" (quality 90), "png" and "webp"
// (lossless) through Qt's writers, "jp2" losslessly through OpenJPEG on
// up to threads threads, "psd" as uncompressed planes of red, green and
// blue. None where the kind cannot hold the picture.
QByteArray pictureFile(const QImage &picture, const QString &suffix, int threads = 1);

} // namespace bench
