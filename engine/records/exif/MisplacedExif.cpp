// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/MisplacedExif.h"

#include "engine/FieldPlaces.h"

#include <exiv2/tags.hpp>

#include <optional>

namespace engine::records::exif {

namespace {

// The first directory and the Exif directory share their tags' numbers;
// the other directories number theirs apart.
const char *otherDirectory(const std::string &group)
{
    if (group == "Image")
        return "Photo";
    if (group == "Photo")
        return "Image";
    return nullptr;
}

bool isKnownName(const std::string &tagName)
{
    return tagName.rfind("0x", 0) != 0;
}

// A field's copy in a directory other than its own that the library names
// as a value of that directory (a camera's date taken in the first
// directory, "Exif.Image.DateTimeOriginal" as TIFF/EP has it), but which
// other readers show as the field's value: the field's own key.
std::optional<std::string> fieldCopiedBy(const std::string &key)
{
    for (const engine::FieldPlace &place : engine::allFieldPlaces()) {
        if (place.container == engine::Container::Exif && place.holds == engine::Holds::Mirror
            && place.key == key)
            return std::string(fieldInfo(place.field).key);
    }
    return std::nullopt;
}

} // namespace

std::string homeKey(const Exiv2::Exifdatum &datum)
{
    if (const std::optional<std::string> field = fieldCopiedBy(datum.key()))
        return *field;
    const char *other = otherDirectory(datum.groupName());
    if (!other || isKnownName(datum.tagName()))
        return datum.key();
    const Exiv2::ExifKey home(datum.tag(), other);
    return isKnownName(home.tagName()) ? home.key() : datum.key();
}

bool isMisplacedCopy(const Exiv2::Exifdatum &datum, const Exiv2::ExifKey &key)
{
    return datum.tag() == key.tag() && datum.groupName() != key.groupName() && homeKey(datum) == key.key();
}

const char *directoryName(const Exiv2::Exifdatum &datum)
{
    return datum.groupName() == "Image" ? "the part of its Exif that describes the picture"
                                        : "the part of its Exif that holds the camera's settings";
}

} // namespace engine::records::exif
