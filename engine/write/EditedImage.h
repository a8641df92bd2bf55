// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ClearChoices.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WriteRequest.h"
#include "engine/formats/png/PngExif.h"
#include "engine/walks/WalkBudget.h"
#include "engine/write/FailureWords.h"
#include "engine/write/FileBytes.h"
#include "engine/write/FileReplace.h"
#include "engine/write/ValuesAsRead.h"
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

// What every operation of MetadataOperation shares: how a path reaches Exiv2,
// how an image is opened for reading or for editing, how edits reach the
// file, and how a failure is reported.
namespace engine::bridge {

void reportExiv2Error(const Exiv2::AnyError &error);
void reportOtherError();

// Some of the library's parsers and writers throw standard exceptions on
// damaged files (an overflow, a size no vector holds) instead of its own
// errors; the operation fails with their message all the same.
template <typename Step> void withTheLibrarysReason(const char *doing, Step &&step)
{
    try {
        step();
    } catch (const Exiv2::AnyError &) {
        throw;
    } catch (const std::exception &error) {
        throw WordedError("the file is damaged", std::string(doing) + ": " + error.what());
    }
}

// Runs one operation's body so that no exception leaves it: an Exiv2 error
// prints "*** error exiv2 exception '<message>' ***", anything else
// "*** error exception ***", on standard error. True when the body ran to
// its end.
// Whether the last write or clear on this thread left the file as it was:
// nothing it asked for changed a byte of it.
bool &leftAsItWasOnThisThread();

template <typename Body> bool runGuarded(Body &&body) noexcept
{
    leftAsItWasOnThisThread() = false;
    try {
        body();
        return true;
    } catch (const Exiv2::AnyError &error) {
        reportExiv2Error(error);
    } catch (...) {
        reportOtherError();
    }
    return false;
}

// The path's bytes in the locale's file name encoding, made absolute so that
// Exiv2 never takes a name for a URL or for standard input.
std::string pathBytes(const QString &path);
// Bytes that came out of Exiv2, up to the first NUL, in that same encoding.
QString textFromBytes(const std::string &bytes);

// Whether the library may read the opened image's metadata: what it would
// join, walk or copy, counted from the file's bytes, stays in proportion to
// them. Every other reading of a file's metadata (thumbnails, previews,
// pixel sizes) asks this first, as the engine's own reads do.
bool libraryMayRead(const Exiv2::Image &image);

// Opens the file in place and reads its metadata. Only a regular file whose
// content is of a supported type is parsed (platform::SupportedImages).
platform::SupportedImages::OpenedFile openForReading(const QString &path);

// An image open for a reading of what a list of photos shows: a JPEG's
// segments ahead of its picture, all the library reads of it, in memory,
// read from the file in one or two reads rather than through the library's
// buffered reading and a map of the whole file; any other file as
// openForReading opens it. The checks and the budget are the same. With
// pixelSize given, the file's stored pixel size is measured through the same
// opening (from the head where it is a JPEG's) before its metadata is read,
// so it is there even where that reading fails.
struct ShownFile
{
    std::vector<Exiv2::byte> head;
    std::optional<platform::SupportedImages::OpenedFile> file;
    std::unique_ptr<Exiv2::Image> image;
};
ShownFile openForShowing(const QString &path, std::optional<QSize> *pixelSize = nullptr);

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
    std::optional<ReplaceableFile> file;
    write::FileBytes bytes;
    long size = 0;
    write::FileBytes libraryBytes;
    std::unique_ptr<Exiv2::Image> image;
    std::unique_ptr<WalkBudget> budget;
    // The IPTC and XMP as read, beside which the image's show what an
    // edit set or removed.
    write::ValuesAsRead asRead = {};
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

// Calls read with the bytes of the image's file as they are now; with none
// when it cannot be opened.
void readFileBytes(const Exiv2::Image &image, const std::function<void(const Exiv2::byte *, long)> &read);

// Whether the image's format holds the group at all (read-only counts).
bool supports(const Exiv2::Image &image, Exiv2::MetadataId group);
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
enum class IptcContent { Kept, ChangedWithXmp, Changed };
struct SavedContent
{
    IptcContent iptc = IptcContent::Kept;
    ClearChoices taken;
    // The comment a write gives the file, when it names one: a JPEG keeps
    // only the library's comment segment, and a PNG's comment texts follow.
    std::optional<QString> comment = {};
    // What else a write asks of a PNG's texts.
    PngTextWrite pngWrite = {};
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
// the open file stays.
void saveEdits(EditedImage &edited, const QString &path, const SavedContent &content,
    const MetadataOperation::WrittenFileCheck &wholeFile, const WrittenCheck &check = {},
    const MetadataOperation::Destination &into = {});

// The written bytes as the library reads them, for the check; throws where
// they do not read.
Exiv2::Image::AutoPtr readWritten(
    std::span<const Exiv2::byte> written, const QString &path, WalkBudget &budget);

// What the edit asks of a PNG's texts, or of those of the PNG that holds a
// PGF's metadata.
PngTextEdit pngTextEdit(const Exiv2::Image &image, const SavedContent &content);

// For an edit that changes nothing: the file stays as it is, and a copy in
// the making takes its bytes as they are.
void keepAsItIs(const EditedImage &edited, const MetadataOperation::Destination &into);

} // namespace engine::bridge
