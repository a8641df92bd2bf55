// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Camera photos no sample holds, made from copies of the samples: each
// true when it could be made.
namespace camerasamples {

// A Canon photo whose maker note another program moved without its
// offsets: the library, told a make it has no maker-note layout for, moves
// the note as its bytes when it makes room for a long artist, and the make
// is put back. Its note keeps the footer by which readers find its values.
bool movedMakerNote(const QString &canonJpeg, const QString &made);

// A copy whose thumbnail runs `past` bytes beyond the end of its Exif
// segment, into the file's next segment, where readers still find it.
bool thumbnailPastExif(const QString &jpeg, const QString &made, int past);

// A copy whose Exif segment another program cut short where its thumbnail
// starts, before the picture of another JPEG (its own segments left out):
// the thumbnail's pointer names that picture's bytes, which readers take
// for the thumbnail all the same.
bool exifCutBeforeThumbnail(const QString &jpeg, const QString &picture, const QString &made);

// A multi-picture JPEG: the main picture with an index segment after its
// Exif, and the second picture after the main one.
bool multiPicture(const QString &main, const QString &second, const QString &made);

// A copy whose first directory holds, among its others, an entry of no
// TIFF type whose tag comes before theirs.
bool entryOfNoType(const QString &jpeg, const QString &made);

// A copy of a Canon photo one of whose maker-note entries points astray: at
// data before the note; past the end of the Exif segment, into the
// segments that follow; or at the Exif segment's last bytes and past them.
enum class Astray { BeforeItself, PastTheExif, AcrossTheExifsEnd };
bool notePointingAstray(const QString &canonJpeg, const QString &made, Astray where);

// A copy of a Pentax photo whose preview, which its note names, follows the
// picture, where some cameras keep one too large for the Exif segment.
bool previewAfterPicture(const QString &pentaxJpeg, const QString &preview, const QString &made);

// A Pentax Optio 330's photo of the picture: its Exif little-endian, its
// maker note a bare big-endian directory whose offsets count from each
// entry's own first byte, with print settings; given a preview, the note
// names it as other Pentax notes do, and it follows the note.
bool optioPhoto(const QString &picture, const QString &made, const QByteArray &preview = {});

// A copy of the picture whose Exif is a TIFF header and a first directory
// of no entry; cut short where the directory's count ends, with cut.
bool emptyExif(const QString &picture, const QString &made, bool bigEndian, bool cut = false);

// A copy of the PNG holding IPTC in a converter's raw profile text, whose
// records' versions the library does not write as they stand: of a byte
// each; or, inTheCopy, of two, with a Photoshop profile holding the IPTC
// again with versions of its own.
bool pngWithIptcVersions(const QString &png, const QString &made, bool inTheCopy);

// A copy of the PNG holding a phone's Exif in a raw profile text, its make's
// value last, whose stated length is statedShort bytes short of what the
// text holds.
bool phonePngWithExifText(const QString &png, const QString &made, qsizetype statedShort);

// A copy of the PNG, whose Exif stands in a compressed text, with the text
// stating statedLong bytes more than it holds.
bool pngWithExifTextMisstated(const QString &png, const QString &made, qsizetype statedLong);

// A copy of the PNG, which holds its Exif in a text, with a further copy of
// the Exif in an eXIf chunk before its picture, as a program adds one that
// writes the artist and the copyright there: a few values of the first
// directory, big-endian. Given a description, a "Description" text holds it
// too, after the header.
bool pngWithExifChunk(const QString &png, const QString &made, const QByteArray &description = {});

// A phone's photo of the picture whose Exif directory holds its maker note
// four times, each note of its own.
bool phoneWithFourMakerNotes(const QString &picture, const QString &made);

// A camera photo's Exif and maker note copied by exiftool onto another
// picture (base; the photo itself for an Exiv2 sidecar), in the photo's
// byte order or the other.
struct CameraDataCopy
{
    QString camera;
    QString base;
    QString made;
    bool otherOrder = false;
};
bool copiedCameraData(const QList<CameraDataCopy> &copies);

// An Olympus raw file made from a TIFF: the same bytes under the raw
// file's header.
bool olympusRaw(const QString &tiff, const QString &made);

// A copy of a TIFF whose first directory names an interoperability
// directory, as a drone's thermal camera writes it.
bool interoperabilityInFirstDirectory(const QString &tiff, const QString &made);

// Copies of the thermal camera's photo FLIR_Vue_Pro_640.jpg: one whose GPS
// record, which holds no position there, holds this one; and one made
// from such a copy whose directory of records points the GPS record's
// entry past the end of the records.
bool thermalPosition(
    const QString &vueProJpeg, const QString &made, double latitude, double longitude, float altitude);
bool thermalRecordOutside(const QString &thermalJpeg, const QString &made);

// Makes a copy of the DNG sample IMG_1361.dng whole: the sample keeps its
// directories but not the picture data they name (its tiles, a preview, a
// sub-image), which end at 29,303,899 bytes; the copy holds zeros there,
// so that a write may keep it whole rather than leave it as it was, cut
// short.
bool wholeDng(const QString &copy);

} // namespace camerasamples
