// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WriteReport.h"

#include "engine/formats/Containers.h"
#include "engine/write/EditedImage.h"
#include "platform/Console.h"

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace engine::write {

using namespace engine::edits;
using namespace engine::walks;

namespace {

// Compared with the size expect records for an Exif datum: in a JPEG segment, a tag of 30000 bytes
// is over this 20480 and so gets the 64 KB reason, while one of 20000 does not.
constexpr long exifTagLimit = 20480;

bool startsWith(const std::string &text, const char *prefix)
{
    // With a start position of 0, rfind can only match at index 0, so this is a prefix test that
    // never scans the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

// Keeps every matching datum's text in container order, repeats included; gives an empty list
// where the key is absent.
template <typename Container>
std::vector<std::string> valuesIn(const Container &container, const std::string &key)
{
    std::vector<std::string> values;
    for (const auto &datum : container) {
        if (datum.key() == key)
            values.push_back(datum.toString());
    }
    return values;
}

} // namespace

// Any key that starts with neither "Exif." nor "Iptc." is looked up in the XMP.
std::vector<std::string> valuesOf(const Exiv2::Image &image, const std::string &key)
{
    if (startsWith(key, "Exif."))
        return valuesIn(image.exifData(), key);
    if (startsWith(key, "Iptc."))
        return valuesIn(image.iptcData(), key);
    return valuesIn(image.xmpData(), key);
}

WriteReport::WriteReport(QString path)
    : m_path(std::move(path))
{ }

void WriteReport::add(Shortfall::Kind kind, const std::string &key, const QString &reason)
{
    // Every call appends a new entry, even for a key already listed; the key is turned into text
    // here so that entries can be compared with QString names later.
    m_shortfalls.append({ kind, textFromBytes(key), reason });
}

void WriteReport::refuse(const std::string &key, const QString &reason)
{
    add(Shortfall::Kind::NotWritten, key, reason);
}

void WriteReport::shorten(const std::string &key, long limit)
{
    // For a limit of 64 this prints as "<path>: <key> cut to 64 bytes, the most its dataset
    // holds".
    add(Shortfall::Kind::Shortened, key,
        QStringLiteral("%1 bytes, the most its dataset holds").arg(QString::number(limit)));
}

void WriteReport::copiesNotUpdated(const std::vector<std::string> &keys)
{
    // One entry per key, though print gives a single console line for all of them.
    for (const std::string &key : keys)
        add(Shortfall::Kind::CopyNotUpdated, key, QStringLiteral("the file's XMP cannot be read"));
}

void WriteReport::profileCopiesNotUpdated(const std::vector<std::string> &keys)
{
    for (const std::string &key : keys)
        add(Shortfall::Kind::ProfileCopyNotUpdated, key, QStringLiteral("the profile cannot be read"));
}

void WriteReport::olderCopyStays(const std::string &key, const QString &where)
{
    add(Shortfall::Kind::OlderCopyStays, key, where);
}

void WriteReport::kept(const std::string &choice, const QString &reason)
{
    add(Shortfall::Kind::Kept, choice, reason);
}

bool WriteReport::leftOutAny() const
{
    return std::any_of(m_shortfalls.begin(), m_shortfalls.end(),
        [](const Shortfall &s) { return s.kind == Shortfall::Kind::LeftOut; });
}

void WriteReport::leftOut(const std::string &key, const QString &reason)
{
    add(Shortfall::Kind::LeftOut, key, reason);
}

void WriteReport::expect(const std::string &key, const Exiv2::Image &handedOver)
{
    // A key already refused is not expected, so check cannot add a second NotWritten entry for it;
    // this holds only for refusals made before expect is called.
    const QString name = textFromBytes(key);
    const bool refused = std::any_of(m_shortfalls.cbegin(), m_shortfalls.cend(), [&](const Shortfall &entry) {
        return entry.kind == Shortfall::Kind::NotWritten && entry.key == name;
    });
    if (refused)
        return;
    // Only Exif keys get a size; IPTC and XMP keys keep 0, so check never gives them the JPEG
    // reason.
    long size = 0;
    if (startsWith(key, "Exif.")) {
        if (const auto datum = handedOver.exifData().findKey(Exiv2::ExifKey(key));
            datum != handedOver.exifData().end())
            size = datum->size();
    }
    // The values are taken now, as text, so later changes to the handed-over image do not change
    // what check compares.
    m_expected.push_back({ key, valuesOf(handedOver, key), size });
}

void WriteReport::check(const Exiv2::Image &written)
{
    // Where the Exif does not fit a JPEG segment, the library leaves out
    // the tags of more than 20 KB.
    const edits::Container &format = formats::containerOf(written);
    // An Exif room below the 32-bit maximum marks a container whose Exif sits in a bounded
    // segment; a room of exactly the maximum is taken as no such bound.
    const bool jpegSegment = format.exifRoom() < std::numeric_limits<std::uint32_t>::max();
    const QString ownValue = QStringLiteral("%1 files keep their own value").arg(format.name(m_path));
    for (const Expected &expected : m_expected) {
        // Whole ordered lists are compared, so a changed count or order is a difference too; a key
        // expected with no values matches when the written file holds none.
        if (valuesOf(written, expected.key) == expected.values)
            continue;
        const bool tooLarge = jpegSegment && expected.size > exifTagLimit;
        refuse(expected.key,
            tooLarge ? QStringLiteral("a JPEG file holds at most 64 KB of Exif, and it would hold more")
                     : ownValue);
    }
}

void WriteReport::print() const
{
    // These flags limit each copy kind to one console line, whatever the number of keys;
    // std::exchange yields the old value, so only the first entry of the kind prints.
    bool copiesTold = false;
    bool profileTold = false;
    for (const Shortfall &entry : m_shortfalls) {
        switch (entry.kind) {
        case Shortfall::Kind::NotWritten:
            platform::Console::err(
                QStringLiteral("%1: %2 not written (%3)").arg(m_path, entry.key, entry.reason));
            break;
        case Shortfall::Kind::Shortened:
            platform::Console::err(QStringLiteral("%1: %2 cut to %3").arg(m_path, entry.key, entry.reason));
            break;
        case Shortfall::Kind::CopyNotUpdated:
            if (!std::exchange(copiesTold, true))
                platform::Console::err(m_path
                    + QStringLiteral(
                        ": the XMP cannot be read, so any copies of the written values in it stay"));
            break;
        case Shortfall::Kind::ProfileCopyNotUpdated:
            if (!std::exchange(profileTold, true))
                platform::Console::err(m_path
                    + QStringLiteral(
                        ": the Photoshop profile cannot be read, so its copy of the written IPTC "
                        "values stays"));
            break;
        case Shortfall::Kind::OlderCopyStays:
            platform::Console::err(QStringLiteral("%1: %2 written, but an older copy stays (%3)")
                                       .arg(m_path, entry.key, entry.reason));
            break;
        case Shortfall::Kind::Kept:
            // The choice's name stored as the key is not printed; only the reason follows the
            // path.
            platform::Console::err(m_path + QStringLiteral(": ") + entry.reason);
            break;
        case Shortfall::Kind::LeftOut:
            platform::Console::err(
                QStringLiteral("%1: %2 left out (%3)").arg(m_path, entry.key, entry.reason));
            break;
        }
    }
}

} // namespace engine::write
