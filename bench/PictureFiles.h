// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace bench {

// The picture as a whole file of the kind its suffix names, holding no
// metadata but the format's own: "jpg" (quality 90), "png" and "webp"
// (quality 95, as a camera's lossy WebP; a lossless one of a large picture
// takes minutes) through Qt's writers, "jp2" losslessly through OpenJPEG on
// up to threads threads, "psd" as uncompressed planes of red, green and
// blue. None where the kind cannot hold the picture.
QByteArray pictureFile(const QImage &picture, const QString &suffix, int threads = 1);

} // namespace bench
