// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ClearChoices.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a write or a clean asks of a file beyond the values it hands the
// library, in terms every format reads: what its own parts (a JPEG's comment
// segments, a PNG's texts and Photoshop profile) follow.
namespace engine::edits {

// How the write leaves the IPTC: as it was, changed with its copies in the
// XMP in step, or changed on its own.
enum class IptcContent : std::uint8_t { Kept, ChangedWithXmp, Changed };

// A text that repeats a value (an "Artist" beside the Exif's artist): where
// it holds what the value held, it takes what the value now holds, or goes
// with it. The Exiv2 key of the value.
struct TextInStep
{
    std::string keyword;
    QString held;
    std::optional<QString> now;
    std::string key;
};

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
    // The XMP properties that repeat a written value's copy in another
    // standard but held another value, which stay; and the copies that
    // follow a written value (the property, the key it follows).
    std::vector<std::string> keptXmp = {};
    std::vector<std::pair<std::string, std::string>> followingXmp = {};
    // The format's own texts that repeat a written or cleaned value in
    // other words (a PNG's "Artist" beside the Exif's artist).
    std::vector<TextInStep> textsInStep = {};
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
