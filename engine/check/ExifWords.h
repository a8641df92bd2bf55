// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ExifInventory.h"

#include <string>

// How the result screen names what the Exif holds, as a person knows it:
// "the date taken in its Exif", "the F number of page 2", "the camera's
// preview", "page 5 of 6"; never a tag's number or a directory's.
namespace engine::check {

class ExifWords
{
public:
    ExifWords(const ExifInventory &original, bool tiff)
        : m_original(original)
        , m_tiff(tiff)
    { }

    // An entry of the directory: "the artist in its Exif".
    std::string entry(const Directory &directory, const Entry &entry) const;
    // What is lost with the directory, in a sentence: "its thumbnail would
    // be lost".
    std::string lost(const Directory &directory) const;

private:
    // Where the directory's values stand, after "in" or "of": "its Exif",
    // "page 2", "its thumbnail".
    std::string where(const Directory &directory) const;

    const ExifInventory &m_original;
    bool m_tiff = false;
};

} // namespace engine::check
