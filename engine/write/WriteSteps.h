// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/BridgeFrame.h"
#include "engine/ImageStructure.h"
#include "engine/carry/CarriedStructures.h"
#include "engine/check/WriteRequest.h"
#include "engine/write/ContainerEdit.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// A write of the edited metadata as named steps, each a small function that
// saveEdits calls in order:
//
//   plan -> rebuild -> edit in place, or mend the rebuild -> check -> replace
//
// The file was opened once (openForEditing). The plan says what the write
// names of each group and what the check is asked. The library then writes
// the edited metadata into a file of its own (the rebuild), keeping what it
// would lose of the Exif (maker notes, thumbnail, pointers) beside it. Where
// the format has an in-place editor, the original is edited where it stands
// and takes from the rebuild only the pieces the write names (an Exif block,
// an XMP packet, a comment): every other byte stays. Where it has none, or
// cannot edit soundly, the rebuild is finished by the mends it needs, as
// before. Either way the check reads the finished file beside the original,
// and only then does it replace the file.
namespace engine::write {

struct Plan
{
    engine::bridge::ImageKind kind;
    engine::check::WriteRequest request;
    // A digest of the IPTC that matched before matches after.
    bool refreshDigest = false;
    // What the write names: the groups it changes.
    bool exifNamed = true;
    bool iptcNamed = true;
    bool xmpNamed = true;
    bool commentNamed = false;
    QByteArray comment;
    bool takeCameraSegments = false;
    bool takeThermalPosition = false;
};

// The library's file, written from the edited metadata, and what was kept
// beside it.
struct Rebuild
{
    // The original as it was read: a TIFF-based file's bytes, which the
    // library may write into; the others' stay as they were.
    std::vector<std::uint8_t> unwritten;
    std::span<std::uint8_t> original;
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

    std::span<const std::uint8_t> asRead() const
    {
        return unwritten.empty() ? std::span<const std::uint8_t>(original)
                                 : std::span<const std::uint8_t>(unwritten);
    }
};

// The finished file's bytes: its own, or the rebuild's where it took them
// as they were.
struct Finished
{
    QByteArray owned;
    std::span<const std::uint8_t> bytes;
    bool inPlace = false;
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

// Throws, so that the file stays as it was, where the finished file does not
// read back, the camera's data would not survive, or the check of the whole
// file or the caller's refuses it.
void check(const engine::bridge::EditedImage &edited, const QString &path, const Plan &planned,
    const Rebuild &rebuilt, const Finished &finished, const MetadataOperation::WrittenFileCheck &wholeFile,
    const engine::bridge::WrittenCheck &written);

void replace(const engine::bridge::EditedImage &edited, const QString &path, const Finished &finished,
    const MetadataOperation::Destination &into);

} // namespace engine::write
