// SPDX-License-Identifier: GPL-3.0-or-later
#include "WrittenDamages.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace damage {

namespace {

// The JPEG APP1 and APP13 markers, the byte after 0xff. APP1 carries Exif or XMP, told apart by
// its header, and APP13 carries the Photoshop resources.
constexpr quint8 app1 = 0xe1;
constexpr quint8 app13 = 0xed;
// Each header is built with its size given so that its NUL bytes count: "Exif" and two NULs make 6
// bytes, the XMP namespace and its NUL 29, "Photoshop 3.0" and its NUL 14. A segment's data begins
// past them.
const QByteArray exifHeader("Exif\0\0", 6);
const QByteArray xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray photoshopHeader("Photoshop 3.0\0", 14);

// Tags whose numbers name other data (directories, pictures, the groups a
// TIFF keeps in its first directory) or say how long it is: damaged
// through what they name.
constexpr quint16 namingTags[] = { 0x0111, 0x0117, 0x0144, 0x0145, 0x014a, 0x0201, 0x0202, 0x02bc, 0x83bb,
    0x8649, 0x8769, 0x8825, 0x927c, 0xa005 };

// Bytes per value for each TIFF field type: 1, 2, 4 or 8. Any other type gives 0, which makes the
// entry's value size 0, and directory() then leaves that entry undamaged.
quint64 typeSize(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

// Walks one file's structure, chosen by its leading bytes, and gathers copies that each differ in
// one place. They go to three lists: damaged copies, allowed ones that change only what the
// request names, and lacking ones with a part removed. It holds the file by reference, so a Walk
// must not outlive the array it was given.
class Walk
{
public:
    Walk(const QByteArray &file, const Named &named)
        : m_file(file)
        , m_named(named)
    { }

    // Only the first signature that matches is walked, and a file that matches none yields empty
    // copies. For example, a file starting ff d8 walks JPEG segments from byte 2, past the start
    // marker, and a sidecar starting ff 01 "Exiv2" walks from byte 7.
    Copies run()
    {
        if (startsWith(0, "\xff\xd8"))
            jpeg(2);
        else if (startsWith(0,
                     QByteArray("\xff\x01"
                                "Exiv2",
                         7)))
            jpeg(7);
        else if (startsWith(0, "II*") || startsWith(0, QByteArray("MM\0*", 4)))
            tiff(0, m_file.size(), true);
        else if (startsWith(0, "\x89PNG"))
            png(0, m_file.size());
        else if (startsWith(0, "RIFF"))
            riff();
        else if (startsWith(0, QByteArray("\0\0\0\x0cjP  ", 8)))
            boxes();
        else if (startsWith(0, "8BPS"))
            psd();
        else if (startsWith(0, "PGF"))
            pgf();
        return m_copies;
    }

private:
    // True when at..at+size lies within the file. Comparing size with what remains after at,
    // rather than at+size with the file's size, keeps a huge size read from a damaged field from
    // overflowing. Example: in a 100-byte file, at 90 with size 20 tests 20 <= 10, which is false.
    bool has(qsizetype at, qsizetype size) const
    {
        return at >= 0 && size >= 0 && at <= m_file.size() && size <= m_file.size() - at;
    }
    bool startsWith(qsizetype at, const QByteArray &head) const
    {
        return has(at, head.size()) && m_file.mid(at, head.size()) == head;
    }
    // Reads width bytes (up to 4) at at as an unsigned number, big- or little-endian. It checks no
    // bounds, so callers test has() first. Example: bytes 01 02 read little-endian give 0x0201.
    quint32 number(qsizetype at, int width, bool big) const
    {
        quint32 value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | quint8(m_file[at + (big ? i : width - 1 - i)]);
        return value;
    }
    quint8 byte(qsizetype at) const { return quint8(m_file[at]); }

    // XORs bits into one byte of a fresh copy of the file. The default is the lowest bit; 0x20
    // toggles an ASCII letter's case. It then passes the copy to summed(), which renews the check
    // sum when the byte lies in the PNG chunk being walked.
    QByteArray flipped(qsizetype at, quint8 bits = 0x01) const
    {
        QByteArray copy = m_file;
        copy[at] = char(quint8(copy[at]) ^ bits);
        return summed(std::move(copy), at);
    }
    // Within a PNG's chunk, its check sum follows what changed at at, so
    // that what the damage changes is what the chunk holds.
    QByteArray summed(QByteArray copy, qsizetype at) const
    {
        // m_chunk holds the chunk's start and its data length. The sum covers the type and the
        // data, 4+length bytes from start+4, and is stored big-endian right after the data.
        // Example: a chunk at 33 with 13 data bytes sums bytes 37 to 53 and writes the sum to
        // 54..57. A change to the length field or to the sum itself leaves the sum as it is.
        if (m_chunk && at >= m_chunk->first + 4 && at < m_chunk->first + 8 + m_chunk->second) {
            const quint32 sum = crc32(copy.mid(m_chunk->first + 4, 4 + m_chunk->second));
            for (int i = 0; i < 4; ++i)
                copy[m_chunk->first + 8 + m_chunk->second + i] = char(sum >> (24 - 8 * i));
        }
        return copy;
    }

    // The CRC-32 that PNG uses, computed bitwise with the reflected polynomial 0xedb88320. It
    // starts from all ones and inverts the result.
    static quint32 crc32(const QByteArray &bytes)
    {
        quint32 sum = 0xffffffffu;
        for (const char c : bytes) {
            sum ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                sum = sum & 1 ? (sum >> 1) ^ 0xedb88320u : sum >> 1;
        }
        return ~sum;
    }
    // Adds a copy to the damaged list, named by what the change hit. A position past the file's
    // end adds nothing.
    void flip(const QString &what, qsizetype at, quint8 bits = 0x01)
    {
        if (has(at, 1))
            m_copies.damaged.push_back(
                { QStringLiteral("a byte of ") + what + QStringLiteral(" flipped"), flipped(at, bits) });
    }
    // Makes the same one-byte change, but to a value the request names, so the copy goes to the
    // allowed list instead.
    void allowFlip(const QString &what, qsizetype at)
    {
        if (has(at, 1))
            m_copies.allowed.push_back(
                { QStringLiteral("a byte of ") + what + QStringLiteral(" flipped"), flipped(at) });
    }
    // Removes size bytes at at, which shifts everything after them. Out of range, it adds nothing.
    void drop(const QString &what, qsizetype at, qsizetype size)
    {
        if (has(at, size))
            lack(what, QByteArray(m_file).remove(at, size));
    }
    // A copy that lacks what the file holds: a damage, and the other way
    // round, a file that holds what its original does not.
    void lack(const QString &what, const QByteArray &copy, bool reversible = true)
    {
        // Every dropped part counts as damage. Only a reversible one also goes to the lacking
        // list; riff() keeps its VP8X header out of that list.
        m_copies.damaged.push_back({ what + QStringLiteral(" dropped"), copy });
        if (reversible)
            m_copies.lacking.push_back({ what + QStringLiteral(" dropped"), copy });
    }
    // Overwrites size bytes with one character. This keeps the file's length and every later
    // offset intact, and the PNG sum is renewed when the bytes lie inside the chunk being walked.
    QByteArray blanked(qsizetype at, qsizetype size, char with) const
    {
        QByteArray copy = m_file;
        copy.replace(at, size, QByteArray(size, with));
        return summed(std::move(copy), at);
    }

    // An AXS trailer that ends a JPEG gives where it begins and where each
    // entry's data is, from the file's start: each offset one byte off.
    void axsTrailer()
    {
        // The trailer's last 12 bytes start with "AXS!" for big-endian numbers or "AXS*" for
        // little-endian ones, followed by the 4-byte offset of the trailer's start. The bytes at
        // that start must repeat the same mark.
        const qsizetype footer = m_file.size() - 12;
        const bool big = startsWith(footer, "AXS!");
        if (!big && !startsWith(footer, "AXS*"))
            return;
        const qsizetype start = number(footer + 4, 4, big);
        if (!startsWith(start, big ? "AXS!" : "AXS*") || !has(start, 12))
            return;
        // low is the position of a 4-byte number's lowest byte: the last of the four when
        // big-endian, the first when little-endian. Flipping its lowest bit moves an offset by
        // exactly one; for example, 00 00 10 00 becomes 00 00 10 01.
        const qsizetype low = big ? 3 : 0;
        flip(QStringLiteral("the start its trailer gives"), footer + 4 + low);
        // The entry count is 2 bytes at start+6. Entries of 12 bytes follow the 12-byte header,
        // each with its data's offset at +8. The loop stops at the first entry that runs past the
        // file.
        const quint32 count = number(start + 6, 2, big);
        for (quint32 i = 0; i < count && has(start + 12 + 12 * i, 12); ++i)
            flip(QStringLiteral("an entry's offset in its trailer"), start + 12 + 12 * i + 8 + low);
    }

    // A JPEG's segments, or an Exiv2 sidecar's after its header, and the
    // picture.
    void jpeg(qsizetype at)
    {
        // Walks marker by marker while a 0xff leads and four bytes of marker and length fit;
        // anything else ends the walk. Extra 0xff bytes are fill before a marker and are skipped
        // one at a time.
        while (has(at, 4) && byte(at) == 0xff) {
            const quint8 marker = byte(at + 1);
            if (marker == 0xff) {
                ++at;
                continue;
            }
            // The start marker and the restart markers 0xd0 to 0xd7 carry no length, so only their
            // two bytes are passed over.
            if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7)) {
                at += 2;
                continue;
            }
            // After the start of scan, the rest of the file is taken as the picture. One byte
            // halfway through it is flipped, a trailer at the file's end is looked for, and the
            // walk stops.
            if (marker == 0xda) {
                flip(QStringLiteral("the picture"), at + (m_file.size() - at) / 2);
                axsTrailer();
                return;
            }
            if (marker == 0xd9)
                return;
            // The length counts its own two bytes but not the marker, so a segment takes 2 +
            // length bytes. A length under 2, or one that runs past the file, stops the walk.
            // Example: length 0x0010 gives a 14-byte payload at at+4, and the next marker at
            // at+18.
            const quint32 length = number(at + 2, 2, true);
            const qsizetype payload = at + 4;
            const qsizetype payloadSize = qsizetype(length) - 2;
            if (length < 2 || !has(at, 2 + length))
                return;
            const QString name = QStringLiteral("the segment %1 at %2").arg(marker, 2, 16).arg(at);
            // unnamed stays true unless the XMP or Photoshop data reports holding only named
            // values. An Exif segment keeps it true, so that segment is offered as a dropped part
            // too.
            bool unnamed = true;
            if (marker == app1 && startsWith(payload, exifHeader))
                tiff(payload + 6, payloadSize - 6, false);
            else if (marker == app1 && startsWith(payload, xmpHeader))
                unnamed = xmp(payload + xmpHeader.size(), payloadSize - xmpHeader.size());
            else if (marker == app13 && startsWith(payload, photoshopHeader))
                unnamed = resources(payload + photoshopHeader.size(), payloadSize - photoshopHeader.size());
            else if (payloadSize > 0)
                flip(name, payload + payloadSize - 1);
            if (unnamed)
                drop(name, at, 2 + length);
            at += 2 + length;
        }
    }

    // The TIFF structure from start: each page's directory and those it
    // names, their entries' values, its pictures and its maker note.
    void tiff(qsizetype start, qsizetype size, bool wholeFile)
    {
        // A TIFF header needs 8 bytes: the byte order, a 2-byte mark and the first directory's
        // offset. Offsets inside are relative to start, kept in m_start, and the byte order goes
        // to m_big. directory() uses both, and each TIFF block walked replaces them.
        if (!has(start, 8) || size < 8)
            return;
        m_big = startsWith(start, "MM");
        m_start = start;
        m_size = size;
        const quint32 first = number(start + 4, 4, m_big);
        directory(first, QStringLiteral("the first page"), true);
        // The next page unlinked.
        const qsizetype firstAt = start + first;
        // The first directory's next-page offset follows its 12-byte entries; zeroing it leaves
        // later pages unreachable. Example: 10 entries at firstAt put the offset at firstAt + 122.
        // Only a nonzero offset gives a copy.
        if (has(firstAt, 2)) {
            const qsizetype nextAt = firstAt + 2 + 12 * qsizetype(number(firstAt, 2, m_big));
            if (has(nextAt, 4) && number(nextAt, 4, m_big) != 0) {
                QByteArray copy = m_file;
                copy.replace(nextAt, 4, QByteArray(4, '\0'));
                m_copies.damaged.push_back({ QStringLiteral("the next page unlinked"), copy });
            }
        }
        Q_UNUSED(wholeFile);
    }

    void directory(quint32 offset, const QString &name, bool page)
    {
        // Each directory is walked once. An offset of 0 means there is none, a position already
        // seen would loop, and the walk stops after 17 directories. A count over 1000 or entries
        // past the file end the walk there.
        const qsizetype at = m_start + offset;
        if (offset == 0 || !has(at, 2) || m_directories.size() > 16
            || std::find(m_directories.begin(), m_directories.end(), at) != m_directories.end())
            return;
        m_directories.push_back(at);
        const quint32 count = number(at, 2, m_big);
        if (!has(at + 2, 12 * qsizetype(count)) || count > 1000)
            return;
        // Its last entry left out; its tag not named, nor one that names
        // what it damages otherwise, nor one that describes what the
        // directory holds (which goes with all else it holds).
        constexpr quint16 describing[] = { 0x0000, 0x001b, 0x011a, 0x011b, 0x0128, 0x0213, 0x9000, 0x9101,
            0xa000, 0xa001, 0xa002, 0xa003 };
        // The last entry is removed only when its tag is not in the request, not a naming tag and
        // not one of the describing tags above. A directory of a single entry is left whole.
        const quint16 lastTag = count > 1 ? quint16(number(at + 2 + 12 * qsizetype(count - 1), 2, m_big)) : 0;
        if (count > 1 && std::find(m_named.tags.begin(), m_named.tags.end(), lastTag) == m_named.tags.end()
            && std::find(std::begin(namingTags), std::end(namingTags), lastTag) == std::end(namingTags)
            && std::find(std::begin(describing), std::end(describing), lastTag) == std::end(describing)) {
            QByteArray copy = m_file;
            const quint32 fewer = count - 1;
            // The count is rewritten in the directory's byte order. Example: count 5 becomes 4,
            // written 00 04 big-endian or 04 00 little-endian. The next-directory offset then
            // moves 12 bytes back into the freed entry.
            copy[at] = char(m_big ? fewer >> 8 : fewer & 0xff);
            copy[at + 1] = char(m_big ? fewer & 0xff : fewer >> 8);
            // The next directory's offset where the last entry stood.
            copy.replace(at + 2 + 12 * qsizetype(fewer), 4, m_file.mid(at + 2 + 12 * qsizetype(count), 4));
            lack(QStringLiteral("the last entry of ") + name, copy);
        }
        // strips keeps where the strip offsets' value lies, and its type. The thumbnail's offset
        // and length come from the 0x0201 and 0x0202 entries and are used only when both are
        // present.
        std::optional<std::pair<qsizetype, quint32>> strips;
        std::optional<quint32> thumbnail;
        std::optional<quint32> thumbnailLength;
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype entry = at + 2 + 12 * qsizetype(i);
            const quint16 tag = quint16(number(entry, 2, m_big));
            const quint16 type = quint16(number(entry + 2, 2, m_big));
            // An entry holds a tag, a type, a count and a 4-byte value field. The value sits
            // inline when it takes at most 4 bytes; otherwise the field is its offset from
            // m_start. Example: type 2 with count 20 takes 20 bytes, read at m_start plus the
            // field.
            const quint64 valueSize = typeSize(type) * number(entry + 4, 4, m_big);
            const qsizetype valueAt
                = valueSize <= 4 ? entry + 8 : m_start + qsizetype(number(entry + 8, 4, m_big));
            const QString what = QStringLiteral("the value %1 of %2").arg(tag, 4, 16).arg(name);
            // field is the value field read as a number: an inline short from its first 2 bytes,
            // anything else as 4 bytes.
            const quint32 field = number(entry + 8, type == 3 && valueSize <= 4 ? 2 : 4, m_big);
            switch (tag) {
            // Tags that lead elsewhere walk what they lead to: sub-directories recursively, and
            // the IPTC, Photoshop and XMP blocks they hold. The maker note gets its first byte
            // flipped.
            case 0x8769:
                directory(field, QStringLiteral("the Exif directory"), false);
                break;
            case 0x8825:
                directory(field, QStringLiteral("the GPS directory"), false);
                // The GPS pointer is zeroed only from a page's directory, and that copy counts as
                // damage, not as a lack.
                if (page) {
                    // The position unlinked.
                    QByteArray copy = m_file;
                    copy.replace(entry + 8, 4, QByteArray(4, '\0'));
                    m_copies.damaged.push_back({ QStringLiteral("the GPS directory unlinked"), copy });
                }
                break;
            case 0xa005:
                directory(field, QStringLiteral("the interoperability directory"), false);
                break;
            case 0x927c:
                flip(QStringLiteral("the maker note"), valueAt);
                break;
            case 0x0111:
                if (page && valueSize > 0)
                    strips = { valueAt, type };
                break;
            case 0x0201:
                thumbnail = field;
                break;
            case 0x0202:
                thumbnailLength = field;
                break;
            case 0x83bb:
                iptc(valueAt, qsizetype(valueSize));
                break;
            case 0x8649:
                resources(valueAt, qsizetype(valueSize));
                break;
            case 0x02bc:
                xmp(valueAt, qsizetype(valueSize));
                break;
            default:
                break;
            }
            // Naming tags and empty values are not flipped themselves; they are damaged through
            // what they name. Every other value gets its first byte flipped, as an allowed change
            // when the request names the tag.
            if (valueSize == 0
                || std::find(std::begin(namingTags), std::end(namingTags), tag) != std::end(namingTags))
                continue;
            if (std::find(m_named.tags.begin(), m_named.tags.end(), tag) != m_named.tags.end())
                allowFlip(what, valueAt);
            else
                flip(what, valueAt);
        }
        if (strips) {
            // The first strip's middle byte.
            const qsizetype stripAt = m_start + number(strips->first, strips->second == 3 ? 2 : 4, m_big);
            flip(QStringLiteral("the picture of ") + name, stripAt + 16);
        }
        // Needs a thumbnail length over 2. Its middle byte, at m_start + offset + length/2, is
        // flipped.
        if (thumbnail && thumbnailLength && *thumbnailLength > 2)
            flip(QStringLiteral("the thumbnail"), m_start + *thumbnail + *thumbnailLength / 2);
        // Only pages chain on. A page's next-page offset follows its entries and is walked as a
        // page too, until an offset of 0 or a directory already seen.
        if (!page)
            return;
        const qsizetype next = at + 2 + 12 * qsizetype(count);
        if (has(next, 4))
            directory(number(next, 4, m_big), QStringLiteral("the next page"), true);
    }

    // The datasets of an IPTC block.
    // Whether the block holds a dataset the request does not name.
    bool iptc(qsizetype at, qsizetype size)
    {
        // Each dataset is 0x1c, a record, a dataset number and a big-endian 2-byte length, then
        // the data. The walk stops at any other leading byte or at the block's end. A length with
        // its top bit set stops it as well and reports the block as holding something unnamed.
        const qsizetype end = at + size;
        // Where the last dataset stands and its size; none where it is 0.
        std::pair<qsizetype, qsizetype> last { 0, 0 };
        bool unnamed = false;
        while (has(at, 5) && at + 5 <= end && byte(at) == 0x1c) {
            const quint8 record = byte(at + 1);
            const quint8 dataset = byte(at + 2);
            const quint32 length = number(at + 3, 2, true);
            if (length & 0x8000)
                return true;
            const QString what = QStringLiteral("the IPTC dataset %1:%2").arg(record).arg(dataset);
            // Only datasets of record 2 can be named. A named dataset gets its first byte flipped
            // as an allowed change, 1:90 is left whole, and any other dataset gets its last byte
            // flipped as damage.
            const bool named = record == 2
                && std::find(m_named.datasets.begin(), m_named.datasets.end(), dataset)
                    != m_named.datasets.end();
            // The character set follows what is written.
            if (length > 0 && named)
                allowFlip(what, at + 5);
            else if (length > 0 && !(record == 1 && dataset == 90))
                flip(what, at + 5 + length - 1);
            unnamed = unnamed || !(named || (record == 1 && dataset == 90));
            // last tracks the latest unnamed dataset, and a later named dataset or 1:90 clears it.
            // So only a trailing unnamed dataset is blanked with zeros, and only when the walk
            // ended exactly at the block's end.
            last = named || (record == 1 && dataset == 90) ? std::pair<qsizetype, qsizetype> { 0, 0 }
                                                           : std::pair(at, 5 + qsizetype(length));
            at += 5 + length;
        }
        // The last dataset left out: zeros pad an IPTC block.
        if (last.second > 0 && at == end)
            lack(QStringLiteral("the last IPTC dataset"), blanked(last.first, last.second, '\0'));
        return unnamed;
    }

    // Photoshop resources: the IPTC's, the XMP's, and each other's last
    // byte; the IPTC's digest follows the IPTC.
    bool resources(qsizetype at, qsizetype size)
    {
        // Each resource is "8BIM", a 2-byte id, a Pascal name padded to even length, a 4-byte
        // big-endian size, and data padded to even length. A resource that is cut short or runs
        // past the file returns true.
        const qsizetype end = at + size;
        bool unnamed = false;
        while (has(at, 12) && at + 12 <= end && startsWith(at, "8BIM")) {
            const quint16 id = quint16(number(at + 4, 2, true));
            // The name's length byte plus its characters, rounded up to even. Example: an empty
            // name takes 2 bytes, putting the size at at+8; a 3-character name takes 4.
            const qsizetype sizeAt = at + 6 + ((qsizetype(byte(at + 6)) + 2) & ~qsizetype(1));
            if (!has(sizeAt, 4))
                return true;
            const qsizetype length = number(sizeAt, 4, true);
            const qsizetype data = sizeAt + 4;
            if (!has(data, length))
                return true;
            const QString what = QStringLiteral("the Photoshop resource %1").arg(id, 4, 16);
            // The IPTC (0x0404) and XMP (0x0424) resources are walked in turn. 0x0425 gets its
            // first byte flipped as an allowed change, 0x0422 is left as it is, and any other
            // resource gets its last byte flipped.
            if (id == 0x0404)
                unnamed = iptc(data, length) || unnamed;
            else if (id == 0x0424)
                unnamed = xmp(data, length) || unnamed;
            else if (id == 0x0425 && length > 0)
                allowFlip(what, data);
            else if (id != 0x0422 && length > 0)
                flip(what, data + length - 1);
            // Any resource outside 0x0404, 0x0424 and 0x0425, including 0x0422, makes the block
            // count as holding something unnamed.
            unnamed = unnamed || (id != 0x0404 && id != 0x0424 && id != 0x0425);
            at = data + length + (length & 1);
        }
        return unnamed;
    }

    // A property's value in the packet, its letter's case turned: one the
    // request names, and one it does not; whether it holds one it does not.
    // The description's subject, where it has one, changed too. A packet in
    // UTF-16 (either byte order) is read as its characters, each of two
    // bytes, and loses nothing: blanks of one byte would break it.
    bool xmp(qsizetype at, qsizetype size)
    {
        // A packet that runs past the file's end reports true, as if it held an unnamed property.
        if (!has(at, size))
            return true;
        // A zero in either of the first two bytes marks UTF-16. low is 1 when the zero comes first
        // (big-endian) and 0 otherwise, and only that byte of each pair goes into the string. So
        // character i lies at byte 2*i + low.
        const bool utf16 = size >= 2 && (m_file[at] == '\0' || m_file[at + 1] == '\0');
        const qsizetype low = utf16 && m_file[at] == '\0' ? 1 : 0;
        QString packet;
        if (utf16) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                packet += QChar(uchar(m_file[at + i + low]));
        } else {
            packet = QString::fromLatin1(m_file.mid(at, size));
        }
        // The byte of the packet's character i where its letter's case is.
        const auto byteOf = [&](qsizetype i) { return at + (utf16 ? 2 * i + low : i); };
        // When the about attribute's value ends in a letter, that letter's case is toggled with
        // 0x20. An empty subject never matches, because the pattern needs a letter.
        static const QRegularExpression subject(
            QStringLiteral(R"re(\s(?:rdf:)?about=["']([^"']*[A-Za-z]))re"));
        if (const QRegularExpressionMatch found = subject.match(packet); found.hasMatch()) {
            m_copies.damaged.push_back({ QStringLiteral("the XMP description's subject changed"),
                flipped(byteOf(found.capturedEnd(1) - 1), 0x20) });
        }
        // Matches either an element <prefix:name>value< or an attribute prefix:name="value".
        // Groups 1 to 3 belong to the element form and 4 to 6 to the attribute form; group picks
        // the form that took part.
        static const QRegularExpression values(
            QStringLiteral(R"re((?:<([\w-]+):(\w+)>([^<]*)<)|(?:\s([\w-]+):(\w+)="([^"]*)"))re"));
        bool damaged = false;
        bool allowed = false;
        for (auto match = values.globalMatch(packet); match.hasNext() && !(damaged && allowed);) {
            const QRegularExpressionMatch found = match.next();
            const int group = found.capturedStart(1) >= 0 ? 1 : 4;
            const QString prefix = found.captured(group);
            // Structural prefixes are skipped, and so is any value with no letter, since the
            // change toggles a letter's case.
            if (prefix == QLatin1String("rdf") || prefix == QLatin1String("x")
                || prefix == QLatin1String("xml") || prefix == QLatin1String("xmlns"))
                continue;
            const QString property = prefix + u':' + found.captured(group + 1);
            const QString value = found.captured(group + 2);
            const qsizetype letter = value.indexOf(QRegularExpression(QStringLiteral("[A-Za-z]")));
            if (letter < 0)
                continue;
            const qsizetype byteAt = byteOf(found.capturedStart(group + 2) + letter);
            const bool named = m_named.properties.contains(property);
            QByteArray copy = flipped(byteAt, 0x20);
            // The property left out: blanks stand between a description's
            // properties and within its start.
            if (!named && !damaged && !utf16) {
                const qsizetype from = at + found.capturedStart(0) + (group == 1 ? 0 : 1);
                const qsizetype length = group == 1
                    ? packet.indexOf(u'>',
                          packet.indexOf(QStringLiteral("</") + prefix + u':' + found.captured(group + 1),
                              found.capturedStart(0)))
                        + 1 - found.capturedStart(0)
                    : found.capturedLength(0) - 1;
                if (length > 0)
                    lack(QStringLiteral("the XMP ") + property, blanked(from, length, ' '));
            }
            const QString what = QStringLiteral("the XMP ") + property + QStringLiteral(" changed");
            // Each packet gives at most one allowed copy and one damaged copy: the first named and
            // the first unnamed property with a letter. The loop stops once both exist. The return
            // says whether an unnamed one was found.
            if (named && !allowed) {
                m_copies.allowed.push_back({ what, copy });
                allowed = true;
            } else if (!named && !damaged) {
                m_copies.damaged.push_back({ what, copy });
                damaged = true;
            }
        }
        return damaged;
    }

    // A PNG's chunks between start and end: each one's last byte and its
    // check sum, each dropped; its Exif's and XMP's values.
    void png(qsizetype start, qsizetype end)
    {
        // Chunks follow the 8-byte signature. Each is a big-endian length, a 4-byte type, the data
        // and a 4-byte sum: 12 + length bytes in all.
        qsizetype at = start + 8;
        while (has(at, 12) && at + 12 <= end) {
            const qsizetype length = number(at, 4, true);
            const QByteArray type = m_file.mid(at + 4, 4);
            const qsizetype data = at + 8;
            if (!has(data, length + 4))
                return;
            // The keyword is the text before the first NUL in the first 80 data bytes. Text chunks
            // are named by it; other chunks by their type.
            const QByteArray keyword = m_file.mid(data, std::min<qsizetype>(80, length)).split('\0').value(0);
            const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
            const QString name = text ? QStringLiteral("the PNG text ") + QString::fromLatin1(keyword)
                                      : QStringLiteral("the PNG chunk ") + QString::fromLatin1(type);
            const bool named = text && m_named.texts.contains(QString::fromLatin1(keyword));
            // While m_chunk is set, every flip or blank inside the chunk renews its sum, so the
            // change reaches the content instead of failing the check. It is reset before the
            // sum's own last byte is flipped, so that damage stays.
            m_chunk = { at, length };
            bool unnamed = true;
            // A compressed Exif raw profile also yields a copy with only its thumbnail changed,
            // then is walked like any other text chunk.
            if (type == "zTXt" && keyword == "Raw profile type exif")
                rawProfileThumbnail(at, data, length, keyword.size());
            if (type == "eXIf") {
                // An eXIf chunk may start with the Exif header or not; the TIFF walk begins after
                // it when present.
                tiff(startsWith(data, exifHeader) ? data + 6 : data, length, false);
            } else if (type == "iTXt" && keyword == "XML:com.adobe.xmp"
                && byte(data + keyword.size() + 1) == 0) {
                // Its keyword, compression flag and method, language and
                // translated keyword, then the packet.
                qsizetype packet = data + keyword.size() + 3;
                // After the keyword's NUL come the compression flag, which must be 0, and the
                // method, then two NUL-ended strings that the loop passes. Example: keyword
                // "XML:com.adobe.xmp" with empty language and translated keyword puts the packet
                // at data + 17 + 3 + 2.
                for (int ended = 0; ended < 2 && packet < data + length; ++packet)
                    ended += byte(packet) == 0;
                unnamed = xmp(packet, data + length - packet);
            } else if (length > 0 && !named) {
                flip(name, data + length - 1);
            }
            m_chunk.reset();
            flip(name + QStringLiteral("'s check sum"), data + length + 3);
            // Dropping a named text chunk is an allowed change. Any other chunk is dropped as
            // damage, unless it is an XMP packet that holds only named properties.
            if (named)
                m_copies.allowed.push_back(
                    { name + QStringLiteral(" dropped"), QByteArray(m_file).remove(at, 12 + length) });
            else if (unnamed)
                drop(name, at, 12 + length);
            at = data + length + 4;
        }
    }

    // An Exif raw profile, compressed hexadecimal text: the thumbnail its
    // first page's next directory names, a byte of it changed and the
    // profile written again (and a PGF's header its new size), so that only
    // the thumbnail differs.
    void rawProfileThumbnail(qsizetype at, qsizetype data, qsizetype length, qsizetype keywordSize)
    {
        // The zlib stream starts after the keyword's NUL and the compression method byte.
        // qUncompress expects Qt's 4-byte big-endian size in front of the stream; here it is given
        // as 40 times the compressed length.
        const qsizetype stream = data + keywordSize + 2;
        QByteArray sized(4, '\0');
        qToBigEndian(quint32(length * 40), sized.data());
        const QList<QByteArray> lines
            = qUncompress(sized + m_file.mid(stream, data + length - stream)).split('\n');
        // The first three lines are written back unchanged, which holds because the change keeps
        // the byte count. Fewer than 4 lines means there is nothing to change.
        if (lines.size() < 4)
            return;
        QByteArray exif = QByteArray::fromHex(lines.mid(3).join());
        const qsizetype tiff = exif.startsWith(QByteArray("Exif\0\0", 6)) ? 6 : 0;
        const bool big = exif.mid(tiff, 2) == "MM";
        const auto number = [&](qsizetype offset, int width) -> qsizetype {
            if (offset < 0 || tiff + offset + width > exif.size())
                return -1;
            const auto *bytes = reinterpret_cast<const uchar *>(exif.constData() + tiff + offset);
            if (width == 2)
                return big ? qFromBigEndian<quint16>(bytes) : qFromLittleEndian<quint16>(bytes);
            return big ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
        };
        // The thumbnail's entries live in the directory that the first directory links to, whose
        // offset follows the first directory's entries. Lookups past the data give -1, which ends
        // the entry loop or fails the bounds test below.
        const qsizetype first = number(4, 4);
        const qsizetype next = number(first + 2 + 12 * number(first, 2), 4);
        qsizetype thumbnail = -1;
        qsizetype size = -1;
        for (qsizetype i = 0, count = number(next, 2); next > 0 && i < count; ++i) {
            const qsizetype entry = next + 2 + 12 * i;
            if (number(entry, 2) == 0x0201)
                thumbnail = number(entry + 8, 4);
            else if (number(entry, 2) == 0x0202)
                size = number(entry + 8, 4);
        }
        if (thumbnail <= 0 || size <= 0 || tiff + thumbnail + size > exif.size())
            return;
        // The thumbnail's middle byte is flipped in the decoded Exif. The Exif is then re-encoded
        // as hexadecimal in lines of 72 characters and compressed at level 9, and mid(4) strips
        // Qt's size prefix so the chunk holds a plain zlib stream.
        exif[tiff + thumbnail + size / 2] = char(exif[tiff + thumbnail + size / 2] ^ 0x01);
        QByteArray text = lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n';
        const QByteArray hex = exif.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 72)
            text += hex.mid(i, 72) + '\n';
        const QByteArray chunkData = m_file.mid(data, keywordSize + 2) + qCompress(text, 9).mid(4);
        QByteArray chunk(4, '\0');
        qToBigEndian(quint32(chunkData.size()), chunk.data());
        // The new chunk gets its length, its type and a sum over type and data, and it replaces
        // the whole old chunk in the copy.
        chunk += "zTXt" + chunkData + QByteArray(4, '\0');
        qToBigEndian(crc32(chunk.mid(4, 4 + chunkData.size())), chunk.data() + chunk.size() - 4);
        QByteArray copy = QByteArray(m_file).replace(at, 12 + length, chunk);
        // In a PGF the PNG lies inside the header, whose size is the little-endian number at byte
        // 4. That size grows by however much the chunk changed; for example, a chunk 6 bytes
        // longer raises it by 6, which keeps the picture's start correct.
        if (copy.startsWith("PGF")) {
            const auto grown = qint32(chunk.size() - (12 + length));
            qToLittleEndian(
                qFromLittleEndian<quint32>(copy.constData() + 4) + quint32(grown), copy.data() + 4);
        }
        m_copies.damaged.push_back({ QStringLiteral("the thumbnail of the Exif raw profile changed"), copy });
    }

    // A WebP's chunks.
    void riff()
    {
        // A WebP's chunks start after the 12-byte RIFF header. Each has a 4-byte type and a
        // little-endian length, and its data is padded to even size.
        qsizetype at = 12;
        while (has(at, 8)) {
            const QByteArray type = m_file.mid(at, 4);
            const qsizetype length = number(at + 4, 4, false);
            const qsizetype data = at + 8;
            if (!has(data, length))
                return;
            const QString name = QStringLiteral("the WebP chunk ") + QString::fromLatin1(type);
            // unnamed stays true except for an XMP chunk that holds only named properties.
            // Dropping the VP8X header counts as damage but not as a reversible lack.
            bool unnamed = true;
            if (type == "EXIF") {
                tiff(startsWith(data, exifHeader) ? data + 6 : data, length, false);
            } else if (type == "XMP ") {
                unnamed = xmp(data, length);
            } else if (type == "VP8X") {
                // The alpha and animation flags; the canvas's width.
                flip(QStringLiteral("its alpha flag"), data, 0x10);
                flip(QStringLiteral("its animation flag"), data, 0x02);
                flip(QStringLiteral("its XMP flag"), data, 0x04);
                flip(QStringLiteral("its canvas's width"), data + 4);
            } else if (length > 0) {
                flip(name, data + length - 1);
            }
            // A write may add a header of what metadata follows.
            if (type == "VP8X")
                lack(name, QByteArray(m_file).remove(at, 8 + length + (length & 1)), false);
            else if (unnamed)
                drop(name, at, 8 + length + (length & 1));
            // An odd length is followed by a pad byte. Example: a 5-byte chunk moves at on by 8 +
            // 5 + 1 = 14.
            at = data + length + (length & 1);
        }
    }

    // A JPEG 2000 file's boxes.
    void boxes()
    {
        // The three 16-byte identifiers that start a uuid box holding Exif, XMP or IPTC. The box's
        // own data follows them, 24 bytes after the box's start.
        static const QByteArray exifUuid("JpgTiffExif->JP2", 16);
        static const QByteArray xmpUuid(
            "\xbe\x7a\xcf\xcb\x97\xa9\x42\xe8\x9c\x71\x99\x94\x91\xe3\xaf\xac", 16);
        static const QByteArray iptcUuid(
            "\x33\xc7\xa4\xd2\xb8\x1d\x47\x23\xa0\xba\xf1\xa3\xe0\x97\xad\x38", 16);
        qsizetype at = 0;
        while (has(at, 8)) {
            qsizetype length = number(at, 4, true);
            const QByteArray type = m_file.mid(at + 4, 4);
            // A length of 0 means the box runs to the file's end. A length under its own 8-byte
            // header, or one past the file, stops the walk.
            if (length == 0)
                length = m_file.size() - at;
            if (length < 8 || !has(at, length))
                return;
            const qsizetype data = at + 8;
            const QString name = QStringLiteral("the box ") + QString::fromLatin1(type);
            // The TIFF may follow the identifier directly, or after a 6-byte Exif header.
            if (type == "uuid" && startsWith(data, exifUuid))
                tiff(startsWith(data + 16, exifHeader) ? data + 22 : data + 16, length - 24, false);
            else if (type == "uuid" && startsWith(data, xmpUuid))
                xmp(data + 16, length - 24);
            else if (type == "uuid" && startsWith(data, iptcUuid))
                iptc(data + 16, length - 24);
            else if (type == "jp2c")
                flip(name, at + length / 2);
            else
                flip(name, at + length - 1);
            // Every box except the signature box is also offered as a dropped part.
            if (type != "jP  ")
                drop(name, at, length);
            at += length;
        }
    }

    // A Photoshop file's header, resources and picture.
    void psd()
    {
        // The 26-byte header is followed by the color mode section's length and that section, then
        // the resources' length and the resources, then the rest, whose middle byte is flipped.
        // Example: an empty color mode section puts the resources' length at 30 and the resources
        // at 34.
        constexpr qsizetype header = 26;
        flip(QStringLiteral("the Photoshop header"), 13);
        const qsizetype resourcesAt = header + 4 + number(header, 4, true);
        if (!has(resourcesAt, 4))
            return;
        const qsizetype resources = number(resourcesAt, 4, true);
        this->resources(resourcesAt + 4, resources);
        const qsizetype picture = resourcesAt + 4 + resources;
        if (has(picture, 1))
            flip(QStringLiteral("the picture"), picture + (m_file.size() - picture) / 2);
    }

    // A PGF file's header, the small PNG of its metadata, its picture.
    void pgf()
    {
        // The first 8 bytes hold the mark and, at byte 4, the header's little-endian size; the
        // picture follows the header. A PNG found before the picture is walked only up to the
        // picture's start.
        constexpr qsizetype preHeader = 8;
        const qsizetype pictureAt = preHeader + number(4, 4, false);
        flip(QStringLiteral("the PGF header"), preHeader + 2);
        const qsizetype png = m_file.indexOf("\x89PNG", preHeader);
        if (png > 0 && png < pictureAt)
            this->png(png, pictureAt);
        if (has(pictureAt, 1))
            flip(QStringLiteral("the picture"), pictureAt + (m_file.size() - pictureAt) / 2);
    }

    const QByteArray &m_file;
    const Named &m_named;
    Copies m_copies;
    bool m_big = false;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
    // Every directory walked in this file, which supplies the loop check and the count limit in
    // directory().
    std::vector<qsizetype> m_directories;
    // The PNG chunk being walked: where it starts, its data's length.
    std::optional<std::pair<qsizetype, qsizetype>> m_chunk;
};

} // namespace

// Each call walks a fresh Walk, so state such as the directories already seen starts empty.
Copies copiesOf(const QByteArray &written, const Named &named)
{
    return Walk(written, named).run();
}

// Splits the records of APP1 "FLIR" segments across the photo. For each nonzero record kind in
// their directory it flips the record's first byte, giving an allowed copy for kind 0x2b and one
// damaged copy for the first other kind.
Copies thermalCopies(const QByteArray &written)
{
    // The parts of the records, in the order of their numbers: where each
    // one's share of the file of records starts, and its size.
    struct Part
    {
        int number;
        qsizetype at;
        qsizetype size;
    };
    std::vector<Part> parts;
    // Walks JPEG segments from byte 2 up to the start of scan. Each APP1 segment marked "FLIR\0"
    // carries a part number at at+10 and its share of the records from at+12. Example: a segment
    // length of 0x1000 holds 4086 bytes of records, once the 2-byte length and the 8-byte header
    // are taken off.
    for (qsizetype at = 2; at + 4 <= written.size() && quint8(written[at]) == 0xff;) {
        const quint8 marker = quint8(written[at + 1]);
        const qsizetype length = qsizetype(quint8(written[at + 2])) << 8 | quint8(written[at + 3]);
        if (marker == 0xda || length < 2)
            break;
        if (marker == app1 && length > 10 && written.mid(at + 4, 5) == QByteArray("FLIR\0", 5))
            parts.push_back({ quint8(written[at + 10]), at + 12, length - 10 });
        at += 2 + length;
    }
    // Sorting by part number lets the shares read as one run, whatever order the segments stand
    // in.
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.number < b.number; });
    // Where an offset in the file of records lies in the photo.
    const auto inPhoto = [&](qsizetype offset) -> qsizetype {
        // Maps an offset in the joined records to the photo. Example: with parts of 4086 bytes,
        // offset 5000 lands in the second part at its start plus 914. An offset past every part
        // gives -1.
        for (const Part &part : parts) {
            if (offset < part.size)
                return part.at + offset;
            offset -= part.size;
        }
        return -1;
    };
    const auto number = [&](qsizetype offset) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | quint8(written[inPhoto(offset + i)]);
        return value;
    };
    Copies copies;
    if (parts.empty())
        return copies;
    // The directory of records, big-endian as the sample's camera writes
    // it: each entry's kind, its record's offset and length.
    const qsizetype directory = number(24);
    const quint32 count = number(28);
    // At most 64 entries of 32 bytes are read. The kind is the first word's top 16 bits, the
    // record's offset sits at +12 and its length at +16. Records of length 0, or that lie outside
    // the parts, are skipped.
    for (quint32 i = 0; i < count && i < 64; ++i) {
        const qsizetype entry = directory + 32 * qsizetype(i);
        const quint32 kind = number(entry) >> 16;
        const qsizetype record = inPhoto(number(entry + 12));
        if (number(entry + 16) == 0 || record < 0)
            continue;
        QByteArray copy = written;
        copy[record] = char(quint8(copy[record]) ^ 0x01);
        if (kind == 0x2b)
            copies.allowed.push_back({ QStringLiteral("a byte of the GPS record flipped"), copy });
        else if (kind != 0 && copies.damaged.empty())
            copies.damaged.push_back({ QStringLiteral("a byte of another record flipped"), copy });
    }
    return copies;
}

} // namespace damage

namespace damage {

namespace {

// Reads a whole file, or gives empty bytes when it cannot be opened.
QByteArray sampleBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same number of bytes put in place of what stood at at.
QByteArray overwritten(QByteArray bytes, qsizetype at, const QByteArray &with)
{
    // Replaces bytes only when the whole replacement fits; otherwise the bytes come back
    // unchanged. The length never changes.
    if (at >= 0 && at + with.size() <= bytes.size())
        bytes.replace(at, with.size(), with);
    return bytes;
}

// The first text after the mark, where it lies.
qsizetype after(const QByteArray &bytes, const QByteArray &mark, const QByteArray &text, qsizetype from = 0)
{
    // The text is searched for only from where the mark stands, so after(stale, "xmp:ModifyDate=",
    // "2016-09-13T11") finds the XMP date rather than an earlier match. It returns -1 when the
    // mark is absent.
    const qsizetype marked = bytes.indexOf(mark, from);
    return marked < 0 ? -1 : bytes.indexOf(text, marked);
}

// Where the value of a tag of a page's directory lies, in the TIFF
// structure at tiff; -1 where the page holds none.
qsizetype tagValueAt(const QByteArray &file, qsizetype tiff, quint16 tag, int page = 1)
{
    // The byte order is big-endian for "MM" and little-endian otherwise. Reads that fall out of
    // range give 0.
    const bool big = file.mid(tiff, 2) == "MM";
    const auto number = [&](qsizetype at, int width) -> quint32 {
        if (at < 0 || at + width > file.size())
            return 0;
        quint32 value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | quint8(file[at + (big ? i : width - 1 - i)]);
        return value;
    };
    // Page 1 is the first directory. Each later page follows the previous directory's next offset,
    // and an offset of 0 stops the hop early.
    qsizetype directory = tiff + number(tiff + 4, 4);
    for (int p = 1; p < page && directory > tiff; ++p)
        directory = tiff + number(directory + 2 + 12 * qsizetype(number(directory, 2)), 4);
    const quint32 count = number(directory, 2);
    for (quint32 i = 0; i < count && i < 512; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        if (number(entry, 2) != tag)
            continue;
        const quint64 size = typeSize(quint16(number(entry + 2, 2))) * number(entry + 4, 4);
        // Returns the first entry with the tag: inline for values of at most 4 bytes, otherwise at
        // tiff plus the offset field. Example: a 20-byte ASCII date lies at tiff plus its field.
        return size <= 4 ? entry + 8 : tiff + number(entry + 8, 4);
    }
    return -1;
}

// The same CRC-32 as Walk::crc32, taken over a chunk's type and data.
quint32 chunkSum(const QByteArray &bytes)
{
    quint32 sum = 0xffffffffu;
    for (const char c : bytes) {
        sum ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            sum = sum & 1 ? 0xedb88320u ^ (sum >> 1) : sum >> 1;
    }
    return ~sum;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    QByteArray sum(4, '\0');
    qToBigEndian(chunkSum(type + data), sum.data());
    return chunk + type + data + sum;
}

// A PNG of a title as a text of its own and in its XMP.
QByteArray titledPng(const QByteArray &text, const QByteArray &xmp)
{
    // Qt saves an 8 by 8 picture as PNG. The text chunks go in at byte 33, right after the 8-byte
    // signature and the 25-byte IHDR chunk.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray png = buffer.data();
    // The iTXt data is "XML:com.adobe.xmp" (17 bytes) and five NULs: its end, the compression flag
    // and method, and the empty language and translated keyword, 22 bytes in all. The packet
    // holding xmp as dc:title follows.
    const QByteArray packet
        = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
          "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
          "<rdf:li xml:lang=\"x-default\">"
        + xmp + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
    // After the header chunk.
    png.insert(33,
        pngChunk("tEXt", QByteArray("Title\0", 6) + text)
            + pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet));
    return png;
}

// A PNG of an Exif in an eXIf chunk, and of another in a converter's text
// after it, whose hexadecimal runs on one line.
QByteArray pngOfTwoExifs(const QByteArray &chunk, const QByteArray &text)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray png = buffer.data();
    // The text holds the keyword and its NUL, then "\nexif\n" (28 bytes so far), the profile's
    // size right-justified in 8 characters, and the header plus TIFF as one hexadecimal line.
    // Example: a 1000-byte TIFF gives size 1006, written as four spaces and "1006".
    const QByteArray profile = QByteArray("Exif\0\0", 6) + text;
    png.insert(33,
        pngChunk("eXIf", chunk)
            + pngChunk("tEXt",
                QByteArray("Raw profile type exif\0\nexif\n", 28)
                    + QByteArray::number(profile.size()).rightJustified(8, ' ') + '\n' + profile.toHex()
                    + '\n'));
    return png;
}

// The data of the first Photoshop resource of the number, where it lies.
std::pair<qsizetype, qsizetype> resourceData(const QByteArray &file, quint16 id)
{
    // Finds the first "8BIM" followed by the big-endian id. Example: an empty name makes name 1,
    // padded to 2, so the size sits at +8 and the data at +12. A missing resource gives position
    // -1 and size 0.
    const qsizetype at = file.indexOf(QByteArray("8BIM") + char(id >> 8) + char(id & 0xff));
    if (at < 0)
        return { -1, 0 };
    const qsizetype name = 1 + quint8(file[at + 6]);
    const qsizetype sizeAt = at + 6 + name + (name % 2);
    return { sizeAt + 4, qsizetype(qFromBigEndian<quint32>(file.constData() + sizeAt)) };
}

} // namespace

// Each entry pairs a starting file with a stale copy and an in-step copy. In the stale copy one
// place holding a value was changed and another place holding it was not; in the in-step copy both
// were. A further Exif segment or box gets an empty in-step copy. Each entry also carries a key
// and the value the changed place now holds.
std::vector<StaleCopy> staleCopies(const QString &images, const QByteArray &twoPages)
{
    std::vector<StaleCopy> copies;
    const QByteArray exifHeader("Exif\0\0", 6);

    // The modify date, and its copy in the XMP at seconds, in the zone of
    // an hour east.
    const QByteArray reagan = sampleBytes(images + QStringLiteral("Reagan.jpg"));
    {
        // The TIFF starts 6 bytes past "Exif\0\0". Byte 11 of "2016:09:13 11:58:16" starts the
        // hour, so writing "12" gives 12:58:16. The in-step copy makes the same change in the XMP
        // date, whose hour also starts 11 bytes in.
        const qsizetype date = tagValueAt(reagan, reagan.indexOf(exifHeader) + 6, 0x0132);
        const QByteArray stale = overwritten(reagan, date + 11, "12");
        const QByteArray inStep
            = overwritten(stale, after(stale, "xmp:ModifyDate=", "2016-09-13T11") + 11, "12");
        copies.push_back({ QStringLiteral("an XMP modify date"), reagan, stale, inStep,
            QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2016:09:13 12:58:16") });
    }
    // A PNG's title, its XMP's and its text's.
    copies.push_back({ QStringLiteral("a PNG text"), titledPng("Old title", "Old title"),
        titledPng("Old title", "New title"), titledPng("New title", "New title"),
        QStringLiteral("Xmp.dc.title"), QStringLiteral("New title") });
    // Two Photoshop segments of one credit.
    {
        QByteArray twice = sampleBytes(images + QStringLiteral("iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"));
        // "two" sits 14 bytes into "credit number two", so both segments first say "credit number
        // one". The stale copy then changes the first of them to "six"; the in-step copy searches
        // again, finds the second and changes it too.
        twice = overwritten(twice, twice.indexOf("credit number two") + 14, "one");
        const QByteArray stale = overwritten(twice, twice.indexOf("credit number one") + 14, "six");
        const QByteArray inStep = overwritten(stale, stale.indexOf("credit number one") + 14, "six");
        copies.push_back({ QStringLiteral("an IPTC block"), twice, stale, inStep,
            QStringLiteral("Iptc.Application2.Credit"), QStringLiteral("This is credit number six") });
    }
    // The IPTC's city changed with its XMP copy, and the digest that summed
    // the IPTC left.
    {
        // Writing "en" 6 bytes into "Magellan" gives "Magellen", in both the IPTC city and the XMP
        // photoshop:City. Only the in-step copy has its 0x0425 data rewritten, with the MD5 of the
        // changed 0x0404 data.
        QByteArray stale = overwritten(reagan, after(reagan, "\x1c\x02\x5a", "Magellan") + 6, "en");
        stale = overwritten(stale, after(stale, "photoshop:City=", "Magellan") + 6, "en");
        const auto [iptcAt, iptcSize] = resourceData(stale, 0x0404);
        const QByteArray sum = QCryptographicHash::hash(stale.mid(iptcAt, iptcSize), QCryptographicHash::Md5);
        const QByteArray inStep = overwritten(stale, resourceData(stale, 0x0425).first, sum);
        copies.push_back({ QStringLiteral("an IPTC digest"), reagan, stale, inStep,
            QStringLiteral("Iptc.Application2.City"), QStringLiteral("Straits of Magellen") });
    }
    // A camera's thumbnail dated with the modify date.
    {
        const QByteArray sony = sampleBytes(images + QStringLiteral("exiv2-sony-dsc-w7.jpg"));
        const qsizetype tiff = sony.indexOf(exifHeader) + 6;
        // The stale copy sets the first page's date to hour 18. The in-step copy makes the same
        // change to that tag on the second page.
        const QByteArray stale = overwritten(sony, tagValueAt(sony, tiff, 0x0132) + 11, "18");
        const QByteArray inStep = overwritten(stale, tagValueAt(stale, tiff, 0x0132, 2) + 11, "18");
        copies.push_back({ QStringLiteral("a thumbnail's date"), sony, stale, inStep,
            QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2005:05:27 18:19:34") });
    }
    // A document's second page.
    {
        // The stale copy starts the first page's 0x013b value with "New"; the in-step copy makes
        // the same change on the second page.
        const QByteArray stale = overwritten(twoPages, tagValueAt(twoPages, 0, 0x013b, 1), "New");
        const QByteArray inStep = overwritten(stale, tagValueAt(stale, 0, 0x013b, 2), "New");
        copies.push_back({ QStringLiteral("a second page"), twoPages, stale, inStep,
            QStringLiteral("Exif.Image.Artist"), QStringLiteral("New Name") });
    }
    // A modify date its directory gives twice, as a writer that added one
    // without looking left it: the software's entry made a second date.
    {
        const qsizetype tiff = reagan.indexOf(exifHeader) + 6;
        // The sample's first directory is read big-endian, stepping through 12-byte entries to the
        // 0x0131 entry. That entry's first 8 bytes become tag 0x0132, type 2, count 20, keeping
        // its offset, and the first 0x0132 value found is then written as 2016:09:13 11:58:16 with
        // its NUL.
        const qsizetype directory = tiff + qFromBigEndian<quint32>(reagan.constData() + tiff + 4);
        qsizetype software = directory + 2;
        while (qFromBigEndian<quint16>(reagan.constData() + software) != 0x0131)
            software += 12;
        QByteArray twice = overwritten(reagan, software, QByteArray("\x01\x32\0\x02\0\0\0\x14", 8));
        twice = overwritten(twice, tagValueAt(twice, tiff, 0x0132), QByteArray("2016:09:13 11:58:16\0", 20));
        // second is where the original date's value lies, read from the unchanged sample. The
        // stale copy changes the date that tagValueAt finds first in twice, plus the XMP date; the
        // in-step copy also changes the date at second.
        const qsizetype second = tagValueAt(reagan, tiff, 0x0132);
        QByteArray stale = overwritten(twice, tagValueAt(twice, tiff, 0x0132) + 11, "12");
        stale = overwritten(stale, after(stale, "xmp:ModifyDate=", "2016-09-13T11") + 11, "12");
        const QByteArray inStep = overwritten(stale, second + 11, "12");
        copies.push_back({ QStringLiteral("a date given twice in one directory"), twice, stale, inStep,
            QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2016:09:13 12:58:16") });
    }
    // A JPEG's Exif in a further segment, which stays as it is.
    {
        QByteArray twice = sampleBytes(images + QStringLiteral("GPS.jpg"));
        // The segment starts 4 bytes before its Exif header, at its marker. length covers the
        // marker, the length field and the payload, and the whole segment is inserted again right
        // after itself. The TIFF starts 10 bytes in, so the first segment's date changes.
        const qsizetype at = twice.indexOf(exifHeader) - 4;
        const qsizetype length = 2 + qFromBigEndian<quint16>(twice.constData() + at + 2);
        twice.insert(at + length, twice.mid(at, length));
        const QByteArray stale = overwritten(twice, tagValueAt(twice, at + 10, 0x0132) + 11, "14");
        copies.push_back({ QStringLiteral("a further Exif segment"), twice, stale, {},
            QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2002:07:19 14:28:10") });
    }
    // A PNG's Exif in an eXIf chunk and again in a converter's text, which
    // readers show both of.
    {
        const qsizetype tiff = reagan.indexOf(exifHeader) + 6;
        // The segment's 2-byte length stands 8 bytes before the TIFF, with the 6-byte header
        // between them, so that length less 8 is the TIFF's size. The three PNGs differ only in
        // whether the eXIf chunk, the text, or both hold hour 12.
        const QByteArray old = reagan.mid(tiff, qFromBigEndian<quint16>(reagan.constData() + tiff - 8) - 8);
        const QByteArray now = overwritten(old, tagValueAt(old, 0, 0x0132) + 11, "12");
        copies.push_back({ QStringLiteral("a PNG's Exif text beside its eXIf chunk"), pngOfTwoExifs(old, old),
            pngOfTwoExifs(now, old), pngOfTwoExifs(now, now), QStringLiteral("Exif.Image.DateTime"),
            QStringLiteral("2016:09:13 12:58:16") });
    }
    // A JPEG 2000's Exif in a further box, which stays as it is.
    {
        QByteArray twice = sampleBytes(images + QStringLiteral("Reagan.jp2"));
        // The box starts 8 bytes before its identifier, and its 4-byte big-endian length covers
        // the whole box, which is inserted again after itself. The TIFF follows the 8-byte header
        // and the 16-byte identifier, 6 bytes later when an Exif header comes first.
        const qsizetype at = twice.indexOf("JpgTiffExif->JP2") - 8;
        const qsizetype length = qFromBigEndian<quint32>(twice.constData() + at);
        twice.insert(at + length, twice.mid(at, length));
        const qsizetype tiff = at + 8 + 16 + (twice.mid(at + 24, 6) == exifHeader ? 6 : 0);
        QByteArray stale = overwritten(twice, tagValueAt(twice, tiff, 0x0132) + 11, "12");
        stale = overwritten(stale, after(stale, "xmp:ModifyDate=", "2016-09-13T11") + 11, "12");
        copies.push_back({ QStringLiteral("a further Exif box"), twice, stale, {},
            QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2016:09:13 12:58:16") });
    }
    return copies;
}

} // namespace damage
