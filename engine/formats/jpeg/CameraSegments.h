// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/walks/WalkBudget.h"

#include <QByteArray>
#include <QString>

#include <exiv2/types.hpp>

// The segments some cameras write into a JPEG beside its Exif, holding the
// kind of data a maker note holds (the date taken, the model, its firmware
// and serial number): a Canon CIFF heap in APP0, a Casio QVCI block in
// APP1, a Kodak's FlashPix extensions (a screen nail, a sound, their dates)
// in APP2, a phone's camera attributes in APP7 (their chip maker names them),
// a GoPro's settings, serial number and media id in APP6, a Ricoh's notes
// (a place's name among them) in APP5, older cameras' text of their
// settings ("[picture info]", with the date taken and a serial number) in
// APP12. They go with the Exif, as the
// maker note does. A segment that begins as a CIFF heap but whose directories do not parse, or take more
// reading than the file's budget holds, cannot be told from another program's data, so it stays.
namespace engine::formats::jpeg {

enum class CameraSegment { None, Readable, Unreadable };
CameraSegment cameraSegmentOf(const JpegSegment &segment, walks::WalkBudget &budget);

// Whether the JPEG holds a readable one, and the JPEG without them (null
// when it holds none).
bool holdsCameraSegment(const Exiv2::byte *data, long size, walks::WalkBudget &budget);
QByteArray withoutCameraSegments(Exiv2::byte *data, long size, walks::WalkBudget &budget);

// "APP0" for the segment's marker.
QString markerName(Exiv2::byte marker);

} // namespace engine::formats::jpeg
