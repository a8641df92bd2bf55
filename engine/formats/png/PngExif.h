// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ClearChoices.h"
#include "engine/edits/WriteAsked.h"
#include "engine/formats/png/PngChunks.h"

#include <QByteArray>
#include <QString>

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>
#include <exiv2/iptc.hpp>

#include <optional>
#include <string>
#include <vector>

// What a written PNG needs beyond what Exiv2 0.27 does. The library writes
// a PNG's Exif as a "Raw profile type exif" text chunk, which readers take
// for non-standard; the PNG standard keeps Exif in an eXIf chunk, which the
// library reads as well. It takes the text under the keyword "Description"
// for its comment, and writes its own there, where readers take that text
// for the picture's description, which the Exif's repeats; the comment
// viewers show is the text under "Comment", which it does not read. And it
// knows nothing of the copies image converters and other programs keep
// beside its own chunks: text copies of the Exif and XMP values, texts of
// their own that repeat them ("Artist", "Copyright"), and a Photoshop
// profile ("Raw profile type 8bim") holding the IPTC a second time, which
// other readers show.
namespace engine::formats::png {

// A text copy that a write takes: its keyword, and the Exiv2 key of the
// value it copies.
struct TextCopy
{
    std::string keyword;
    std::string key;
};

using TextInStep = edits::TextInStep;

// What a write asks of the PNG's texts beyond the library's chunks.
struct PngTextWrite
{
    // The comment the texts under "Comment" are to hold, when the write
    // names it; an empty one takes them.
    std::optional<QString> comment = {};
    // The text copies of the values written, which go: the values
    // themselves hold what was written.
    std::vector<TextCopy> copies;
    // The write emptied the values it did not name, so every text copy goes.
    bool everyCopy = false;
    // The texts that repeat a written value in other words than a
    // converter's.
    std::vector<TextInStep> inStep = {};
};

// What a write or a clear asks of the PNG's texts.
struct PngTextEdit
{
    // The clear's choices: the comment texts and the text copies of what
    // they take go with them.
    edits::ClearChoices taken;
    // In the small PNG that holds a PGF's metadata, the library does not
    // read the comment, so its text under "Description" is one too.
    bool descriptionIsComment = false;
    // When the IPTC changed, what a Photoshop profile's copy of it is to
    // hold; empty takes it out.
    std::optional<Exiv2::IptcData> iptc;
    PngTextWrite write;
    // The library reads a PNG's texts under "Description" as its comment,
    // and writes its own in their place: the original's, where given,
    // stand in the written PNG instead (after its header), each taken or
    // brought in step as any other text.
    std::optional<std::vector<QByteArray>> descriptions = {};
};

// What a write or a clean asks of a PNG's texts; ofPgf: of the small PNG
// that holds a PGF's metadata, whose text copies the write leaves.
PngTextEdit pngTextEditOf(const Exiv2::Image &image, const edits::WriteAsked &asked, bool ofPgf);

// The whole text chunks of the PNG under a keyword, in order.
std::vector<QByteArray> pngTextChunks(const Exiv2::byte *data, long size, std::string_view keyword);

// What the PNG's texts hold of what the edit asks.
using PngTexts = edits::TextsFound;
PngTexts findPngTexts(const Exiv2::byte *data, long size, const PngTextEdit &edit);

// The written PNG with the Exif in an eXIf chunk where the library left
// such a text chunk, without the texts the edit takes, and with its comment
// texts and Photoshop profiles' IPTC in step; null when there was nothing
// to change. One pass over the chunks; a text it would have to read to
// bring in step or take for a write, and cannot, stays as it is.
QByteArray finishedPng(const Exiv2::byte *data, long size, const Exiv2::ExifData &exif,
    Exiv2::ByteOrder order, const PngTextEdit &edit);

} // namespace engine::formats::png
