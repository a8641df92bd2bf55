// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/WriteRequest.h"
#include "engine/edits/ContainerEdit.h"
#include "engine/edits/ValuesAsRead.h"
#include "engine/records/exif/CarriedStructures.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/write/EditedImage.h"
#include "engine/write/WrittenFile.h"
#include "platform/XmpToolkit.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// A write of the edited metadata as named steps, each a small function that
// saveEdits calls in order:
//
//   plan -> rebuild -> edit in place, or mend the rebuild -> write out -> read back
//        -> check the whole file -> replace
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
// goes) from the original's unchanged ranges and the changes, the library
// reads it back, the check reads it there beside the original (for a batch,
// perhaps on the thread that then replaces the file), and only then does it
// replace the file.
namespace engine::write {

struct Plan
{
    records::exif::ImageKind kind;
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
    std::vector<edits::ValuesAsRead::Property> xmpChanged;
    bool xmpEmptied = false;
    bool commentNamed = false;
    QByteArray comment;
    bool takeCameraSegments = false;
    bool takeThermalPosition = false;
};

// What the write keeps of the Exif beside what the library encodes: the
// container's Exif block to edit where it stands, or what the library's
// rebuild would lose of it (maker notes, thumbnail, pointers); and the XMP
// packet it hands the library, edited in its own text where it can be.
struct Kept
{
    // None where an in-place edit leaves the Exif where it stands and what
    // it holds could not be kept.
    std::optional<records::exif::CarriedStructures> carried;
    std::optional<std::string> notKept;
    // Held until the edit is done.
    std::unique_ptr<platform::XmpToolkit::GivenPacket> xmp;
};

// The library's file, written from the edited metadata.
struct Rebuild
{
    // The library's bytes, open until the write ends.
    std::unique_ptr<Exiv2::IoCloser> open;
    std::span<std::uint8_t> written;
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
    std::optional<edits::Splices> splices = std::nullopt;

    // The changes over the original that make it.
    edits::Splices changes(std::uint64_t originalSize) const;
};

Plan plan(const write::EditedImage &edited, const write::SavedContent &content);

Kept keep(const write::EditedImage &edited, const Plan &planned);

// The original edited where it stands by its format's editor, from the
// pieces of metadata the library's encoders give (its Exif block, the XMP
// packet, the IPTC's datasets), never a rewritten file; none where the
// format has no such editor, the Exif must travel with what the library
// would lose, or the editor cannot edit soundly, where the library's
// rebuild serves.
std::optional<Finished> editWhereItStands(
    const write::EditedImage &edited, const write::SavedContent &content, const Plan &planned, Kept &kept);

// The library's rebuild of the whole file from the edited metadata.
Rebuild rebuild(const write::EditedImage &edited, const Plan &planned);

// The original edited where it stands, taking its pieces from the
// rebuild: a TIFF-based file's structure; a container's, where its editor
// takes them from the rebuild (the Exif travelled with what the library
// would lose). None where the format has no editor, and the mended rebuild
// where the editor cannot edit soundly.
std::optional<Finished> editFromRebuild(const write::EditedImage &edited, const write::SavedContent &content,
    const Plan &planned, Kept &kept, Rebuild &rebuilt);

// The rebuild with what the library leaves behind mended and what was kept
// placed.
Finished mendRebuild(const write::EditedImage &edited, const write::SavedContent &content,
    const Plan &planned, Kept &kept, Rebuild &rebuilt);

// The finished file written out: beside the file read, to replace it once
// committed, or where into puts a copy. Throws with the reason where it
// cannot be.
WrittenFile writeOut(const write::EditedImage &edited, const QString &path, const Finished &finished,
    const MetadataOperation::Destination &into);

// Throws, so that the file stays as it was, where the written file does not
// read back, the camera's data would not survive, or the caller's check
// refuses it. Gives what the check of the whole file is asked.
engine::check::WriteRequest readBack(const write::EditedImage &edited, const QString &path,
    const Plan &planned, const Kept &kept, const Finished &finished, const WrittenFile &file,
    const write::WrittenCheck &written);

// Throws, so that the file stays as it was, where the check of the whole
// file refuses it.
void checkWhole(const MetadataOperation::WrittenFileCheck &wholeFile, std::span<const std::uint8_t> original,
    std::span<const std::uint8_t> written, const engine::check::WriteRequest &request);

// Throws, so that the file stays as another program left it, where that
// program cut the original (or the written file) short while the write read
// its mapped pages, which then read as zeroes: whatever the steps concluded
// from them stands on bytes the file never held.
void refuseWhereCutShort(const write::EditedImage &edited, const WrittenFile *file);

} // namespace engine::write
