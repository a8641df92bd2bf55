// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcTexts.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <exiv2/datasets.hpp>
#include <exiv2/value.hpp>

namespace engine::records::iptc {

namespace {

const Exiv2::IptcKey &characterSetKey()
{
    // Built once, on the first call.
    static const Exiv2::IptcKey key("Iptc.Envelope.CharacterSet");
    return key;
}
// The value CharacterSet must hold for the IPTC to count as marked UTF-8.
const std::string utf8Designation("\x1b%G");

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless, so each check starts afresh and a sequence cut off at the end counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(bytes); // decodes only when it becomes a text
    return !decoder.hasError();
}

QByteArray untilNul(const std::string &bytes)
{
    // Text stops at the first zero byte; a value with none is taken whole.
    const size_t end = bytes.find('\0');
    return QByteArray(bytes.data(), static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end));
}

bool needsQuotes(const QString &item)
{
    // Quotes are needed where splitting would cut the item at a comma, read a quote as the start
    // of quoting, or trim its spaces.
    return item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"')) || item != item.trimmed();
}

} // namespace

bool isRepeatable(const Exiv2::IptcKey &key)
{
    return Exiv2::IptcDataSets::dataSetRepeatable(key.tag(), key.record());
}

QString joinedItems(const QStringList &items)
{
    QStringList texts;
    for (const QString &item : items) {
        // e.g. {"a", "b,c"} joins as a, "b,c", and he said "hi" as "he said ""hi""", with each
        // quote inside doubled.
        if (needsQuotes(item))
            texts << QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QLatin1String("\"\""))
                    + QLatin1Char('"');
        else
            texts << item;
    }
    return texts.join(QLatin1String(", "));
}

QStringList splitItems(const QString &text)
{
    QStringList items;
    QString current;
    qsizetype itemStart = 0;
    bool quoted = false;
    bool inQuotes = false;
    // Ends the item before end: a closed quote gives its inside as it stands, an unquoted item is
    // trimmed, and a quote still open gives the raw text from the item's start, its quote
    // included; e.g. "a, b without a closing quote stays one item, "a, b.
    const auto finish = [&](qsizetype end) {
        // An opening quote that never closes was no quote.
        const QString item = inQuotes ? text.mid(itemStart, end - itemStart).trimmed()
            : quoted                  ? current
                                      : current.trimmed();
        // Blank items are dropped, so a, , b gives two items.
        if (!item.trimmed().isEmpty())
            items << item;
        current.clear();
        quoted = inQuotes = false;
        // The next item starts after the comma.
        itemStart = end + 1;
    };
    // e.g. a, "b, c" , ,d splits into a, b, c kept whole as one item, and d.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // Inside quotes, a comma is text, a doubled quote is one quote, and a single quote
            // closes.
            if (c != QLatin1Char('"'))
                current += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                current += text.at(++i);
            else
                inQuotes = false;
        } else if (c == QLatin1Char(',')) {
            finish(i);
        } else if (c == QLatin1Char('"') && !quoted && current.trimmed().isEmpty()) {
            // A quote opens quoting only at an item's start, spaces before it aside; a later quote
            // is text.
            current.clear();
            quoted = inQuotes = true;
        } else if (!quoted || !c.isSpace()) {
            // After a closing quote, spaces are dropped and other characters are appended: "a" b
            // gives ab.
            current += c;
        }
    }
    // The last item ends at the text's end.
    finish(text.size());
    return items;
}

bool isMarkedUtf8(const Exiv2::IptcData &iptc)
{
    // Only this exact value counts as a mark.
    const auto marker = iptc.findKey(characterSetKey());
    return marker != iptc.end() && marker->toString() == utf8Designation;
}

QString undeclaredText(const std::string &bytes)
{
    // With no mark, the bytes themselves decide.
    return iptcText(bytes, false);
}

QString iptcText(const std::string &bytes, bool markedUtf8)
{
    const QByteArray text = untilNul(bytes);
    // A marked text is always read as UTF-8; an unmarked one as UTF-8 only where it is valid, else
    // as Latin-1, so caf then byte E9 reads as café.
    if (markedUtf8 || isValidUtf8(text))
        return QString::fromUtf8(text);
    return QString::fromLatin1(text);
}

void declareUtf8(Exiv2::IptcData &iptc)
{
    // Already marked IPTC is left as it is, its values unconverted.
    if (isMarkedUtf8(iptc))
        return;
    for (Exiv2::Iptcdatum &datum : iptc) {
        // Only string datasets are converted, and never the marker itself.
        if (datum.typeId() != Exiv2::string || datum.key() == characterSetKey().key())
            continue;
        const std::string bytes = datum.toString();
        // Valid UTF-8, plain ASCII among it, stays byte for byte.
        if (isValidUtf8(QByteArray::fromStdString(bytes)))
            continue;
        // Other values are taken as Latin-1 and encoded as UTF-8: byte E9 becomes C3 A9, one byte
        // longer.
        datum.setValue(QString::fromLatin1(QByteArray::fromStdString(bytes)).toUtf8().toStdString());
    }
    // The mark is set after the values are converted, replacing a CharacterSet value that held
    // anything else.
    Exiv2::StringValue designation(utf8Designation);
    if (auto marker = iptc.findKey(characterSetKey()); marker != iptc.end())
        marker->setValue(&designation);
    else
        iptc.add(characterSetKey(), &designation);
}

std::optional<long> datasetLimit(const Exiv2::IptcKey &key)
{
    // Any record other than application2 is looked up in the envelope list.
    const Exiv2::DataSet *list = key.record() == Exiv2::IptcDataSets::application2
        ? Exiv2::IptcDataSets::application2RecordList()
        : Exiv2::IptcDataSets::envelopeRecordList();
    // The list ends at the number 0xffff.
    for (; list->number_ != 0xffff; ++list) {
        if (list->number_ == key.tag())
            return list->maxbytes_ > 0 ? std::optional<long>(long(list->maxbytes_)) : std::nullopt;
    }
    return std::nullopt;
}

QString cutToBytes(const QString &text, long limit)
{
    // The limit counts UTF-8 bytes, not characters.
    if (text.toUtf8().size() <= limit)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    long bytes = 0;
    // The text is cut only at grapheme boundaries, so no character loses its combining marks; e.g.
    // "ab€" with a limit of 4 keeps "ab", as the € takes three bytes and would make five.
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        bytes += long(QStringView(text).mid(end, next - end).toUtf8().size());
        if (bytes > limit)
            break;
        end = next;
    }
    // end stays at the last boundary that fits, zero where even the first character does not.
    return text.left(end);
}

} // namespace engine::records::iptc
