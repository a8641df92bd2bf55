// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/XmpCopies.h"

#include "engine/FieldPlaces.h"
#include "engine/edits/LibraryCalls.h"
#include "engine/edits/ValueConversions.h"
#include "engine/records/iptc/IptcTexts.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace engine::records::xmp {

using namespace engine::records::iptc;

using namespace engine::edits;

namespace {

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// True for the property itself and for its items, fields and qualifiers:
// "Xmp.exif.Flash/exif:Fired" is part of "Xmp.exif.Flash", while "Xmp.exif.FlashEnergy" is not.
bool isPartOf(const std::string &key, const std::string &property)
{
    return key == property
        || (startsWith(key, property) && (key[property.size()] == '/' || key[property.size()] == '['));
}

// The pointer refers into exif and holds only while exif keeps that datum.
const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const std::string &key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found != exif.end() ? &*found : nullptr;
}

bool isDate(const std::string &exifKey)
{
    return exifKey == "Exif.Image.DateTime" || exifKey == "Exif.Photo.DateTimeOriginal"
        || exifKey == "Exif.Photo.DateTimeDigitized";
}

// The Exif value's items as XMP texts: dates in the XMP form, rationals as
// "numerator/denominator".
QStringList itemsOf(const Exiv2::Exifdatum &datum)
{
    // A comment's text goes through comment(); strings and undefined bytes give one item; every
    // other type gives one item per component.
    const Exiv2::Value &value = datum.value();
    if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&value))
        return { textFromBytes(comment->comment()) };
    switch (value.typeId()) {
    case Exiv2::asciiString:
    case Exiv2::string:
    case Exiv2::undefined:
        return { textFromBytes(value.toString()) };
    default:
        break;
    }
    QStringList items;
    for (long i = 0; i < value.count(); ++i)
        items << QString::fromStdString(value.toString(i));
    return items;
}

// "DDD,MM.mmmmmmR", the XMP form of a coordinate and its reference.
QString xmpCoordinate(const Exiv2::Exifdatum &coordinate, const Exiv2::Exifdatum *reference, bool latitude)
{
    // Sums up to three rationals as degrees, minutes and seconds, skipping any whose denominator
    // is zero: 48/1, 30/1 and 36/1 make 48.51, written "48,30.600000" followed by the hemisphere.
    double degrees = 0;
    for (long i = 0; i < std::min(coordinate.count(), 3L); ++i) {
        const Exiv2::Rational r = coordinate.toRational(i);
        if (r.second != 0)
            degrees += double(r.first) / double(r.second) / std::pow(60.0, double(i));
    }
    const double whole = std::floor(degrees);
    // Only the reference's first character counts, upper-cased; with no reference or an empty one,
    // north or east is taken.
    const QString ref
        = reference ? textFromBytes(reference->toString()).trimmed().left(1).toUpper() : QString();
    const QString hemisphere = !ref.isEmpty() ? ref : latitude ? QStringLiteral("N") : QStringLiteral("E");
    return QStringLiteral("%1,%2%3").arg(
        QString::number(qint64(whole)), QString::number((degrees - whole) * 60.0, 'f', 6), hemisphere);
}

void eraseProperty(Exiv2::XmpData &xmp, const std::string &property)
{
    // erase returns the datum after the erased one, so the loop advances by itself only where
    // nothing was erased.
    for (auto datum = xmp.begin(); datum != xmp.end();)
        datum = isPartOf(datum->key(), property) ? xmp.erase(datum) : std::next(datum);
}

// The copy takes the items in the form it had, where it was: an array
// stays an array of the same kind, alternative languages keep the default
// language.
void setProperty(Exiv2::XmpData &xmp, const std::string &property, const QStringList &items)
{
    // The type of the property as held decides the form; a property not yet held becomes a plain
    // text.
    const auto old = xmp.findKey(Exiv2::XmpKey(property));
    const Exiv2::TypeId type = old != xmp.end() ? old->typeId() : Exiv2::xmpText;
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    // Each item read into an array value adds one item; a plain text gets all items joined by
    // spaces.
    if (type == Exiv2::xmpSeq || type == Exiv2::xmpBag || type == Exiv2::xmpAlt) {
        for (const QString &item : items)
            value->read(item.toStdString());
    } else {
        value->read(items.join(QLatin1Char(' ')).toStdString());
    }
    // When fields or items stand below the property, all its parts are erased and it is added
    // anew, so none outlive the new value; otherwise the held datum takes the value in place.
    const bool structure = std::any_of(xmp.begin(), xmp.end(),
        [&](const Exiv2::Xmpdatum &d) { return d.key() != property && isPartOf(d.key(), property); });
    if (old != xmp.end() && !structure) {
        old->setValue(value.get());
        return;
    }
    eraseProperty(xmp, property);
    xmp.add(Exiv2::XmpKey(property), value.get());
}

// A flash's bits as the XMP structure of its fields.
void setFlash(Exiv2::XmpData &xmp, const std::string &property, long flash)
{
    // Example: flash 25 (binary 11001) gives Fired True, Return 0, Mode 3, Function False and
    // RedEyeMode False.
    const auto boolean = [](long bit) { return std::string(bit != 0 ? "True" : "False"); };
    // The fields are written fresh, so a value held before under the property does not stay beside
    // them.
    eraseProperty(xmp, property);
    xmp[property + "/exif:Fired"] = boolean(flash & 1);
    xmp[property + "/exif:Return"] = std::to_string((flash >> 1) & 3);
    xmp[property + "/exif:Mode"] = std::to_string((flash >> 3) & 3);
    xmp[property + "/exif:Function"] = boolean((flash >> 5) & 1);
    xmp[property + "/exif:RedEyeMode"] = boolean((flash >> 6) & 1);
}

// The coordinate whose copy a GPS coordinate or reference key shares.
struct Coordinate
{
    const char *value;
    const char *reference;
    const char *copy;
    bool latitude;
};
// A coordinate's key and its reference key lead to the same entry, so a change to either rewrites
// the one XMP copy.
constexpr Coordinate coordinates[] = {
    { "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "Xmp.exif.GPSLatitude", true },
    { "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", "Xmp.exif.GPSLongitude", false },
};

const Coordinate *coordinateOf(const std::string &exifKey)
{
    for (const Coordinate &c : coordinates) {
        if (exifKey == c.value || exifKey == c.reference)
            return &c;
    }
    return nullptr;
}

void updateCopy(
    Exiv2::XmpData &xmp, const Exiv2::ExifData &exif, const std::string &exifKey, const std::string &property)
{
    // The copy is built from the coordinate with its reference; when the coordinate is gone the
    // copy goes, even where the reference remains.
    if (const Coordinate *c = coordinateOf(exifKey)) {
        if (const Exiv2::Exifdatum *value = find(exif, c->value))
            setProperty(xmp, property, { xmpCoordinate(*value, find(exif, c->reference), c->latitude) });
        else
            eraseProperty(xmp, property);
        return;
    }
    const Exiv2::Exifdatum *datum = find(exif, exifKey);
    // A tag that is absent or has no components leaves no copy behind.
    if (!datum || datum->count() == 0)
        eraseProperty(xmp, property);
    else if (exifKey == "Exif.Photo.Flash")
        setFlash(xmp, property, datum->toLong(0));
    else
        setProperty(xmp, property, itemsOf(*datum));
}

// The XMP properties of the same standard that repeat the field whose own
// key this is.
std::vector<std::string> xmpMirrorsOf(const std::string &key)
{
    // Collects, for the field fieldOwning gives, each of its places whose container is XMP and
    // that holds a mirror; a key with no field gives none.
    std::vector<std::string> copies;
    if (const std::optional<MetadataField> field = fieldOwning(key)) {
        for (const FieldPlace &place : placesOf(*field)) {
            if (place.container == Container::Xmp && place.holds == Holds::Mirror)
                copies.emplace_back(place.key);
        }
    }
    return copies;
}

} // namespace

std::vector<std::string> xmpCopiesOf(const std::string &exifKey)
{
    // Only keys under "Exif." have Exif copies; any other key gives an empty list.
    return startsWith(exifKey, "Exif.") ? xmpMirrorsOf(exifKey) : std::vector<std::string>();
}

void setInItsForm(
    Exiv2::XmpData &xmp, const std::string &property, const QStringList &items, const QString &text)
{
    // A property not held is left out: nothing is added.
    const auto old = xmp.findKey(Exiv2::XmpKey(property));
    if (old == xmp.end())
        return;
    if (items.isEmpty()) {
        eraseProperty(xmp, property);
        return;
    }
    if (const auto *languages = dynamic_cast<const Exiv2::LangAltValue *>(&old->value())) {
        // The language readers show: the default, else the first.
        Exiv2::LangAltValue value(*languages);
        // The text goes under "x-default" when that entry exists or the alternative is empty, else
        // under the first language in the map's order; the other languages keep their texts.
        const auto standard = value.value_.find("x-default");
        const std::string language = standard != value.value_.end() || value.value_.empty()
            ? "x-default"
            : value.value_.begin()->first;
        value.value_[language] = text.toStdString();
        old->setValue(&value);
        return;
    }
    const Exiv2::TypeId type = old->typeId();
    // Arrays take the items one by one; any other form takes the single text.
    setProperty(xmp, property,
        type == Exiv2::xmpSeq || type == Exiv2::xmpBag || type == Exiv2::xmpAlt ? items
                                                                                : QStringList { text });
}

std::vector<std::string> xmpCopiesOfIptc(const std::string &iptcKey)
{
    return startsWith(iptcKey, "Iptc.") ? xmpMirrorsOf(iptcKey) : std::vector<std::string>();
}

std::vector<std::string> keyAndXmpCopies(const std::string &key)
{
    std::vector<std::string> keys { key };
    if (startsWith(key, "Exif."))
        keys = xmpCopiesOf(key);
    else if (startsWith(key, "Iptc."))
        keys = xmpCopiesOfIptc(key);
    else
        return keys;
    // The key comes first, ahead of its copies; a key of neither kind is returned alone.
    keys.insert(keys.begin(), key);
    return keys;
}

bool updateXmpCopiesOfIptc(Exiv2::XmpData &xmp, const Exiv2::IptcData &iptc,
    const std::vector<std::string> &iptcKeys, const std::vector<std::string> &kept)
{
    bool inStep = true;
    const bool utf8 = isMarkedUtf8(iptc);
    // inStep turns false only when a held copy is in kept and so stays as it was.
    for (const std::string &iptcKey : iptcKeys) {
        QStringList items;
        // A repeated dataset gives one item per occurrence, in the order iptc holds them, each
        // converted by iptcText with the record's UTF-8 flag.
        for (const Exiv2::Iptcdatum &datum : iptc) {
            if (datum.key() == iptcKey)
                items << iptcText(datum.value().toString(), utf8);
        }
        for (const std::string &property : xmpCopiesOfIptc(iptcKey)) {
            // Copies xmp does not hold are never added.
            if (!holdsProperty(xmp, property))
                continue;
            if (std::find(kept.begin(), kept.end(), property) != kept.end()) {
                inStep = false;
                continue;
            }
            // Each copy in its own form: a language alternative keeps its
            // other languages.
            setInItsForm(xmp, property, items, items.join(QStringLiteral("; ")));
        }
    }
    return inStep;
}

bool holdsProperty(const Exiv2::XmpData &xmp, const std::string &property)
{
    return std::any_of(xmp.begin(), xmp.end(),
        [&](const Exiv2::Xmpdatum &datum) { return isPartOf(datum.key(), property); });
}

bool updateXmpCopies(Exiv2::XmpData &xmp, const Exiv2::ExifData &exif,
    const std::vector<std::string> &exifKeys, const std::vector<std::string> &kept)
{
    // held turns true for each held copy not in kept, including the date copies left unchanged
    // here.
    bool held = false;
    for (const std::string &exifKey : exifKeys) {
        for (const std::string &property : xmpCopiesOf(exifKey)) {
            if (!holdsProperty(xmp, property) || std::find(kept.begin(), kept.end(), property) != kept.end())
                continue;
            held = true;
            // The dates' copies are brought in step with their moment, each
            // in its own zone and form (DateCopies).
            if (!isDate(exifKey))
                updateCopy(xmp, exif, exifKey, property);
        }
    }
    return held;
}

} // namespace engine::records::xmp
