// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/CopiesInStep.h"

#include "engine/FieldPlaces.h"
#include "engine/formats/Containers.h"
#include "engine/records/iptc/IptcTexts.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/xmp/XmpCopies.h"
#include "engine/write/EditedImage.h"

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/value.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::write {

using engine::edits::textFromBytes;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;
using namespace engine::records::xmp;

namespace {

// A value as its items and as one text. A text names several people as
// "Ada; Bob", as the guidelines ask of the Exif artist; a list's text is
// its items so joined.
struct Held
{
    QStringList items;
    QString text;

    bool present() const { return !text.trimmed().isEmpty(); }
};

Held ofText(const QString &text)
{
    Held held { {}, text };
    for (const QString &part : text.split(u';')) {
        if (const QString item = part.trimmed(); !item.isEmpty())
            held.items << item;
    }
    return held;
}

Held ofItems(const QStringList &items)
{
    Held held;
    for (const QString &item : items) {
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            held.items << trimmed;
    }
    held.text = held.items.join(QStringLiteral("; "));
    return held;
}

// A text with each line break as one character: the IPTC's convention is a
// carriage return, the Exif's and the XMP's a line feed.
QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// One value, whether as a text or as its items.
bool sameValue(const Held &a, const Held &b)
{
    return a.present() && b.present()
        && (withLineFeeds(a.text.trimmed()) == withLineFeeds(b.text.trimmed()) || a.items == b.items);
}

Held exifHeld(const Exiv2::ExifData &exif, const std::string &key)
{
    const auto datum = exif.findKey(Exiv2::ExifKey(key));
    if (datum == exif.end())
        return {};
    if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&datum->value()))
        return ofText(undeclaredText(comment->comment()));
    return ofText(undeclaredText(datum->value().toString()));
}

Held iptcHeld(const Exiv2::IptcData &iptc, const std::string &key)
{
    const bool utf8 = isMarkedUtf8(iptc);
    QStringList items;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        if (datum.key() == key)
            items << iptcText(datum.value().toString(), utf8);
    }
    if (items.isEmpty())
        return {};
    return isRepeatable(Exiv2::IptcKey(key)) ? ofItems(items) : ofText(items.front());
}

Held xmpValueHeld(const Exiv2::Value &value)
{
    if (const auto *languages = dynamic_cast<const Exiv2::LangAltValue *>(&value)) {
        const auto standard = languages->value_.find("x-default");
        const auto shown = standard != languages->value_.end() ? standard : languages->value_.begin();
        return shown == languages->value_.end() ? Held() : ofText(textFromBytes(shown->second));
    }
    if (value.typeId() == Exiv2::xmpBag || value.typeId() == Exiv2::xmpSeq
        || value.typeId() == Exiv2::xmpAlt) {
        QStringList items;
        for (long i = 0; i < value.count(); ++i)
            items << textFromBytes(value.toString(i));
        return ofItems(items);
    }
    return ofText(textFromBytes(value.toString()));
}

// A top-level property, or a field of the structures an array holds
// ("Xmp.iptcExt.LocationShown/iptcExt:City", one item a structure).
Held xmpHeld(const Exiv2::XmpData &xmp, const std::string &key)
{
    const std::size_t slash = key.find('/');
    if (slash == std::string::npos) {
        const auto datum = xmp.findKey(Exiv2::XmpKey(key));
        return datum != xmp.end() ? xmpValueHeld(datum->value()) : Held();
    }
    // The field by its name, whatever prefix the packet gives its namespace.
    const std::string array = key.substr(0, slash) + '[';
    const std::string field = key.substr(key.find(':', slash));
    QStringList items;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string name = datum.key();
        const std::size_t fieldAt = name.find('/', array.size());
        if (name.starts_with(array) && fieldAt != std::string::npos && name.ends_with(field)
            && name.find_first_of("/[", fieldAt + 1) == std::string::npos)
            items << textFromBytes(datum.toString());
    }
    return items.isEmpty() ? Held() : ofItems(items);
}

Held heldIn(const Exiv2::Image &image, const FieldPlace &place)
{
    const std::string key(place.key);
    switch (place.container) {
    case Container::Exif:
        return exifHeld(image.exifData(), key);
    case Container::Iptc:
        return iptcHeld(image.iptcData(), key);
    case Container::Xmp:
        return xmpHeld(image.xmpData(), key);
    default:
        return {};
    }
}

// The value as a dataset holds it in UTF-8, each text cut at the most its
// dataset holds, as a writer of it had to.
Held asDatasetHolds(Held held, const std::string &key)
{
    const std::optional<long> limit = datasetLimit(Exiv2::IptcKey(key));
    if (!limit)
        return held;
    for (QString &item : held.items)
        item = cutToBytes(item, *limit).trimmed();
    held.text = cutToBytes(held.text, *limit);
    return held;
}

// What the write gives the field: its items as the field's form holds
// them; nothing where it empties or removes it.
Held given(const QVariant &value, const FieldPlace &own)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (own.container == Container::Iptc && isRepeatable(Exiv2::IptcKey(std::string(own.key))))
        return ofItems(splitItems(text));
    return ofText(text);
}

// The value in the form of a key the write takes (an Exif text, an IPTC
// dataset's text, a list of items in the program's own form).
QVariant valueFor(const std::string &key, const Held &now)
{
    if (!now.present())
        return QVariant();
    if (key.starts_with("Iptc.") && isRepeatable(Exiv2::IptcKey(key)))
        return joinedItems(now.items);
    return now.text;
}

bool isTextField(MetadataField field)
{
    return fieldKind(field) == FieldKind::Text;
}

// Whether Photoshop's own record of the resolution held the field's
// value, as the Exif gave it in its unit.
bool photoshopHeld(const Exiv2::Image &image, MetadataField field)
{
    const std::optional<std::pair<double, double>> resolution
        = photoshopResolution(image, formats::containerOf(image));
    const Exiv2::ExifData &exif = image.exifData();
    const auto value = exif.findKey(Exiv2::ExifKey(std::string(fieldInfo(field).key)));
    if (!resolution || value == exif.end() || value->count() < 1 || value->toRational(0).second == 0)
        return false;
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const double perUnit = double(value->toRational(0).first) / double(value->toRational(0).second);
    const double perInch
        = unit != exif.end() && unit->count() > 0 && unit->toLong(0) == 3 ? perUnit * 2.54 : perUnit;
    const double held = field == MetadataField::fxResolution ? resolution->first : resolution->second;
    return std::abs(held - perInch) < 0.01;
}

// What a copy in a structure the XMP holds of its own is, as the result
// screen says where it stays.
QString inStructure()
{
    return QStringLiteral("the place shown that its XMP describes keeps the old value");
}

} // namespace

CopiesInStep copiesInStep(const QVariantMap &values, const Exiv2::Image &image, bool empty)
{
    CopiesInStep copies { values, {}, {}, {}, {} };
    if (empty)
        return copies;
    struct Pending
    {
        const FieldPlace *place;
        Held now;
        std::string key;
    };
    std::vector<Pending> xmp;
    std::set<std::string_view> texts;
    // The copies that follow, with what they held.
    std::vector<std::pair<std::string, Held>> followers;
    for (const MetadataField field : allMetadataFields()) {
        const auto named = values.constFind(
            QLatin1String(fieldInfo(field).key.data(), qsizetype(fieldInfo(field).key.size())));
        if (named == values.constEnd() || fieldKind(field) == FieldKind::Date)
            continue;
        const std::span<const FieldPlace> places = placesOf(field);
        const FieldPlace &own = places.front();
        const Held was = heldIn(image, own);
        const Held now = given(*named, own);
        if (!was.present())
            continue;
        const std::string key(own.key);
        for (const FieldPlace &place : places.subspan(1)) {
            if (place.holds != Holds::Counterpart
                || (!isTextField(field) && place.container != Container::PhotoshopResource))
                continue;
            const std::string copy(place.key);
            switch (place.container) {
            case Container::Exif:
            case Container::Iptc:
                if (const Held held = heldIn(image, place); !values.contains(QString::fromStdString(copy))
                    && (sameValue(held, was)
                        || (place.container == Container::Iptc
                            && sameValue(held, asDatasetHolds(was, copy))))) {
                    copies.values.insert(QString::fromStdString(copy), valueFor(copy, now));
                    followers.push_back({ copy, was });
                }
                break;
            case Container::Xmp:
                if (!values.contains(QString::fromStdString(copy)) && sameValue(heldIn(image, place), was))
                    xmp.push_back({ &place, now, key });
                break;
            case Container::PhotoshopResource:
                if (photoshopHeld(image, field))
                    copies.left.emplace_back(
                        key, QStringLiteral("the resolution Photoshop keeps of its own keeps the old value"));
                break;
            case Container::PngText:
                if (texts.insert(place.key).second)
                    copies.texts.push_back({ copy, was.text,
                        now.present() ? std::optional<QString>(now.text) : std::nullopt, key });
                break;
            default:
                break;
            }
        }
    }
    // A property that repeats a value the write names takes that value; one
    // that repeats a copy that follows takes the value whole, where the
    // copy holds less (an IPTC dataset cut at its limit).
    std::set<std::string> mirrored;
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        for (std::string &mirror : keyAndXmpCopies(value.key().toStdString()))
            mirrored.insert(std::move(mirror));
    }
    // A copy's own XMP follows it where it held what it held.
    for (const auto &[copy, held] : followers) {
        const std::vector<std::string> own = keyAndXmpCopies(copy);
        for (auto property = own.begin() + 1; property != own.end(); ++property) {
            const Held was = xmpHeld(image.xmpData(), *property);
            if (!mirrored.contains(*property) && was.present() && !sameValue(was, held))
                copies.keptXmp.push_back(*property);
        }
    }
    for (const Pending &pending : xmp) {
        const std::string property(pending.place->key);
        if (mirrored.contains(property))
            continue;
        if (property.find('/') != std::string::npos)
            copies.left.emplace_back(pending.key, inStructure());
        else
            copies.xmp.push_back({ property, pending.now.items, pending.now.text, pending.key });
    }
    return copies;
}

std::vector<TextInStep> textsRepeatingTheExif(const Exiv2::Image &image)
{
    std::vector<TextInStep> texts;
    std::set<std::string_view> keywords;
    for (const MetadataField field : allMetadataFields()) {
        const std::span<const FieldPlace> places = placesOf(field);
        if (places.front().container != Container::Exif || !isTextField(field))
            continue;
        const Held held = heldIn(image, places.front());
        for (const FieldPlace &place : places) {
            if (place.container == Container::PngText && held.present() && keywords.insert(place.key).second)
                texts.push_back(
                    { std::string(place.key), held.text, std::nullopt, std::string(places.front().key) });
        }
    }
    return texts;
}

} // namespace engine::write
