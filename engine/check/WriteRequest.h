// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// What a user asked a write or a clean to change, as the user gave it: the
// values named by their keys, whether the write empties the rest, and the
// groups a clean takes. The writing hands it over as it received it, and
// says nothing of what it did; the check turns it into what may differ
// through tables of its own (RequestedChanges).
namespace engine::check {

struct RequestedValue
{
    // The value's key as a write receives it ("Exif.Image.Artist",
    // "Iptc.Application2.City", "Xmp.aux.Lens").
    std::string key;
    // Its value as text, UTF-8; none where the write removes it.
    std::optional<std::string> value;

    bool operator==(const RequestedValue &) const = default;
};

// The groups a clean takes.
struct CleanChoices
{
    // Every Exif value but the position, the orientation and the user
    // comment, and but what the picture needs.
    bool exif = false;
    bool orientation = false;
    bool gps = false;
    // The user comment and the file's own comments.
    bool comment = false;
    bool iptc = false;
    bool xmp = false;

    bool operator==(const CleanChoices &) const = default;
};

struct WriteRequest
{
    std::vector<RequestedValue> values;
    // A write that empties the Exif, IPTC and XMP values it does not name,
    // but for what the picture needs.
    bool emptiesTheRest = false;
    CleanChoices clean;
    // What the writing lists on the result screen as not done as asked: the
    // keys of values a copy of which keeps an older value (or that were not
    // written), and the choices of a clean ("iptc") that left a copy. The
    // only thing the check takes from the writing beside the two files.
    std::vector<std::string> listed = {};
    // Not what was asked, but how the files are handed: whether the
    // original and the written file are their files' own pages, mapped for
    // reading, so that the check lets the pages of each large block it
    // compared go back to the files and never holds both files whole.
    bool filesMapped = false;

    bool operator==(const WriteRequest &) const = default;
};

} // namespace engine::check
