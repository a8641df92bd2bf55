// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MetadataOperation.h"
#include "engine/check/WriteRequest.h"
#include "engine/edits/ClearChoices.h"
#include "engine/edits/FailureWords.h"
#include "engine/edits/FileBytes.h"
#include "engine/edits/LibraryCalls.h"
#include "engine/edits/ValuesAsRead.h"
#include "engine/edits/WriteAsked.h"
#include "engine/walks/WalkBudget.h"
#include "engine/write/FileReplace.h"
#include "platform/SupportedImages.h"

#include <QSize>
#include <QString>

#include <exiv2/error.hpp>
#include <exiv2/image.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The photo a write or a clean works on: the file opened once for editing,
// its bytes and the library's image over them, and how its edits reach the
// file.
namespace engine::write {

// An image open for editing: the file, still open, its bytes as they stand
// (a large file's mapped, never changed, read once), and the library's
// image over them; where the library's writing of the format may change
// what it reads (a TIFF-based file), over a copy of them that only it may
// change (libraryBytes), so that the library never rewrites the user's file
// itself. The bytes outlive the image that reads them. The walks over the
// file's bytes, and over the bytes written from them, spend its one
// budget, which an edit spends through a const image.
struct EditedImage
{
    // Where it stands while a write of it waits to be committed.
    std::unique_ptr<ReplaceableFile> file;
    edits::FileBytes bytes;
    long size = 0;
    edits::FileBytes libraryBytes;
    // Where the entries of the layers hidden from the library stand.
    std::vector<std::size_t> layersHidden;
    std::unique_ptr<Exiv2::Image> image;
    std::unique_ptr<walks::WalkBudget> budget;
    // The IPTC and XMP as read, beside which the image's show what an
    // edit set or removed.
    edits::ValuesAsRead asRead = {};
    // Whether the XMP was read from a JPEG segment whose header the library
    // does not know (SpacedXmpHeader), which the write leaves out.
    bool spacedXmp = false;
};

// Whether an edit needs the XMP's values, or only its packet: a write that
// takes the whole XMP does not, and the toolkit, which reads one file at a
// time in the whole program, is spared parsing a JPEG's.
enum class XmpValues : std::uint8_t { Read, PacketOnly };

// Maps the file and reads its metadata from there. Only a regular file
// whose content is of a supported type is parsed.
EditedImage openForEditing(const QString &path, XmpValues xmp = XmpValues::Read);

// Hands opened the small picture of the photo made from the opening's reading.
void showOpened(const EditedImage &edited, const MetadataOperation::Opened &opened);

// Whether the library's comment is the file's own comment (a JPEG's comment
// segment): what it reads as a PNG's is the text under "Description",
// which is the description's copy, and which it must neither write nor
// take as a comment.
bool holdsOwnComment(const Exiv2::Image &image);

// Writes the edited metadata into the in-memory image, writes the finished
// file (by default beside the file that was read, else where into puts it),
// checks that it reads back, hands it to check (which throws to keep the
// file as it was), and only then lets it replace the file read, in one
// step. A Photoshop digest of the IPTC that was current before is current
// after, in every format; when the edit changed the IPTC, a PNG's
// Photoshop profile holds the new IPTC too. What the library leaves of the
// groups a clear takes (a JPEG's comments after the first, the camera's own
// segments and a thermal camera's GPS record, a PNG's texts under "Comment"
// and its text copies of the Exif and XMP) goes, and a JPEG's further
// comment segments, a PNG's comment texts and its text copies follow what a
// write wrote.
// It gives what the result screen will list of the photo, which the
// check of the whole file takes for copies the write leaves on purpose.
using WrittenCheck = std::function<Shortfalls(const Exiv2::Image &written)>;
struct SavedContent
{
    // What the write or the clean asks of every part of the file, beyond
    // the values it hands the library: the IPTC's state, the groups a clean
    // takes, the comment a write gives the file when it names one (a JPEG
    // keeps only the library's comment segment, and a PNG's comment texts
    // follow), the keys it wrote.
    edits::WriteAsked asked;
    // What the user asked, as the check of the written file reads it.
    check::WriteRequest request = {};
    // The write leaves every Exif value as it was read, so that the Exif
    // may stay where it stands.
    bool exifKept = false;
};
// Before check, the whole written file must pass wholeFile, which sees it
// beside the original; without one, nothing is written.
// The write lets go of the image and the file's bytes before it waits for
// the disk, so that writes waiting there at once hold little memory; only
// the open file stays. With uncommitted given, a write in place hands its
// file over there rather than committing it: a small photo's with the check
// of the whole file still to pass before it commits, holding both files'
// bytes until then (or until the caller runs it at once); a large photo's
// checked.
void saveEdits(EditedImage &edited, const QString &path, const SavedContent &content,
    const MetadataOperation::WrittenFileCheck &wholeFile, const WrittenCheck &check = {},
    const MetadataOperation::Destination &into = {},
    std::optional<PendingReplacement> *uncommitted = nullptr);

// The written bytes as the library reads them, for the check; throws where
// they do not read.
Exiv2::Image::AutoPtr readWritten(
    std::span<const Exiv2::byte> written, const QString &path, walks::WalkBudget &budget);

// For an edit that changes nothing: the file stays as it is, and a copy in
// the making takes its bytes as they are.
void keepAsItIs(const EditedImage &edited, const MetadataOperation::Destination &into);

} // namespace engine::write
