// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/ExifWords.h"

#include "engine/check/ExifTagNames.h"
#include "engine/check/ExifTags.h"

namespace engine::check {

namespace {

// Maker-note directories and the directories found inside a maker note count alike, so `entry`
// gives both the same name and not a tag's name.
bool inNote(const Directory &directory)
{
    return directory.kind == DirectoryKind::MakerNote || directory.kind == DirectoryKind::NoteDirectory;
}

// Gives the tag table's group for a kind, so that a tag number can be looked up by name. Other
// kinds, such as maker data and the raw header, give none, and `entry` then falls back to "a value
// of ...".
std::optional<TagGroup> groupOf(DirectoryKind kind)
{
    switch (kind) {
    case DirectoryKind::Page:
    case DirectoryKind::SubImage:
        return TagGroup::Image;
    case DirectoryKind::Exif:
        return TagGroup::Photo;
    case DirectoryKind::Gps:
        return TagGroup::GpsInfo;
    case DirectoryKind::Interoperability:
        return TagGroup::Interoperability;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string ExifWords::where(const Directory &directory) const
{
    switch (directory.kind) {
    case DirectoryKind::Page:
        // A TIFF of several pages names each page by its number ("page 3"), and a TIFF of one page
        // is "the file". Elsewhere page 1 is the Exif's main directory and page 2 its thumbnail's,
        // so page 4 of a JPEG reads "a further picture in its Exif".
        if (m_tiff && m_original.pages > 1)
            return "page " + std::to_string(directory.page);
        if (m_tiff)
            return "the file";
        if (directory.page == 1)
            return "its Exif";
        return directory.page == 2 ? "its thumbnail" : "a further picture in its Exif";
    case DirectoryKind::SubImage:
        return "a picture it holds beside the main one";
    case DirectoryKind::MakersOwn:
        return "the " + makerName(m_original) + " data in its Exif";
    case DirectoryKind::MakerNote:
    case DirectoryKind::NoteDirectory:
        return "its maker note";
    case DirectoryKind::RawHeader:
        return "its raw file's header";
    default:
        return "its Exif";
    }
}

std::string ExifWords::entry(const Directory &directory, const Entry &entry) const
{
    // An entry that holds the whole maker note is named as the note, whatever directory holds it.
    if (entry.names == Entry::Names::MakerNote)
        return "its maker note";
    // Entries that point at picture data are named by the picture. Outside a TIFF that is the
    // thumbnail. In a TIFF the thumbnail tag is still the thumbnail, page 1's data is "its
    // picture" and page 3's is "the picture of page 3".
    if (entry.names == Entry::Names::Blocks) {
        if (inNote(directory))
            return "the camera's preview";
        if (!m_tiff || entry.tag == tags::thumbnail)
            return "its thumbnail";
        if (directory.kind == DirectoryKind::SubImage)
            return "a picture it holds beside the main one";
        return directory.page == 1 ? "its picture" : "the picture of page " + std::to_string(directory.page);
    }
    // Values inside a maker note get no tag name, since the table only knows the standard groups.
    if (inNote(directory))
        return "a setting the camera recorded in its maker note";
    const std::optional<TagGroup> group = groupOf(directory.kind);
    const std::optional<TagName> name = group ? tagOf(*group, entry.tag) : std::nullopt;
    const std::string in = where(directory);
    // A kind without a group, or a number the table lacks, gives the place alone: "a value of its
    // thumbnail".
    if (!name)
        return "a value of " + in;
    const std::string words = wordsOf(*name);
    // Where the name says it already: "the Exif version".
    if (in == "its Exif" && words.find("Exif") != std::string::npos)
        return "the " + words;
    // After a page the join is "of" ("the F number of page 2"); otherwise it is "in" ("the F
    // number in its thumbnail").
    return "the " + words + (in.starts_with("page") ? " of " : " in ") + in;
}

std::string ExifWords::lost(const Directory &directory) const
{
    switch (directory.kind) {
    case DirectoryKind::Page:
        // In a TIFF a page is placed among all pages: page 2 of a six-page file reads "page 2 of 6
        // would be lost".
        if (m_tiff)
            return "page " + std::to_string(directory.page) + " of " + std::to_string(m_original.pages)
                + " would be lost";
        return directory.page == 1 ? "its Exif would be lost"
            : directory.page == 2  ? "its thumbnail would be lost"
                                   : "a further picture in its Exif would be lost";
    case DirectoryKind::SubImage:
        return "a picture it holds beside the main one would be lost";
    case DirectoryKind::Exif:
        return "the camera's settings in its Exif (exposure, lens, dates) would be lost";
    case DirectoryKind::Gps:
        return "its GPS position would be lost";
    case DirectoryKind::Interoperability:
        return "its Exif's interoperability information would be lost";
    case DirectoryKind::MakersOwn:
        return "the " + makerName(m_original) + " data in its Exif would be lost";
    case DirectoryKind::MakerNote:
        return "its maker note would be lost";
    case DirectoryKind::NoteDirectory:
        return "a part of its maker note would be lost";
    case DirectoryKind::RawHeader:
        return "its raw picture would no longer be found";
    }
    // A kind value that no case above matches ends here.
    return "its Exif would be lost";
}

} // namespace engine::check
