// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

// The XMP properties that repeat an Exif value, so that a write leaves no
// old value where readers that prefer XMP look.
namespace engine::records::xmp {

// The properties of the TIFF, Exif and Exif extension namespaces that
// repeat a field's Exif tag, as the table of where each field lives gives
// them ("Exif.Image.Orientation" gives "Xmp.tiff.Orientation"); a GPS
// reference is repeated in its coordinate's property.
std::vector<std::string> xmpCopiesOf(const std::string &exifKey);

// Whether the XMP holds the property, as a value or as a structure's fields.
bool holdsProperty(const Exiv2::XmpData &xmp, const std::string &property);

// Gives every copy that xmp holds of the Exif keys the value exif now
// holds, in its XMP form, and removes the copies of the keys exif no
// longer holds; but for the dates' copies, which their own write brings in
// step (the write's date copies). The properties in kept stay as they are.
// True when xmp held any of them.
bool updateXmpCopies(Exiv2::XmpData &xmp, const Exiv2::ExifData &exif,
    const std::vector<std::string> &exifKeys, const std::vector<std::string> &kept = {});

// Gives the property the xmp holds the items, in the form it holds them:
// an array's items, a language alternative's default text (its other
// languages stay), a text; no items take it away. A property the xmp does
// not hold stays out.
void setInItsForm(
    Exiv2::XmpData &xmp, const std::string &property, const QStringList &items, const QString &text);

// The properties that repeat a field's IPTC dataset, as the IPTC Core
// pairs them ("Iptc.Application2.City" gives "Xmp.photoshop.City").
std::vector<std::string> xmpCopiesOfIptc(const std::string &iptcKey);

// The key and the XMP properties a write of it changes with it: the
// copies of an Exif or IPTC value; none beside an XMP key.
std::vector<std::string> keyAndXmpCopies(const std::string &key);

// The same for IPTC datasets: the copies xmp holds take the values iptc
// now holds, or go with them; the properties in kept stay as they are.
// True when every copy xmp holds of the datasets now agrees with them.
bool updateXmpCopiesOfIptc(Exiv2::XmpData &xmp, const Exiv2::IptcData &iptc,
    const std::vector<std::string> &iptcKeys, const std::vector<std::string> &kept);

} // namespace engine::records::xmp
