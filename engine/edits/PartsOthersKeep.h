// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

// What other programs keep in a format's own parts, where a write or a clean
// leaves it byte for byte (engine/write/ForeignCopies lists the photo with
// where the copy stays): a JPEG's segments of other programs and cameras,
// and its trailers after the picture.
namespace engine::edits {

struct PartsOthersKeep
{
    // The part ("APP12") another program keeps a comment, or a copyright,
    // in; empty when none does.
    QString commentSegment;
    QString copyrightSegment;
    // The IPTC datasets, by record and number, trailers after the picture
    // hold, and whether one cannot be read.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> trailerDatasets;
    bool unreadableTrailer = false;
    // Whether a camera keeps its own data in a trailer there, which holds
    // more than metadata (a second picture, a video).
    bool cameraTrailer = false;
    // The parts that begin as a camera's own but do not parse ("APP0").
    QStringList unreadableCameraSegments;
    // A thermal camera's own parts, which hold its data beside the thermal
    // picture and may hold a GPS record of its own: whether the file holds
    // them, whether their records read within their bounds, and whether one
    // is a GPS record; another's, which hold its data and settings.
    bool thermalSegments = false;
    bool thermalReadable = false;
    bool thermalPosition = false;
    bool thermalData = false;
    // A JPEG holds another copy of its Exif after the first, or a JPEG 2000
    // file one in a box of a picture editor's plug-in, which the library
    // neither reads nor writes; a clean of the Exif takes it. Such a JPEG
    // 2000 file's further copy of the IPTC, which a clean of the IPTC takes
    // and a write brings in step, and whether it does not read whole.
    bool furtherExif = false;
    bool furtherIptc = false;
    bool unreadableFurtherIptc = false;
};

} // namespace engine::edits
