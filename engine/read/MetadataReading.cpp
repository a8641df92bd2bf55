// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MetadataOperation.h"

#include "engine/OperationGuard.h"
#include "engine/edits/LibraryCalls.h"
#include "engine/edits/ValueConversions.h"
#include "engine/read/OpenedFile.h"
#include "engine/records/iptc/IptcTexts.h"
#include "engine/records/xmp/SimpleProperties.h"
#include "platform/Exiv2Setup.h"
#include "platform/XmpToolkit.h"

#include <exiv2/datasets.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <QStringDecoder>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using engine::edits::textFromBytes;
using engine::records::iptc::undeclaredText;

double quotient(const Exiv2::Rational &r)
{
    return static_cast<double>(r.first) / static_cast<double>(r.second);
}

// A comment's own text, without its character set code. A UNICODE one is
// UTF-16 in the byte order of its BOM, else of its file: UCS-2 as the
// standard says, but a character beyond U+FFFF is a surrogate pair.
QString commentText(const Exiv2::CommentValue &comment)
{
    if (comment.charsetId() != Exiv2::CommentValue::unicode)
        return undeclaredText(comment.comment());
    QByteArray bytes = QByteArray::fromStdString(comment.value_).mid(8);
    QStringConverter::Encoding encoding
        = comment.byteOrder_ == Exiv2::bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    if (bytes.startsWith("\xef\xbb\xbf"))
        return undeclaredText(bytes.mid(3).toStdString());
    if (bytes.startsWith("\xfe\xff") || bytes.startsWith("\xff\xfe")) {
        encoding = bytes.startsWith("\xfe") ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        bytes.remove(0, 2);
    }
    QString text = QStringDecoder(encoding).decode(bytes);
    // Padding and terminators.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// The entry of one datum by its value's type; none for a skipped datum.
std::optional<QVariant> entryByType(const Exiv2::Metadatum &datum)
{
    const Exiv2::Value &value = datum.value();
    // A comment (its type is undefined) is its own text, without its
    // "charset=..." prefix.
    if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&value))
        return commentText(*comment);
    const Exiv2::TypeId type = value.typeId();
    // Undefined bytes are text as far as a person reads them; byte strings
    // give no single value.
    if (std::optional<QString> binary = engine::edits::binaryValueText(value);
        binary && type == Exiv2::undefined)
        return *binary;
    // A text's own bytes, which its written form (through a stream) only
    // copies, up to the first NUL that both readings stop at.
    const auto *text = dynamic_cast<const Exiv2::StringValueBase *>(&value);
    switch (type) {
    case Exiv2::asciiString:
        // Exif texts declare no character set.
        return undeclaredText(text ? text->value_ : value.toString());
    case Exiv2::string:
        return textFromBytes(text ? text->value_ : value.toString());
    case Exiv2::comment:
    case Exiv2::undefined:
    case Exiv2::date:
    case Exiv2::time:
    case Exiv2::xmpText:
    case Exiv2::langAlt:
        return textFromBytes(value.toString());
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::unsignedLongLong:
    case Exiv2::signedLongLong:
    case Exiv2::tiffDouble:
        if (value.count() <= 0)
            return std::nullopt;
        return QVariant::fromValue<qint64>(value.toLong(0));
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
        if (value.count() <= 0)
            return std::nullopt;
        return QVariant(quotient(value.toRational(0)));
    case Exiv2::tiffFloat:
        if (value.count() <= 0)
            return std::nullopt;
        return QVariant(value.toFloat(0));
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
        // A number some writers store in a byte (a sensing method, say);
        // byte strings (versions, UCS-2 titles) give no single value.
        if (value.count() != 1)
            return std::nullopt;
        return QVariant::fromValue<qint64>(value.toLong(0));
    default:
        // Directories and XMP arrays give no single value.
        return std::nullopt;
    }
}

// Degrees, minutes and seconds as one number of degrees, without a sign;
// none where the degrees are not there (a GPS record a camera without a fix
// leaves empty, all its fractions 0/0), rather than a place at 0°.
std::optional<double> coordinate(const Exiv2::Exifdatum &datum)
{
    if (datum.count() != 3)
        return std::nullopt;
    const Exiv2::Rational degrees = datum.toRational(0);
    if (degrees.second == 0)
        return std::nullopt;
    double sum = quotient(degrees);
    const Exiv2::Rational minutes = datum.toRational(1);
    if (minutes.second == 0)
        return sum;
    if (const double q = quotient(minutes); q != -1.0)
        sum += q / 60.0;
    const Exiv2::Rational seconds = datum.toRational(2);
    if (seconds.second == 0)
        return sum;
    if (const double q = quotient(seconds); q != -1.0)
        sum += q / 3600.0;
    return sum;
}

double altitudeReference(const Exiv2::Exifdatum &datum)
{
    if (datum.count() == 0)
        return 0.0;
    const Exiv2::Rational r = datum.toRational(0);
    return r.second == 0 ? 0.0 : quotient(r);
}

// An IPTC datum's entry: its text in the character set the IPTC declares.
std::optional<QVariant> iptcEntry(const Exiv2::Iptcdatum &datum, bool markedUtf8)
{
    if (datum.typeId() != Exiv2::string)
        return entryByType(datum);
    // The library's text of a string is its bytes, written out through a
    // stream; they are taken as they are.
    if (const auto *text = dynamic_cast<const Exiv2::StringValueBase *>(&datum.value()))
        return engine::records::iptc::iptcText(text->value_, markedUtf8);
    return engine::records::iptc::iptcText(datum.toString(), markedUtf8);
}

// The image's Exif and IPTC entries; with keys given, only theirs, named by
// the texts the keys keep rather than by texts made for each value.
void addExifAndIptc(
    const Exiv2::Image &image, QVariantMap &entries, const MetadataOperation::ShownKeys *shown = nullptr)
{
    for (const Exiv2::Exifdatum &datum : image.exifData()) {
        QString key;
        if (!shown)
            key = textFromBytes(datum.key());
        else if (const QString *shownKey = shown->exifKey(datum.ifdId(), datum.tag()))
            key = *shownKey;
        else
            continue;
        std::optional<QVariant> entry;
        if (key == QLatin1String("Exif.GPSInfo.GPSLatitude")
            || key == QLatin1String("Exif.GPSInfo.GPSLongitude")) {
            if (const std::optional<double> degrees = coordinate(datum))
                entry = *degrees;
        } else if (key == QLatin1String("Exif.GPSInfo.GPSAltitudeRef"))
            entry = altitudeReference(datum);
        else
            entry = entryByType(datum);
        if (entry)
            entries.insert(key, *entry);
    }

    // A repeatable dataset's entry lists every item, in file order.
    const Exiv2::IptcData &iptc = image.iptcData();
    const bool markedUtf8 = engine::records::iptc::isMarkedUtf8(iptc);
    QMap<QString, QStringList> items;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        MetadataOperation::ShownKeys::IptcShown named;
        if (!shown)
            named = { textFromBytes(datum.key()),
                Exiv2::IptcDataSets::dataSetRepeatable(datum.tag(), datum.record()) };
        else if (const auto *shownKey = shown->iptc(datum.record(), datum.tag()))
            named = *shownKey;
        else
            continue;
        const std::optional<QVariant> entry = iptcEntry(datum, markedUtf8);
        if (!entry)
            continue;
        if (named.repeatable && entry->typeId() == QMetaType::QString)
            items[named.key] << entry->toString();
        else
            entries.insert(named.key, *entry);
    }
    for (auto list = items.cbegin(); list != items.cend(); ++list)
        entries.insert(list.key(), engine::records::iptc::joinedItems(*list));
}

// The XMP entries; with keys given, only theirs.
void addXmp(const Exiv2::XmpData &xmp, QVariantMap &entries, const QStringList *only = nullptr)
{
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const QString key = textFromBytes(datum.key());
        if (only && !only->contains(key))
            continue;
        if (std::optional<QVariant> entry = entryByType(datum))
            entries.insert(key, *entry);
    }
}

} // namespace

// The namespaces the shown XMP names stand for, looked up under the
// toolkit's lock only when parsed packets may have changed what a prefix
// stands for since the last time, so that readings of simple packets do not
// wait on the toolkit while it parses another photo's.
struct MetadataOperation::ShownKeys::ResolvedXmp
{
    std::mutex mutex;
    std::optional<std::uint64_t> changes;
    // Empty where a name's prefix is none the library knows.
    std::shared_ptr<const std::vector<engine::records::xmp::WantedProperty>> wanted;
};

namespace {

std::shared_ptr<const std::vector<engine::records::xmp::WantedProperty>> wantedXmp(
    const MetadataOperation::ShownKeys &shown)
{
    using engine::records::xmp::WantedProperty;
    MetadataOperation::ShownKeys::ResolvedXmp &resolved = shown.resolvedXmp();
    const std::uint64_t changes = platform::XmpToolkit::prefixChanges();
    {
        const std::lock_guard lock(resolved.mutex);
        if (resolved.changes == changes)
            return resolved.wanted;
    }
    auto wanted = std::make_shared<std::vector<WantedProperty>>();
    {
        // The library's table of namespaces grows while another thread
        // parses, and a packet may change what a prefix stands for.
        const std::lock_guard lock(platform::XmpToolkit::mutex());
        try {
            for (const MetadataOperation::ShownKeys::XmpName &name : shown.xmpNames())
                wanted->push_back({ Exiv2::XmpProperties::ns(name.prefix), name.name });
        } catch (const Exiv2::AnyError &) {
            wanted->clear();
        }
    }
    const std::lock_guard lock(resolved.mutex);
    resolved.changes = changes;
    resolved.wanted = std::move(wanted);
    return resolved.wanted;
}

// The entries of the shown keys ("Xmp.xmp.CreateDate") the packet holds as
// simple properties, as the library's reading gives them; false where the
// packet must go to the toolkit.
bool shownXmp(const std::string &packet, const MetadataOperation::ShownKeys &shown, QVariantMap &entries)
{
    const auto wanted = wantedXmp(shown);
    if (wanted->empty())
        return false;
    const auto values = engine::records::xmp::simpleProperties(packet, *wanted);
    if (!values)
        return false;
    const QStringList &keys = shown.xmp();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (const std::optional<std::string> &value = (*values)[std::size_t(i)])
            entries.insert(keys[i], textFromBytes(*value));
    }
    return true;
}

} // namespace

std::optional<QVariantMap> MetadataOperation::getMetadata(const QString &path) const
{
    initializeExiv2();
    QVariantMap entries;
    const bool read = engine::runGuarded([&] {
        const auto opened = engine::read::openForReading(path);
        addExifAndIptc(*opened.image, entries);
        addXmp(opened.image->xmpData(), entries);
    });
    if (!read)
        return std::nullopt;
    return entries;
}

MetadataOperation::ShownKeys::ShownKeys(const QStringList &keys)
    : m_resolved(std::make_shared<ResolvedXmp>())
{
    initializeExiv2();
    bool simpleXmp = true;
    for (const QString &key : keys) {
        try {
            if (key.startsWith(QLatin1String("Exif."))) {
                const Exiv2::ExifKey exif(key.toStdString());
                m_exif.emplace((std::uint64_t(std::uint32_t(exif.ifdId())) << 16) | exif.tag(),
                    engine::edits::textFromBytes(exif.key()));
            } else if (key.startsWith(QLatin1String("Iptc."))) {
                const Exiv2::IptcKey iptc(key.toStdString());
                m_iptc.emplace((std::uint32_t(iptc.record()) << 16) | iptc.tag(),
                    IptcShown { engine::edits::textFromBytes(iptc.key()),
                        Exiv2::IptcDataSets::dataSetRepeatable(iptc.tag(), iptc.record()) });
            } else if (key.startsWith(QLatin1String("Xmp."))) {
                m_xmp << key;
                const QStringList parts = key.split(QLatin1Char('.'));
                if (parts.size() == 3)
                    m_xmpNames.push_back({ parts[1].toStdString(), parts[2].toStdString() });
                else
                    simpleXmp = false;
            }
        } catch (const Exiv2::AnyError &) {
            // A key the library does not know names nothing it reads.
        }
    }
    if (!simpleXmp)
        m_xmpNames.clear();
}

std::optional<QVariantMap> MetadataOperation::getShownMetadata(
    const QString &path, const ShownKeys &shown, std::optional<QSize> *pixelSize) const
{
    initializeExiv2();
    QVariantMap entries;
    const bool read = engine::runGuarded([&] {
        // The library hands the packet over rather than parse it.
        std::optional<std::string> packet;
        const engine::read::ShownFile opened = [&] {
            const platform::XmpToolkit::PacketKept kept;
            engine::read::ShownFile file = engine::read::openForShowing(path, pixelSize);
            packet = kept.packet();
            return file;
        }();
        addExifAndIptc(*opened.image, entries, &shown);
        if (!packet) {
            addXmp(opened.image->xmpData(), entries, &shown.xmp());
            return;
        }
        if (shown.xmp().isEmpty() || shownXmp(*packet, shown, entries))
            return;
        // What the program's reading cannot read surely the toolkit parses.
        Exiv2::XmpData xmp;
        Exiv2::XmpParser::decode(xmp, *packet);
        addXmp(xmp, entries, &shown.xmp());
    });
    if (!read)
        return std::nullopt;
    return entries;
}
