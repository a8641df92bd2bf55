// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/WriteAsked.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exiv2/image.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A written value's copies in the other standards (the IPTC by-line and
// the Dublin Core creator beside the Exif artist, a PNG's "Artist" text),
// as the table of where each field lives pairs them. A copy that held what
// the field held before the write follows it, each in its own form (a list
// stays a list, a language alternative keeps its other languages); one
// that held another value is another person's, and stays. Dates follow
// rules of their own and are not taken here.
namespace engine::write {

using edits::TextInStep;

// An XMP property that follows a written value: the items it takes (none:
// it goes), as one text where it holds one, and the key it follows.
struct XmpCounterpart
{
    std::string property;
    QStringList items;
    QString text;
    std::string key;
};

struct CopiesInStep
{
    // The values with the Exif and IPTC copies that follow them.
    QVariantMap values;
    std::vector<XmpCounterpart> xmp;
    // The XMP properties that repeat a copy that follows, in its own
    // standard, but held another value: another person's, which stay.
    std::vector<std::string> keptXmp;
    std::vector<TextInStep> texts;
    // The written keys whose copy held their value and stays, and where.
    std::vector<std::pair<std::string, QString>> left;
};

// The copies in step with the values, from the image as it was read. None
// follow a write that empties the rest: what it does not name goes.
CopiesInStep copiesInStep(const QVariantMap &values, const Exiv2::Image &image, bool empty);

// The copies in a PNG's texts that a clean of the Exif takes with its
// values: those that hold what the Exif holds.
std::vector<TextInStep> textsRepeatingTheExif(const Exiv2::Image &image);

} // namespace engine::write
