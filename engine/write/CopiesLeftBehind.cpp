// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/CopiesLeftBehind.h"

#include "engine/write/WriteReport.h"

#include <QCryptographicHash>

#include <exiv2/error.hpp>
#include <exiv2/iptc.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace engine::write {

namespace {

// The keys of one field, as the Metadata Working Group's guidelines and the
// Exif's own XMP name its places (a date's copies are the dates' own to
// bring in step or name).
struct Field
{
    std::initializer_list<const char *> keys;
    bool date = false;
};
const Field fields[] = {
    { { "Exif.Image.Artist", "Xmp.dc.creator", "Iptc.Application2.Byline", "Xmp.tiff.Artist" } },
    { { "Exif.Image.Copyright", "Xmp.dc.rights", "Iptc.Application2.Copyright", "Xmp.tiff.Copyright" } },
    { { "Exif.Image.ImageDescription", "Xmp.dc.description", "Iptc.Application2.Caption",
        "Xmp.tiff.ImageDescription" } },
    { { "Iptc.Application2.Keywords", "Xmp.dc.subject" } },
    { { "Iptc.Application2.ObjectName", "Xmp.dc.title" } },
    { { "Exif.Image.Orientation", "Xmp.tiff.Orientation" } },
    { { "Exif.Photo.LensModel", "Xmp.aux.Lens", "Xmp.exifEX.LensModel" } },
    { { "Exif.Photo.BodySerialNumber", "Xmp.aux.SerialNumber", "Xmp.exifEX.BodySerialNumber" } },
    { { "Exif.Photo.LensSerialNumber", "Xmp.aux.LensSerialNumber", "Xmp.exifEX.LensSerialNumber" } },
    { { "Exif.Photo.CameraOwnerName", "Xmp.aux.OwnerName", "Xmp.exifEX.CameraOwnerName" } },
    // The IPTC date of creation, which a write of the date digitized names
    // too, is the date taken to readers.
    { { "Iptc.Application2.DateCreated", "Exif.Photo.DateTimeOriginal", "Xmp.photoshop.DateCreated",
          "Xmp.exif.DateTimeOriginal" },
        true },
};

// What the result screen calls each copy.
struct Words
{
    const char *key;
    const char *words;
};
const Words copyWords[] = {
    { "Exif.Image.Artist", "the artist of its Exif" },
    { "Xmp.dc.creator", "the creator of its XMP" },
    { "Iptc.Application2.Byline", "the by-line of its IPTC" },
    { "Xmp.tiff.Artist", "the artist of its XMP" },
    { "Exif.Image.Copyright", "the copyright of its Exif" },
    { "Xmp.dc.rights", "the rights of its XMP" },
    { "Iptc.Application2.Copyright", "the copyright notice of its IPTC" },
    { "Xmp.tiff.Copyright", "the copyright of its XMP" },
    { "Exif.Image.ImageDescription", "the description of its Exif" },
    { "Xmp.dc.description", "the description of its XMP" },
    { "Iptc.Application2.Caption", "the caption of its IPTC" },
    { "Xmp.tiff.ImageDescription", "the description of its XMP" },
    { "Iptc.Application2.DateCreated", "the date created of its IPTC" },
    { "Exif.Photo.DateTimeOriginal", "the date taken of its Exif" },
    { "Xmp.photoshop.DateCreated", "the Photoshop date created of its XMP" },
    { "Xmp.exif.DateTimeOriginal", "the date taken of its XMP" },
    { "Iptc.Application2.Keywords", "the keywords of its IPTC" },
    { "Xmp.dc.subject", "the keywords of its XMP" },
    { "Iptc.Application2.ObjectName", "the title of its IPTC" },
    { "Xmp.dc.title", "the title of its XMP" },
    { "Exif.Image.Orientation", "the orientation of its Exif" },
    { "Xmp.tiff.Orientation", "the orientation of its XMP" },
    { "Exif.Photo.LensModel", "the lens of its Exif" },
    { "Xmp.aux.Lens", "the lens of its XMP" },
    { "Xmp.exifEX.LensModel", "the lens of its XMP" },
    { "Exif.Photo.BodySerialNumber", "the camera's serial number in its Exif" },
    { "Xmp.aux.SerialNumber", "the camera's serial number in its XMP" },
    { "Xmp.exifEX.BodySerialNumber", "the camera's serial number in its XMP" },
    { "Exif.Photo.LensSerialNumber", "the lens's serial number in its Exif" },
    { "Xmp.aux.LensSerialNumber", "the lens's serial number in its XMP" },
    { "Xmp.exifEX.LensSerialNumber", "the lens's serial number in its XMP" },
    { "Exif.Photo.CameraOwnerName", "the camera's owner in its Exif" },
    { "Xmp.aux.OwnerName", "the camera's owner in its XMP" },
    { "Xmp.exifEX.CameraOwnerName", "the camera's owner in its XMP" },
};

QString wordsOf(const std::string &key)
{
    const auto found = std::find_if(
        std::begin(copyWords), std::end(copyWords), [&](const Words &words) { return key == words.key; });
    return found != std::end(copyWords) ? QString::fromLatin1(found->words) : QStringLiteral("a copy of it");
}

// A text as UTF-8, one that is no UTF-8 read as Latin-1, as readers do;
// without the zeros and spaces that end it.
std::string trimmed(std::string text)
{
    if (QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8().toStdString() != text)
        text = QString::fromLatin1(text.data(), qsizetype(text.size())).toUtf8().toStdString();
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A value's items as readers list them: the Exif's list of names parted by
// a semicolon and a space, an IPTC dataset given again, an XMP array's
// items, an alternative's default; none where the photo does not hold it.
std::optional<std::vector<std::string>> itemsOf(const Exiv2::Image &image, const std::string &key)
{
    std::vector<std::string> items;
    if (key.starts_with("Exif.")) {
        const auto found = image.exifData().findKey(Exiv2::ExifKey(key));
        if (found == image.exifData().end())
            return std::nullopt;
        // An Exif text ends at its first zero (a copyright's editor follows).
        const std::string whole = found->toString();
        const std::string text = trimmed(whole.substr(0, whole.find('\0')));
        for (std::size_t at = 0;;) {
            const std::size_t end = text.find("; ", at);
            items.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos || key != "Exif.Image.Artist")
                break;
            at = end + 2;
        }
        if (key != "Exif.Image.Artist")
            items = { text };
        return items;
    }
    if (key.starts_with("Iptc.")) {
        for (const Exiv2::Iptcdatum &datum : image.iptcData()) {
            if (datum.key() == key)
                items.push_back(trimmed(datum.toString()));
        }
        // The date of creation with its time, where it has one.
        const auto time = image.iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.TimeCreated"));
        if (key == "Iptc.Application2.DateCreated" && items.size() == 1 && time != image.iptcData().end())
            items.front() += 'T' + time->toString();
        return items.empty() ? std::nullopt : std::optional(items);
    }
    const auto found = image.xmpData().findKey(Exiv2::XmpKey(key));
    if (found == image.xmpData().end())
        return std::nullopt;
    const Exiv2::Value &value = found->value();
    if (value.typeId() == Exiv2::langAlt) {
        const auto &alternatives = dynamic_cast<const Exiv2::LangAltValue &>(value);
        const auto preferred = alternatives.value_.find("x-default");
        if (preferred != alternatives.value_.end())
            return std::vector<std::string> { preferred->second };
        return alternatives.value_.empty() ? std::vector<std::string>()
                                           : std::vector<std::string> { alternatives.value_.begin()->second };
    }
    if (value.typeId() == Exiv2::xmpBag || value.typeId() == Exiv2::xmpSeq
        || value.typeId() == Exiv2::xmpAlt) {
        for (long i = 0; i < value.count(); ++i)
            items.push_back(value.toString(i));
        return items;
    }
    return std::vector<std::string> { trimmed(value.toString()) };
}

// A date as readers read it: its digits from the year to the seconds, as
// far as it gives them, and its zone in minutes where it gives one.
struct Clock
{
    std::string digits;
    std::optional<int> zone;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

Clock clockOf(const std::string &text)
{
    Clock clock;
    std::size_t at = 0;
    for (; at < text.size() && clock.digits.size() < 14; ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9')
            clock.digits += c;
        else if (c != ':' && c != '-' && c != ' ' && c != 'T')
            break;
    }
    // Past a fraction of a second, the zone.
    while (at < text.size() && (text[at] == '.' || (text[at] >= '0' && text[at] <= '9')))
        ++at;
    if (clock.digits.size() < 12 || at >= text.size())
        return clock;
    if (text[at] == 'Z') {
        clock.zone = 0;
    } else if ((text[at] == '+' || text[at] == '-') && at + 6 <= text.size() && text[at + 3] == ':') {
        const std::string hours = text.substr(at + 1, 2);
        const std::string minutes = text.substr(at + 4, 2);
        if (std::all_of(hours.begin(), hours.end(), isDigit)
            && std::all_of(minutes.begin(), minutes.end(), isDigit))
            clock.zone = (text[at] == '-' ? -1 : 1) * (std::stoi(hours) * 60 + std::stoi(minutes));
    }
    return clock;
}

// Seconds from 1970 of a clock's digits taken to the given count.
long long secondsOf(const std::string &digits, std::size_t count)
{
    const auto part = [&](std::size_t from, std::size_t length) {
        return from + length <= count ? std::stoi(digits.substr(from, length)) : (from < 8 ? 1 : 0);
    };
    int year = part(0, 4);
    const int month = part(4, 2);
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long ofEra = year - era * 400;
    const long long ofYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + part(6, 2) - 1;
    const long long days = era * 146097 + ofEra * 365 + ofEra / 4 - ofEra / 100 + ofYear - 719468;
    return days * 86400 + part(8, 2) * 3600LL + part(10, 2) * 60LL + part(12, 2);
}

// Whether two readings of a field read the same: a list as its items, a
// date at the coarser precision of the two.
bool same(std::vector<std::string> field, std::vector<std::string> copy, bool date = false)
{
    if (date) {
        if (field.size() != 1 || copy.size() != 1)
            return false;
        // As moments where both give a zone, as wall clocks where either
        // gives none.
        const Clock a = clockOf(field.front());
        const Clock b = clockOf(copy.front());
        const std::size_t digits = std::min(a.digits.size(), b.digits.size());
        if (digits < 8 || digits % 2)
            return false;
        long long apart = secondsOf(b.digits, digits) - secondsOf(a.digits, digits);
        if (digits >= 12 && a.zone && b.zone)
            apart -= (*b.zone - *a.zone) * 60LL;
        return apart == 0;
    }
    std::sort(field.begin(), field.end());
    std::sort(copy.begin(), copy.end());
    return field == copy;
}

// The further pages of a TIFF-based file, as the library names them.
constexpr const char *furtherPages[] = { "Thumbnail", "Image2", "Image3" };
// What stands for a further page's copy of a key: "page:Image2:<key>".
constexpr std::string_view onPage("page:");

// A further page's copy of a value of the first page's directory, or of an
// IPTC dataset in the page's own IPTC.
std::optional<std::vector<std::string>> pageItemsOf(
    const Exiv2::Image &image, const std::string &page, const std::string &key)
{
    constexpr std::uint16_t iptcTag = 0x83bb;
    const bool iptc = key.starts_with("Iptc.");
    std::uint16_t tag = 0;
    if (!iptc) {
        try {
            tag = Exiv2::ExifKey(key).tag();
        } catch (const Exiv2::AnyError &) {
            return std::nullopt;
        }
    }
    for (const Exiv2::Exifdatum &datum : image.exifData()) {
        if (datum.groupName() != page || datum.tag() != (iptc ? iptcTag : tag))
            continue;
        if (!iptc)
            return std::vector<std::string> { trimmed(
                datum.toString().substr(0, datum.toString().find('\0'))) };
        Exiv2::DataBuf bytes(datum.size());
        datum.copy(bytes.pData_, Exiv2::littleEndian);
        Exiv2::IptcData datasets;
        if (Exiv2::IptcParser::decode(datasets, bytes.pData_, std::uint32_t(bytes.size_)) != 0)
            return std::nullopt;
        std::vector<std::string> items;
        for (const Exiv2::Iptcdatum &dataset : datasets) {
            if (dataset.key() == key)
                items.push_back(trimmed(dataset.toString()));
        }
        return items.empty() ? std::nullopt : std::optional(items);
    }
    return std::nullopt;
}

// Whether a TIFF's IPTC digest (in its first page's Photoshop block) sums
// its IPTC, as stored or without the zeros that pad it to whole 4-byte
// numbers; none where it holds no digest.
std::optional<bool> tiffDigestSums(const Exiv2::Image &image)
{
    const auto bytesOf = [&](const char *key) -> std::optional<QByteArray> {
        const auto found = image.exifData().findKey(Exiv2::ExifKey(key));
        if (found == image.exifData().end())
            return std::nullopt;
        QByteArray bytes(qsizetype(found->size()), '\0');
        // In the file's own order: the IPTC of numbers is its bytes as they stand.
        found->copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), image.byteOrder());
        return bytes;
    };
    const std::optional<QByteArray> resources = bytesOf("Exif.Image.ImageResources");
    if (!resources)
        return std::nullopt;
    std::optional<QByteArray> stored;
    for (qsizetype at = 0; at + 12 <= resources->size() && resources->mid(at, 4) == "8BIM";) {
        const quint16 id = quint16(quint8(resources->at(at + 4)) << 8 | quint8(resources->at(at + 5)));
        const qsizetype name = 1 + quint8(resources->at(at + 6));
        const qsizetype sizeAt = at + 6 + name + name % 2;
        if (sizeAt + 4 > resources->size())
            break;
        const qsizetype length = qsizetype(quint32(quint8(resources->at(sizeAt))) << 24
            | quint32(quint8(resources->at(sizeAt + 1))) << 16
            | quint32(quint8(resources->at(sizeAt + 2))) << 8 | quint32(quint8(resources->at(sizeAt + 3))));
        if (id == 0x0425)
            stored = resources->mid(sizeAt + 4, length);
        at = sizeAt + 4 + length + length % 2;
    }
    if (!stored)
        return std::nullopt;
    QByteArray iptc = bytesOf("Exif.Image.IPTCNAA").value_or(QByteArray());
    const QByteArray asStored = QCryptographicHash::hash(iptc, QCryptographicHash::Md5);
    while (iptc.endsWith('\0'))
        iptc.chop(1);
    return *stored == asStored || *stored == QCryptographicHash::hash(iptc, QCryptographicHash::Md5);
}

const Field *fieldOf(const std::string &key)
{
    for (const Field &field : fields) {
        if (std::any_of(field.keys.begin(), field.keys.end(), [&](const char *k) { return key == k; }))
            return &field;
    }
    return nullptr;
}

} // namespace

CopiesLeftBehind::CopiesLeftBehind(const QVariantMap &values, const Exiv2::Image &before, bool tiffBased)
{
    // A TIFF's IPTC digest, which the write does not sum again.
    for (auto value = values.constBegin(); tiffBased && value != values.constEnd(); ++value) {
        if (value.key().startsWith(QLatin1String("Iptc."))) {
            if (tiffDigestSums(before).value_or(false))
                m_digestKey = value.key().toStdString();
            break;
        }
    }
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        const std::string key = value.key().toStdString();
        // Each further page's own copy of the first page's value or IPTC.
        const bool ofPage = key.starts_with("Exif.Image.") || key.starts_with("Iptc.");
        if (tiffBased && ofPage) {
            const std::optional<std::vector<std::string>> first = itemsOf(before, key);
            for (const char *page : furtherPages) {
                const std::optional<std::vector<std::string>> copy = pageItemsOf(before, page, key);
                if (first && copy && same(*first, *copy))
                    m_inStep.push_back({ key, std::string(onPage) + page + ":" + key });
            }
        }
        // A date's row only where its first key is named: the dates bring
        // their own copies in step or name them.
        const Field *field = fieldOf(key);
        if (field && field->date && key != *field->keys.begin())
            field = nullptr;
        const std::optional<std::vector<std::string>> was = field ? itemsOf(before, key) : std::nullopt;
        if (!was)
            continue;
        for (const char *copy : field->keys) {
            if (key == copy || values.contains(QLatin1String(copy)))
                continue;
            const std::optional<std::vector<std::string>> copyWas = itemsOf(before, copy);
            if (copyWas && same(*was, *copyWas, field->date))
                m_inStep.push_back({ key, copy });
        }
    }
}

void CopiesLeftBehind::report(const Exiv2::Image &written, WriteReport &report) const
{
    for (const Pair &pair : m_inStep) {
        const bool ofPage = pair.copy.starts_with(onPage);
        const std::string page = ofPage
            ? pair.copy.substr(onPage.size(), pair.copy.find(':', onPage.size()) - onPage.size())
            : std::string();
        const std::optional<std::vector<std::string>> copy
            = ofPage ? pageItemsOf(written, page, pair.key) : itemsOf(written, pair.copy);
        if (!copy)
            continue;
        const std::optional<std::vector<std::string>> value = itemsOf(written, pair.key);
        const Field *field = fieldOf(pair.key);
        if (value && same(*value, *copy, field && field->date))
            continue;
        const bool listed = std::any_of(report.shortfalls().begin(), report.shortfalls().end(),
            [&](const Shortfall &shortfall) { return shortfall.key.toStdString() == pair.key; });
        if (listed)
            continue;
        if (ofPage) {
            report.olderCopyStays(
                pair.key, QStringLiteral("each further page of the document keeps its own, older value"));
            continue;
        }
        report.olderCopyStays(pair.key,
            wordsOf(pair.copy)
                + (field && field->date ? QStringLiteral(" keeps the old date")
                                        : QStringLiteral(" keeps the old value"))
                + QStringLiteral("; change it too to bring it in step"));
    }
    if (!m_digestKey.empty() && !tiffDigestSums(written).value_or(true))
        report.olderCopyStays(m_digestKey,
            QStringLiteral(
                "the IPTC digest beside it still sums the old IPTC, so readers may take the IPTC for "
                "changed by another program"));
}

} // namespace engine::write
