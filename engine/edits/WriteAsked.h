// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ClearChoices.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a write or a clean asks of a file beyond the values it hands the
// library, in terms every format reads: what its own parts (a JPEG's comment
// segments, a PNG's texts and Photoshop profile) follow.
namespace engine::edits {

// How the write leaves the IPTC: as it was, changed with its copies in the
// XMP in step, or changed on its own.
enum class IptcContent : std::uint8_t { Kept, ChangedWithXmp, Changed };

struct WriteAsked
{
    IptcContent iptc = IptcContent::Kept;
    // The groups a clean takes.
    ClearChoices taken;
    // The comment a write gives the file, when it names one (empty takes it).
    std::optional<QString> comment = {};
    // The keys a write set or removed, and whether it emptied every value it
    // did not name: the copies other programs keep of them follow.
    std::vector<std::string> written = {};
    bool emptied = false;
};

// What a format's own texts hold of what a write or a clean asks.
struct TextsFound
{
    // The choices that find texts to take; under iptc, a Photoshop profile
    // whose IPTC is to change.
    ClearChoices found;
    // A Photoshop profile that cannot be read, so it stays as it is, with
    // any IPTC in it.
    bool unreadableProfile = false;
    // A readable profile's copies of the Exif and of the XMP, which stay.
    bool profileHoldsExif = false;
    bool profileHoldsXmp = false;
    // The keys of written values whose comment text or text copy holds
    // another value than the write gives: one the edit brings in step or
    // takes, and one it cannot, as it does not read.
    std::vector<std::string> oldValues;
};

} // namespace engine::edits
