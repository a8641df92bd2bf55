// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MetadataOperation.h"

#include "engine/OperationGuard.h"
#include "engine/formats/Containers.h"

#include "engine/FileDates.h"
#include "engine/MetadataTag.h"
#include "engine/edits/ValueConversions.h"
#include "engine/formats/png/PngTextCopies.h"
#include "engine/formats/tiff/PageIptc.h"
#include "engine/formats/tiff/PageValues.h"
#include "engine/makers/MakerNotes.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/exif/MisplacedExif.h"
#include "engine/records/iptc/IptcAsRead.h"
#include "engine/records/iptc/IptcTexts.h"
#include "engine/records/xmp/XmpCopies.h"
#include "engine/records/xmp/XmpPacket.h"
#include "engine/write/CopiesInStep.h"
#include "engine/write/CopiesLeftBehind.h"
#include "engine/write/DateCopies.h"
#include "engine/write/EditedImage.h"
#include "engine/write/ForeignCopies.h"
#include "engine/write/WriteReport.h"
#include "engine/write/WriteSteps.h"
#include "engine/write/WrittenFileRequest.h"
#include "platform/Exiv2Setup.h"

#include <exiv2/datasets.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/pngimage.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace engine;
using namespace engine::edits;
using namespace engine::formats::tiff;
using namespace engine::formats::png;
using namespace engine::makers;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::tiff;
using namespace engine::records::xmp;
using namespace engine::walks;
using namespace engine::write;

enum class Group { Exif, Iptc, Xmp };

// The keys a write knows: those of the tag table, in its order.
struct WriteKey
{
    std::string key;
    WriteConversion conversion;
};

std::vector<WriteKey> writeKeys(Group group)
{
    static const char *const prefixes[] = { "Exif.", "Iptc.", "Xmp." };
    std::vector<WriteKey> keys;
    for (int t = 0; t < metadataTagCount; ++t) {
        const std::string_view key = metadataTagKeys[std::size_t(t)];
        if (key.starts_with(prefixes[int(group)]))
            keys.push_back({ std::string(key), tagConversion(MetadataTag(t)) });
    }
    return keys;
}

const QString userCommentKey = QStringLiteral("Exif.Photo.UserComment");
const std::string makeKey = "Exif.Image.Make";
const std::string modelKey = "Exif.Image.Model";
const std::string compressionKey = "Exif.Image.Compression";
const std::string chromaticitiesKey = "Exif.Image.PrimaryChromaticities";

// A null entry asks to remove the key, as does an empty date.
bool isRemoval(const QVariant &given)
{
    return !given.isValid();
}

bool isEmptyText(const QVariant &given)
{
    return given.typeId() == QMetaType::QString && given.toString().isEmpty();
}

// In one pass: erased one by one, each erasure moves every value after it,
// and a record of 400,000 keywords would take minutes. What stays keeps its
// order; what goes is taken from the end, where nothing moves.
template <typename Container, typename Key> void eraseAll(Container &container, const Key &key)
{
    const std::string name = key.key();
    const auto kept = std::remove_if(
        container.begin(), container.end(), [&](const auto &datum) { return datum.key() == name; });
    const auto keptCount = std::distance(container.begin(), kept);
    while (std::distance(container.begin(), container.end()) > keptCount)
        container.erase(std::prev(container.end()));
}

// The keys of a group that the values give.
std::vector<WriteKey> givenKeys(const QVariantMap &values, Group group)
{
    std::vector<WriteKey> given;
    for (const WriteKey &key : writeKeys(group)) {
        if (values.contains(QString::fromStdString(key.key)))
            given.push_back(key);
    }
    return given;
}

void refuseAll(WriteReport &report, const QVariantMap &values, Group group, const QString &reason)
{
    for (const WriteKey &key : givenKeys(values, group))
        report.refuse(key.key, reason);
}

// The given values of a group the format does not hold.
void refuseGroup(WriteReport &report, const QVariantMap &values, Group group, const QString &format)
{
    static const char *const names[] = { "Exif", "IPTC", "XMP" };
    refuseAll(report, values, group,
        QStringLiteral("%1 files have no place for %2 values").arg(format, QLatin1String(names[int(group)])));
}

// The Exif value of one key, in the tag's own type; none, and why, when
// the tag's type cannot hold the number.
Exiv2::Value::AutoPtr exifValue(const WriteKey &key, Exiv2::TypeId type, const QVariant &given,
    Exiv2::ByteOrder byteOrder, QString *whyNot)
{
    switch (key.conversion) {
    case WriteConversion::Text:
    case WriteConversion::Date:
        return textValue(type, textOf(given), byteOrder);
    case WriteConversion::Integer:
        if (const std::optional<qint64> number = integerOf(given))
            return integerValue(type, *number, whyNot);
        *whyNot = QStringLiteral("not a number");
        return Exiv2::Value::AutoPtr();
    case WriteConversion::Rational:
        return rationalValue(type, realOf(given), whyNot);
    case WriteConversion::Coordinate:
        if (const std::optional<QString> text = formatGpsCoordinate(realOf(given)))
            return textValue(type, *text, byteOrder);
        break;
    case WriteConversion::Altitude:
        if (const std::optional<QString> text = formatHundredths(realOf(given)))
            return textValue(type, *text, byteOrder);
        break;
    }
    *whyNot = QStringLiteral("%1 is not a number its tag can hold").arg(QString::number(realOf(given)));
    return Exiv2::Value::AutoPtr();
}

QString exifText(const Exiv2::Exifdatum &datum)
{
    return textFromBytes(datum.toString()).trimmed();
}

// A maker note is laid out for its make and read for its model: once the
// make changes, the library no longer writes it where readers look for it,
// and readers decode it by the model.
bool changesCameraUnderMakerNote(const Exiv2::ExifData &exif, const std::string &key, const QVariant &given)
{
    if ((key != makeKey && key != modelKey) || !hasMakerNote(exif))
        return false;
    const auto current = exif.findKey(Exiv2::ExifKey(key));
    if (isRemoval(given) || current == exif.end())
        return true;
    return exifText(*current) != textOf(given).trimmed();
}

// The one number the form edits is the first of the tag's six (the red x).
const Exiv2::Exifdatum *sixChromaticities(const Exiv2::ExifData &exif)
{
    const auto found = exif.findKey(Exiv2::ExifKey(chromaticitiesKey));
    return found != exif.end() && found->count() == 6 ? &*found : nullptr;
}

std::optional<QString> refusalOf(
    const std::string &key, const QVariant &given, const Exiv2::ExifData &exif, const ImageKind &kind)
{
    if (changesCameraUnderMakerNote(exif, key, given))
        return QStringLiteral("the maker note depends on it and would no longer be readable");
    if (isRemoval(given))
        return std::nullopt;
    if (key == compressionKey && kind.format().exifStandard() == edits::ExifStandard::Compressed)
        return QStringLiteral("a JPEG file may not hold it");
    if (key == chromaticitiesKey && !sixChromaticities(exif))
        return QStringLiteral("the tag holds six values and the file has none to keep");
    return std::nullopt;
}

Exiv2::Value::AutoPtr withFirstChromaticity(const Exiv2::Exifdatum &six, const Exiv2::Value &first)
{
    std::string text = first.toString(0);
    for (long i = 1; i < six.count(); ++i)
        text += ' ' + six.value().toString(i);
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(six.typeId());
    value->read(text);
    return value;
}

// Another program's copy of the value in another directory follows it.
void bringMisplacedCopiesInStep(Exiv2::ExifData &exif, const Exiv2::ExifKey &key, const Exiv2::Value *value)
{
    for (auto datum = exif.begin(); datum != exif.end();) {
        if (!isMisplacedCopy(*datum, key)) {
            ++datum;
        } else if (!value) {
            datum = exif.erase(datum);
        } else {
            datum->setValue(value);
            ++datum;
        }
    }
}

// A document's further pages the library reads, each of which gives the
// value of its own: a page that held what the first page held follows it.
void bringPagesInStep(Exiv2::ExifData &exif, const Exiv2::ExifKey &key, const std::string &was,
    const Exiv2::Value &value, const ImageKind &kind)
{
    if (!kind.paged || key.groupName() != "Image" || value.typeId() != Exiv2::asciiString)
        return;
    for (Exiv2::Exifdatum &datum : exif) {
        const std::string group = datum.groupName();
        if (datum.tag() == key.tag() && (group == "Thumbnail" || group == "Image2" || group == "Image3")
            && datum.typeId() == Exiv2::asciiString && datum.toString() == was)
            datum.setValue(&value);
    }
}

// Writes the given Exif values; the keys it set or removed.
std::vector<std::string> writeExif(Exiv2::ExifData &exif, const QVariantMap &values,
    Exiv2::ByteOrder byteOrder, const ImageKind &kind, WriteReport &report)
{
    std::vector<std::string> written;
    for (const WriteKey &row : givenKeys(values, Group::Exif)) {
        const QVariant given = values.value(QString::fromStdString(row.key));
        const Exiv2::ExifKey key(row.key);
        if (const std::optional<QString> refusal = refusalOf(row.key, given, exif, kind)) {
            report.refuse(row.key, *refusal);
            continue;
        }
        if (isRemoval(given) || (row.conversion == WriteConversion::Date && isEmptyText(given))) {
            eraseAll(exif, key);
            bringMisplacedCopiesInStep(exif, key, nullptr);
            written.push_back(row.key);
            continue;
        }
        QString whyNot;
        Exiv2::Value::AutoPtr value = exifValue(row, key.defaultTypeId(), given, byteOrder, &whyNot);
        if (value.get() == nullptr) {
            report.refuse(row.key, whyNot);
            continue;
        }
        if (row.key == chromaticitiesKey)
            value = withFirstChromaticity(*sixChromaticities(exif), *value);
        // A directory that gives the tag twice has each entry written, as
        // readers list both.
        bool held = false;
        std::optional<std::string> was;
        for (Exiv2::Exifdatum &datum : exif) {
            if (datum.tag() == key.tag() && datum.groupName() == key.groupName()) {
                if (!was)
                    was = datum.toString();
                datum.setValue(value.get());
                held = true;
            }
        }
        if (!held)
            exif.add(key, value.get());
        else
            bringPagesInStep(exif, key, *was, *value, kind);
        bringMisplacedCopiesInStep(exif, key, value.get());
        written.push_back(row.key);
    }
    return written;
}

// A text longer than its dataset holds is cut at the limit.
QString fitted(const Exiv2::IptcKey &key, const QString &text, WriteReport &report)
{
    const std::optional<long> limit = datasetLimit(key);
    if (!limit || text.toUtf8().size() <= *limit)
        return text;
    report.shorten(key.key(), *limit);
    return cutToBytes(text, *limit);
}

void writeIptcDataset(
    Exiv2::IptcData &iptc, const Exiv2::IptcKey &key, const QString &text, WriteReport &report)
{
    const Exiv2::TypeId type = Exiv2::IptcDataSets::dataSetType(key.tag(), key.record());
    if (isRepeatable(key)) {
        eraseAll(iptc, key);
        for (const QString &item : splitItems(text))
            iptc.add(key, textValue(type, fitted(key, item, report), Exiv2::invalidByteOrder).get());
        return;
    }
    const bool isDateOrTime = type == Exiv2::date || type == Exiv2::time;
    if (isDateOrTime && text.isEmpty()) {
        // An emptied date or time has no value; a zero date would be wrong.
        eraseAll(iptc, key);
        return;
    }
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    const QString written = isDateOrTime ? text : fitted(key, text, report);
    if (value->read(written.toUtf8().toStdString()) != 0 && isDateOrTime)
        return; // Not a date or time: the file keeps what it has.
    if (auto datum = iptc.findKey(key); datum != iptc.end())
        datum->setValue(value.get());
    else
        iptc.add(key, value.get());
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A write of texts beyond ASCII declares the IPTC's texts UTF-8, which
// sets its character set even where it said so already.
void writeIptc(Exiv2::IptcData &iptc, const QVariantMap &values, WriteReport &report)
{
    const std::vector<WriteKey> given = givenKeys(values, Group::Iptc);
    const bool writesUtf8 = std::any_of(given.begin(), given.end(), [&](const WriteKey &key) {
        const QVariant value = values.value(QString::fromStdString(key.key));
        return !isRemoval(value) && !isAscii(textOf(value));
    });
    if (writesUtf8)
        declareUtf8(iptc);
    for (const WriteKey &row : given) {
        const QVariant value = values.value(QString::fromStdString(row.key));
        if (isRemoval(value))
            eraseAll(iptc, Exiv2::IptcKey(row.key));
        else
            writeIptcDataset(iptc, Exiv2::IptcKey(row.key), textOf(value), report);
    }
}

void writeXmp(Exiv2::XmpData &xmp, const QVariantMap &values)
{
    for (const WriteKey &row : givenKeys(values, Group::Xmp)) {
        const QVariant given = values.value(QString::fromStdString(row.key));
        const bool isDate = row.conversion == WriteConversion::Date;
        if (isRemoval(given) || (isDate && isEmptyText(given))) {
            eraseAll(xmp, Exiv2::XmpKey(row.key));
            continue;
        }
        QString text = textOf(given);
        if (isDate) {
            const auto former = xmp.findKey(Exiv2::XmpKey(row.key));
            text = inUtcFormOf(
                xmpDateText(text), former != xmp.end() ? textFromBytes(former->toString()) : QString());
        }
        xmp[row.key] = text.toUtf8().toStdString();
    }
}

void expectAll(WriteReport &report, const QVariantMap &values, Group group, const Exiv2::Image &image)
{
    for (const WriteKey &key : givenKeys(values, group))
        report.expect(key.key, image);
}

// Writes the Exif values and the comment; the Exif keys it set or removed.
std::vector<std::string> setExif(Exiv2::Image &image, const QVariantMap &values, bool empty,
    const ImageKind &kind, const DateCopies &dates, WriteReport &report)
{
    Exiv2::ExifData exif = image.exifData();
    if (empty) {
        // What the picture itself needs stays, as a clear of the Exif keeps it.
        for (auto datum = exif.begin(); datum != exif.end();)
            datum = isKeptByClear(*datum, kind) ? std::next(datum) : exif.erase(datum);
    }
    const Exiv2::ExifData before = exif;
    std::vector<std::string> written = writeExif(exif, values, image.byteOrder(), kind, report);
    dates.writeExif(exif);
    if (empty)
        dropIdleTags(exif, image.exifData(), kind, true);
    addRequiredTags(exif, before, written, image, kind);
    // An Exif the write leaves alone stays where it stands, as other readers
    // read it, where the format is edited in place.
    if (!written.empty() || dates.changesExif() || empty || !formats::containerOf(image).editsInPlace()) {
        for (const std::string &key : dropEntriesOfNoType(exif))
            report.leftOut(key, noTypeReason());
    }
    image.setExifData(exif);

    const auto comment = values.constFind(userCommentKey);
    if (comment != values.constEnd() && holdsOwnComment(image)) {
        if (isRemoval(*comment))
            image.clearComment();
        else
            image.setComment(textOf(*comment).toUtf8().toStdString());
    }
    return written;
}

// A page after the fourth, which the library does not read, keeps the
// values it gives of its own.
void keepPagesBeyondTheLibrary(
    const std::vector<std::string> &written, const ImageKind &kind, EditedImage &edited, WriteReport &report)
{
    const auto ofPages = [](const std::string &key) {
        const Exiv2::ExifKey exifKey(key);
        return exifKey.groupName() == "Image" && isPageValue(exifKey.tag());
    };
    if (!kind.tiffBased || std::none_of(written.begin(), written.end(), ofPages)
        || !pageValuesBeyondTheLibrary(edited.bytes.bytes(), *edited.budget))
        return;
    for (const std::string &key : written) {
        if (ofPages(key))
            report.olderCopyStays(
                key, QStringLiteral("a page after the fourth keeps its own value, which stays as it was"));
    }
}

std::vector<std::string> keysOf(const std::vector<WriteKey> &keys)
{
    std::vector<std::string> names;
    for (const WriteKey &key : keys)
        names.push_back(key.key);
    return names;
}

// Whether the file's XMP repeats any of the written Exif or IPTC keys.
bool holdsCopies(const Exiv2::XmpData &xmp, const std::vector<std::string> &exifKeys,
    const std::vector<std::string> &iptcKeys)
{
    const auto holdsAny = [&](const std::vector<std::string> &copies) {
        return std::any_of(
            copies.begin(), copies.end(), [&](const std::string &copy) { return holdsProperty(xmp, copy); });
    };
    return std::any_of(exifKeys.begin(), exifKeys.end(),
               [&](const std::string &key) { return holdsAny(xmpCopiesOf(key)); })
        || std::any_of(iptcKeys.begin(), iptcKeys.end(),
            [&](const std::string &key) { return holdsAny(xmpCopiesOfIptc(key)); });
}

// The written Exif and IPTC keys that the XMP may repeat.
std::vector<std::string> withXmpCopies(
    const std::vector<std::string> &exifKeys, const std::vector<std::string> &iptcKeys)
{
    std::vector<std::string> keys;
    for (const std::string &key : exifKeys) {
        if (!xmpCopiesOf(key).empty())
            keys.push_back(key);
    }
    for (const std::string &key : iptcKeys) {
        if (!xmpCopiesOfIptc(key).empty())
            keys.push_back(key);
    }
    return keys;
}

// Writes the XMP values and brings the copies of the written Exif and IPTC
// values, and of the dates, in step; true when every copy of the IPTC it
// holds agrees with it. The XMP keys it wrote go into xmpWritten.
bool setXmp(Exiv2::Image &image, const QVariantMap &values, bool empty,
    const std::vector<std::string> &exifWritten, const DateCopies &dates,
    const std::vector<std::string> &iptcWritten, const CopiesInStep &copies,
    std::vector<std::string> &xmpWritten, WriteReport &report)
{
    const bool writesXmp = !givenKeys(values, Group::Xmp).empty();
    if (!empty && hasUnreadableXmp(image)) {
        // Writing would replace what the library cannot read with only these.
        refuseAll(report, values, Group::Xmp,
            QStringLiteral("the file's XMP cannot be read, so it stays as it is"));
        report.copiesNotUpdated(withXmpCopies(exifWritten, iptcWritten));
        keepXmpAsItIs(image, formats::containerOf(image));
        return false;
    }
    if (!empty && !writesXmp && !dates.changesXmp() && copies.xmp.empty()
        && !holdsCopies(image.xmpData(), exifWritten, iptcWritten)) {
        keepXmpAsItIs(image, formats::containerOf(image));
        return true;
    }
    xmpWritten = keysOf(givenKeys(values, Group::Xmp));
    // Taken from the image rather than copied: a bag of many items is held
    // once.
    Exiv2::XmpData xmp;
    if (!empty)
        xmp = std::move(image.xmpData());
    else // The packet read stays beside the values, for the write to edit.
        xmp.setPacket(image.xmpData().xmpPacket());
    writeXmp(xmp, values);
    updateXmpCopies(xmp, image.exifData(), exifWritten, copies.keptXmp);
    dates.writeXmp(xmp);
    // The XMP values of their own follow their own fields.
    std::vector<std::string> kept = keysOf(writeKeys(Group::Xmp));
    kept.insert(kept.end(), copies.keptXmp.begin(), copies.keptXmp.end());
    const bool inStep = updateXmpCopiesOfIptc(xmp, image.iptcData(), iptcWritten, kept);
    // Another standard's copy that held what the written value held.
    for (const XmpCounterpart &copy : copies.xmp)
        setInItsForm(xmp, copy.property, copy.items, copy.text);
    removeXmp(image);
    // As setXmpData does, without a copy: the packet is made anew from
    // these values.
    image.xmpData() = std::move(xmp);
    image.writeXmpFromPacket(false);
    return inStep;
}

// The comment the write gives the file, when it names one.
std::optional<QString> commentOf(const Exiv2::Image &image, const QVariantMap &values)
{
    const auto comment = values.constFind(userCommentKey);
    if (comment == values.constEnd() || !supports(image, Exiv2::mdComment))
        return std::nullopt;
    return isRemoval(*comment) ? QString() : textOf(*comment);
}

// What the written file still holds of older values of the written keys,
// beside the values themselves: a PNG's texts that could not be brought in
// step (a Photoshop profile or a text that cannot be read), and the copies
// other programs keep where a write leaves them; after a write that emptied
// the rest, what such copies keep of the IPTC and the XMP.
void reportOlderValues(const Exiv2::Image &written, const SavedContent &content,
    const std::vector<std::string> &iptcWritten, const std::vector<std::string> &allWritten, bool empty,
    WriteReport &report, WalkBudget &budget)
{
    readFileBytes(written, [&](const Exiv2::byte *data, long size) {
        const edits::Container &format = formats::containerOf(written);
        if (!format.keepsItsTexts()) {
            const TextsFound texts = format.textsFound(
                written, std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))), content.asked);
            if (content.asked.iptc != IptcContent::Kept && (texts.unreadableProfile || texts.found.iptc))
                report.profileCopiesNotUpdated(iptcWritten);
            for (const std::string &key : texts.oldValues)
                report.olderCopyStays(
                    key, QStringLiteral("a text in the file cannot be read, so it keeps the old value"));
        }
        const ForeignCopies copies = foreignCopiesOf(written, data, size, budget);
        reportOlderCopies(copies, allWritten,
            [&](const std::string &key, const QString &where) { report.olderCopyStays(key, where); });
        if (empty) {
            ClearChoices emptied;
            emptied.iptc = supports(written, Exiv2::mdIptc);
            emptied.xmp = supports(written, Exiv2::mdXmp);
            reportKeptCopies(copies, emptied,
                [&](const std::string &choice, const QString &where) { report.kept(choice, where); });
        }
    });
}

} // namespace

bool MetadataOperation::setMetadata(const QString &path, const QVariantMap &values, bool empty,
    const Destination &into, Shortfalls *shortfalls, const Opened &opened,
    std::optional<engine::write::PendingReplacement> *uncommitted) const
{
    initializeExiv2();
    if (uncommitted)
        uncommitted->reset();
    if (shortfalls)
        shortfalls->clear();
    return runGuarded([&] {
        EditedImage edited = openForEditing(path);
        showOpened(edited, opened);
        Exiv2::Image *image = edited.image.get();
        const ImageKind kind = formats::imageKind(*image);
        WriteReport report(path);
        const QString format = formats::containerOf(*image).name(path);
        // The named values with their copies in the other groups that
        // held what they held.
        const CopiesInStep copies = copiesInStep(values, *image, empty);
        const QVariantMap &all = copies.values;

        std::vector<std::string> exifWritten;
        std::vector<std::string> iptcWritten;
        bool pageIptcChanged = false;
        const bool holdsIptc = supports(*image, Exiv2::mdIptc);
        const std::vector<StoredDataset> stored
            = holdsIptc ? storedIptc(*image, kind) : std::vector<StoredDataset>();
        const DateCopies dates(all, *image, stored, empty);
        const engine::write::CopiesLeftBehind copiesBefore(values, *image, kind.tiffBased);
        if (supports(*image, Exiv2::mdExif)) {
            exifWritten = setExif(*image, all, empty, kind, dates, report);
            keepPagesBeyondTheLibrary(exifWritten, kind, edited, report);
        } else
            refuseGroup(report, values, Group::Exif, format);

        if (holdsIptc) {
            const QVariantMap moments = dates.withIptc(all);
            // A TIFF's further pages keep IPTC of their own, which follows
            // the first page's where it held what it held.
            const bool pages = kind.tiffBased
                && std::any_of(image->exifData().begin(), image->exifData().end(), isFurtherPageIptc);
            const Exiv2::IptcData before = pages ? image->iptcData() : Exiv2::IptcData();
            // Edited where the image holds it: a list of many keywords is
            // not copied.
            Exiv2::IptcData &iptc = image->iptcData();
            if (empty)
                iptc.clear();
            writeIptc(iptc, moments, report);
            iptcWritten = keysOf(givenKeys(moments, Group::Iptc));
            // As the library will read the written datasets back: a time
            // kept without its zone reads with "+00:00".
            expectAll(report, moments, Group::Iptc, *image);
            keepStoredDatesAndTimes(iptc, stored, iptcWritten);
            keepTimesWithoutZone(iptc, stored, iptcWritten);
            if (pages && !empty && !iptcWritten.empty()) {
                const std::vector<std::string> unread
                    = bringPageIptcInStep(image->exifData(), image->byteOrder(), before, iptc, iptcWritten);
                pageIptcChanged = true;
                for (const std::string &key : unread)
                    report.olderCopyStays(
                        key, QStringLiteral("a further page keeps its own IPTC, which cannot be read"));
            }
            if (kind.tiffBased && !empty && !iptcWritten.empty()
                && iptcBeyondTheLibrary(edited.bytes.bytes(), *edited.budget)) {
                for (const std::string &key : iptcWritten)
                    report.olderCopyStays(key,
                        QStringLiteral("a page after the fourth keeps its own IPTC, which stays as it was"));
            }
        } else {
            refuseGroup(report, values, Group::Iptc, format);
        }

        bool iptcCopiesInStep = true;
        std::vector<std::string> xmpWritten;
        if (supports(*image, Exiv2::mdXmp))
            iptcCopiesInStep
                = setXmp(*image, all, empty, exifWritten, dates, iptcWritten, copies, xmpWritten, report);
        else
            refuseGroup(report, values, Group::Xmp, format);

        for (const Group group : { Group::Exif, Group::Xmp })
            expectAll(report, all, group, *image);
        const IptcContent iptc = !empty && iptcWritten.empty() ? IptcContent::Kept
            : iptcCopiesInStep                                 ? IptcContent::ChangedWithXmp
                                                               : IptcContent::Changed;
        std::vector<std::string> written = exifWritten;
        written.insert(written.end(), iptcWritten.begin(), iptcWritten.end());
        written.insert(written.end(), xmpWritten.begin(), xmpWritten.end());
        const std::vector<std::string> datePlaces = dates.keysWritten();
        written.insert(written.end(), datePlaces.begin(), datePlaces.end());
        WriteAsked asked { iptc, {}, commentOf(*image, values), written, empty };
        asked.keptXmp = copies.keptXmp;
        for (const XmpCounterpart &copy : copies.xmp)
            asked.followingXmp.emplace_back(copy.property, copy.key);
        asked.textsInStep = copies.texts;
        const SavedContent content { std::move(asked), writeRequest(dates.asAsked(values), empty),
            exifWritten.empty() && !dates.changesExif() && !empty && !pageIptcChanged
                && !report.leftOutAny() };
        saveEdits(
            edited, path, content, m_check,
            [&](const Exiv2::Image &image) {
                report.check(image);
                for (const auto &[key, where] : copies.left)
                    report.olderCopyStays(key, where);
                reportOlderValues(image, content, iptcWritten, written, empty, report, *edited.budget);
                dates.report(report);
                copiesBefore.report(image, report);
                return report.shortfalls();
            },
            into, uncommitted);
        report.print();
        if (shortfalls)
            *shortfalls = report.shortfalls();
    });
}
