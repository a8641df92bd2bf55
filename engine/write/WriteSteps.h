// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/WriteRequest.h"
#include "engine/records/exif/CarriedStructures.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/write/ContainerEdit.h"
#include "engine/write/EditedImage.h"
#include "engine/write/ValuesAsRead.h"
#include "engine/write/WrittenFile.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// A write of the edited metadata as named steps, each a small function that
// saveEdits calls in order:
//
//   plan -> rebuild -> edit in place, or mend the rebuild -> write out -> check -> replace
//
// The file was opened once (openForEditing). The plan says what the write
// names of each group and what the check is asked. The library then writes
// the edited metadata into a file of its own (the rebuild), keeping what it
// would lose of the Exif (maker notes, thumbnail, pointers) beside it. Where
// the format has an in-place editor, the original is edited where it stands
// and takes from the rebuild only the pieces the write names (an Exif block,
// an XMP packet, a comment): every other byte stays. Where it has none, or
// cannot edit soundly, the rebuild is finished by the mends it needs, as
// before. A TIFF-based file's structure is edited where it stands from the
// rebuild's directories, as changes over the original's bytes. Either way
// the finished file is written out (beside the original, or where a copy
// goes) from the original's unchanged ranges and the changes, the check
// reads it there beside the original, and only then does it replace the
// file.
namespace engine::write {

struct Plan
{
    engine::bridge::ImageKind kind;
    engine::check::WriteRequest request;
    // A digest of the IPTC that was current before is current after.
    bool refreshDigest = false;
    // A TIFF's digest summed its IPTC with the zeros that pad it, as some
    // writers sum it, rather than without, as Photoshop does; it stays so.
    bool digestWithPadding = false;
    // What the write names: the groups it changes.
    bool exifNamed = true;
    bool iptcNamed = true;
    bool xmpNamed = true;
    // The XMP properties the write changed, which its packet's text is
    // edited for; or every one it did not leave, where it empties the rest
    // or a clean takes the XMP.
    std::vector<ValuesAsRead::Property> xmpChanged;
    bool xmpEmptied = false;
    bool commentNamed = false;
    QByteArray comment;
    bool takeCameraSegments = false;
    bool takeThermalPosition = false;
};

// The library's file, written from the edited metadata, and what was kept
// beside it.
struct Rebuild
{
    // The original as it was read, which the library's writing leaves as
    // it is: it writes from a copy of its own.
    std::span<const std::uint8_t> original;
    // What the library's rebuild would lose of the Exif, kept beside it;
    // none where an in-place edit leaves the Exif where it stands and it
    // could not be kept.
    std::optional<engine::bridge::CarriedStructures> carried;
    std::optional<std::string> notKept;
    // A PGF's metadata image as read.
    QByteArray pgfMetadata;
    // The library's bytes, open until the write ends.
    std::unique_ptr<Exiv2::IoCloser> open;
    std::span<std::uint8_t> written;

    std::span<const std::uint8_t> asRead() const { return original; }
};

// The finished file's bytes: its own, or the rebuild's where it took them
// as they were.
struct Finished
{
    QByteArray owned;
    std::span<const std::uint8_t> bytes;
    bool inPlace = false;
    // A file edited where it stands: the changes over the original alone,
    // the bytes not held.
    std::optional<Splices> splices = std::nullopt;

    // The changes over the original that make it.
    Splices changes(std::uint64_t originalSize) const;
};

// Whether the format has an in-place editor: where a write leaves its Exif
// alone, the Exif stays where it stands, as it is.
bool editsInPlace(int imageType);

Plan plan(const engine::bridge::EditedImage &edited, const engine::bridge::SavedContent &content);

Rebuild rebuild(const engine::bridge::EditedImage &edited, const Plan &planned);

// The original edited where it stands by its format's editor; none where the
// format has none, and the mended rebuild where the editor that takes its
// pieces from it cannot edit soundly.
std::optional<Finished> editInPlace(const engine::bridge::EditedImage &edited,
    const engine::bridge::SavedContent &content, const Plan &planned, Rebuild &rebuilt);

// The rebuild with what the library leaves behind mended and what was kept
// placed.
Finished mendRebuild(const engine::bridge::EditedImage &edited, const engine::bridge::SavedContent &content,
    const Plan &planned, Rebuild &rebuilt);

// The finished file written out: beside the file read, to replace it once
// committed, or where into puts a copy. Throws with the reason where it
// cannot be.
WrittenFile writeOut(const engine::bridge::EditedImage &edited, const QString &path, const Finished &finished,
    const MetadataOperation::Destination &into);

// Throws, so that the file stays as it was, where the written file does not
// read back, the camera's data would not survive, or the check of the whole
// file or the caller's refuses it.
void check(const engine::bridge::EditedImage &edited, const QString &path, const Plan &planned,
    const Rebuild &rebuilt, const Finished &finished, const WrittenFile &file,
    const MetadataOperation::WrittenFileCheck &wholeFile, const engine::bridge::WrittenCheck &written);

// Throws, so that the file stays as another program left it, where that
// program cut the original (or the written file) short while the write read
// its mapped pages, which then read as zeroes: whatever the steps concluded
// from them stands on bytes the file never held.
void refuseWhereCutShort(const engine::bridge::EditedImage &edited, const WrittenFile *file);

} // namespace engine::write
