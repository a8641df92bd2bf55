// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CameraSamples.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include "support/SecondReader.h"

#include <algorithm>

#include <optional>

namespace camerasamples {

namespace {

// A JPEG's Exif: where its TIFF header stands in the file, and its byte
// order.
struct Exif
{
    // Offset of the TIFF header from the file's first byte; every Exif offset is added to it.
    qsizetype tiff = 0;
    // True when the TIFF header's first byte is 'I', meaning little-endian; any other byte is
    // taken as big-endian.
    bool little = false;
};

// Reads an unsigned value of width bytes (2, otherwise 4) at offset at, in the byte order given.
// No bounds are checked, so at + width must lie within file.
quint32 read(const QByteArray &file, qsizetype at, int width, bool little)
{
    const auto *p = reinterpret_cast<const uchar *>(file.constData() + at);
    if (width == 2)
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

// Writes value in place at offset at, in the given order. With width 2 only its low 16 bits are
// kept, and the bytes must already exist in file.
void write(QByteArray &file, qsizetype at, int width, bool little, quint32 value)
{
    auto *p = reinterpret_cast<uchar *>(file.data() + at);
    if (width == 2)
        little ? qToLittleEndian<quint16>(quint16(value), p) : qToBigEndian<quint16>(quint16(value), p);
    else
        little ? qToLittleEndian<quint32>(value, p) : qToBigEndian<quint32>(value, p);
}

// Where the Exif segment ends, with the Exif it holds.
std::optional<std::pair<Exif, qsizetype>> exifSegment(const QByteArray &file)
{
    // Walks the segments after the two-byte start of image. Each is 0xff, a marker byte and a
    // big-endian length that counts itself, so the next segment starts 2 + length further on. The
    // walk stops at the end of the file or at the first byte that is not 0xff.
    for (qsizetype at = 2; at + 4 <= file.size() && uchar(file[at]) == 0xff;) {
        const qsizetype length = qsizetype(read(file, at + 2, 2, false));
        // An APP1 segment (marker 0xe1) whose payload starts with the six-byte Exif name. Its TIFF
        // header lies 10 bytes past the segment's start, after the marker, the length and the
        // name.
        if (uchar(file[at + 1]) == 0xe1 && file.mid(at + 4, 6) == QByteArray("Exif\0\0", 6))
            return std::pair { Exif { at + 10, file[at + 10] == 'I' }, at + 2 + length };
        at += 2 + length;
    }
    // No Exif segment was found, as with an empty file or one that is not a JPEG.
    return std::nullopt;
}

// One 12-byte directory entry as it stands in the file.
struct Entry
{
    // Offset of the entry's first byte from the start of the file, not from the TIFF header, so
    // callers can write into the entry directly.
    qsizetype at = 0;
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    // The entry's last four bytes read as one 32-bit number in the file's order. It is the value
    // itself when that fits in four bytes, else the value's offset from the TIFF header.
    quint32 field = 0;
};

// Lists the directory at offset directory from the TIFF header: a two-byte count, then that many
// 12-byte entries. No bounds are checked, so the directory must lie inside file.
QList<Entry> entries(const QByteArray &file, const Exif &exif, quint32 directory)
{
    QList<Entry> found;
    const qsizetype at = exif.tiff + directory;
    const quint32 count = read(file, at, 2, exif.little);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = at + 2 + 12 * qsizetype(i);
        found << Entry { entry, quint16(read(file, entry, 2, exif.little)),
            quint16(read(file, entry + 2, 2, exif.little)), read(file, entry + 4, 4, exif.little),
            read(file, entry + 8, 4, exif.little) };
    }
    return found;
}

// Returns the first entry with the tag, or nothing; later duplicates are ignored.
std::optional<Entry> find(const QList<Entry> &in, quint16 tag)
{
    for (const Entry &entry : in) {
        if (entry.tag == tag)
            return entry;
    }
    return std::nullopt;
}

// The first directory's offset stands four bytes into the TIFF header, after the byte order and
// the two-byte magic.
quint32 firstDirectory(const QByteArray &file, const Exif &exif)
{
    return read(file, exif.tiff + 4, 4, exif.little);
}

// The next directory's offset follows the last entry, and 0 means there is none. Example: a
// directory of 5 entries at 8 has it at 8 + 2 + 60 = 70 past the TIFF header.
quint32 nextDirectory(const QByteArray &file, const Exif &exif, quint32 directory)
{
    const quint32 count = read(file, exif.tiff + directory, 2, exif.little);
    return read(file, exif.tiff + directory + 2 + 12 * qsizetype(count), 4, exif.little);
}

// Returns the whole file, or an empty array when it cannot be opened, so callers treat empty as
// failure.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails on empty bytes without touching path, so a failed read upstream never truncates the
// target. Otherwise it replaces the file and succeeds only when every byte is written.
bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Turns the make's first word into another of its length, where the first
// directory holds it.
bool replaceMake(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray file = bytesOf(path);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    if (!segment)
        return false;
    const Exif exif = segment->first;
    // Tag 0x010f is taken as the make's entry in the first directory.
    const std::optional<Entry> make = find(entries(file, exif, firstDirectory(file, exif)), 0x010f);
    // A count over four means the text stands out of line and field is its offset. The bytes there
    // must start with from.
    if (!make || make->count <= 4 || file.mid(exif.tiff + make->field, from.size()) != from)
        return false;
    // Overwrites to.size() bytes in place, so when to is as long as from, no offset in the file
    // moves.
    file.replace(exif.tiff + make->field, to.size(), to);
    return save(path, file);
}

// Returns value as width bytes (2 or 4) in the given order.
QByteArray number(quint32 value, int width, bool little)
{
    QByteArray bytes(width, '\0');
    write(bytes, 0, width, little, value);
    return bytes;
}

// An entry of a directory to be laid out, its value in the directory's
// byte order.
struct Field
{
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    // The value's bytes. Four or fewer go in the entry; longer values go after the directory.
    QByteArray value;
};

// A directory standing at from where its offsets count, the values that
// do not fit in their entries right after it and its next directory's
// offset; with eachEntry, each offset counts from its entry's first byte.
QByteArray directoryBytes(quint32 at, const QList<Field> &fields, bool little, bool eachEntry = false)
{
    QByteArray table = number(quint32(fields.size()), 2, little);
    QByteArray values;
    // Out-of-line values begin after the count, the 12-byte entries and the four-byte next offset.
    // Example: at = 8 with 3 fields gives 8 + 2 + 36 + 4 = 50.
    const quint32 valuesAt = at + 2 + 12 * quint32(fields.size()) + 4;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field &field = fields[i];
        table
            += number(field.tag, 2, little) + number(field.type, 2, little) + number(field.count, 4, little);
        // Short values are left-justified and padded with zeros to the entry's four bytes.
        if (field.value.size() <= 4) {
            table += (field.value + QByteArray(4, '\0')).left(4);
            continue;
        }
        const quint32 entryAt = at + 2 + 12 * quint32(i);
        // The value's offset counts from at's origin, or, with eachEntry, from the entry's own
        // first byte. Example: at = 8, three fields, the third the only one out of line: 50 - (8 +
        // 2 + 24) = 16.
        table += number(valuesAt + quint32(values.size()) - (eachEntry ? entryAt : 0), 4, little);
        values += field.value;
        // Each value is padded to an even length, so every later offset stays even.
        if (values.size() & 1)
            values += '\0';
    }
    // The next-directory offset is always zero here, so the directory links to no other.
    return table + number(0, 4, little) + values;
}

// The string with its terminating NUL, as the ASCII counts here include it; "abc" gives 4 bytes.
QByteArray text(const char *value)
{
    return QByteArray(value, qsizetype(qstrlen(value) + 1));
}

// The picture with an Exif segment holding tiff after its start of image.
QByteArray withExif(const QByteArray &picture, const QByteArray &tiff)
{
    const QByteArray segment = QByteArray("Exif\0\0", 6) + tiff;
    // The segment's length counts its own two bytes plus the Exif name and the TIFF data. It is
    // written in 16 bits, so the whole must stay under 65536 bytes. The segment goes right after
    // the start of image.
    return picture.left(2) + "\xff\xe1" + number(quint32(segment.size() + 2), 2, false) + segment
        + picture.mid(2);
}

// A camera's Exif: its first directory holds its make and model, its Exif
// directory the fields given.
QByteArray cameraExif(const char *make, const char *model, const QList<Field> &photo, bool little)
{
    // A TIFF header that puts the first directory at 8.
    const QByteArray header
        = (little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4)) + number(8, 4, little);
    // The Exif directory pointer starts at zero only to size the directory. Its value fits in the
    // entry, so the final value does not change that size.
    const QList<Field> first { { 0x010f, 2, quint32(qstrlen(make) + 1), text(make) },
        { 0x0110, 2, quint32(qstrlen(model) + 1), text(model) }, { 0x8769, 4, 1, number(0, 4, little) } };
    const qsizetype firstSize = directoryBytes(8, first, little).size();
    QList<Field> named = first;
    // Here is the real offset: the Exif directory follows the first directory and its out-of-line
    // values.
    named.last().value = number(quint32(8 + firstSize), 4, little);
    return header + directoryBytes(8, named, little) + directoryBytes(quint32(8 + firstSize), photo, little);
}

// Computes the CRC-32 that PNG puts over a chunk's type and data, bit by bit with no table. It
// starts from all ones and is inverted at the end.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Builds a tEXt chunk: the big-endian data length, the type, the keyword, a NUL, the text, then
// the CRC over type and data. The length leaves out type and CRC, hence text + keyword + 1.
QByteArray pngText(const QByteArray &keyword, const QByteArray &text)
{
    const QByteArray typeAndData = "tEXt" + keyword + '\0' + text;
    return number(quint32(text.size() + keyword.size() + 1), 4, false) + typeAndData
        + number(pngCrc(typeAndData), 4, false);
}

// The text a PNG keeps a profile in: its name, the length it states, and
// its bytes in hexadecimal, 36 to a line.
QByteArray rawProfile(const QByteArray &name, const QByteArray &profile, qsizetype stated)
{
    // The stated length is right-justified to 8 columns and need not equal the profile's real
    // size.
    QByteArray text = "\n" + name + "\n" + QByteArray::number(stated).rightJustified(8, ' ');
    const QByteArray hex = profile.toHex();
    // Each line of 72 hex digits holds 36 bytes; an empty profile gives no hex lines.
    for (qsizetype at = 0; at < hex.size(); at += 72)
        text += "\n" + hex.mid(at, 72);
    return text + "\n";
}

// A copy of the PNG with uncompressed texts after its header chunk.
bool pngWithTexts(
    const QString &png, const QString &made, const QList<std::pair<QByteArray, QByteArray>> &texts)
{
    const QByteArray file = bytesOf(png);
    // The eight-byte signature plus the IHDR chunk, whose 13 data bytes sit inside 12 bytes of
    // length, type and CRC: 33 in all.
    constexpr qsizetype afterHeader = 8 + 12 + 13;
    // The first chunk's type stands at 12, after the signature and the chunk's length.
    if (file.size() < afterHeader || file.mid(12, 4) != "IHDR")
        return false;
    QByteArray chunks;
    // The texts keep the order given.
    for (const auto &[keyword, text] : texts)
        chunks += pngText(keyword, text);
    return save(made, file.left(afterHeader) + chunks + file.mid(afterHeader));
}

// An IPTC dataset.
QByteArray dataset(quint8 record, quint8 number, const QByteArray &value)
{
    // A marker byte, the record and dataset numbers, a two-byte big-endian length, then the value.
    return QByteArray("\x1c", 1) + char(record) + char(number)
        + camerasamples::number(quint32(value.size()), 2, false) + value;
}

// In FLIR_Vue_Pro_640.jpg, the GPS record's entry in the directory of
// records, which starts in the first of its eleven FLIR segments, and the
// record itself, in the last: its version "2200" at 4, then in the order of
// the camera's other records (little-endian) the latitude and longitude
// (doubles) at 16 and 24 and the altitude (a float) at 32.
constexpr qsizetype vueProGpsEntry = 634;
constexpr qsizetype vueProGpsRecord = 659006;

// Checks the two bytes at the entry and the version four bytes into the record, so only a file
// laid out as expected is edited.
bool isVueProGpsRecord(const QByteArray &file)
{
    return file.mid(vueProGpsEntry, 2) == QByteArray("\0\x2b", 2)
        && file.mid(vueProGpsRecord + 4, 4) == QByteArray("2200");
}

} // namespace

bool movedMakerNote(const QString &canonJpeg, const QString &made)
{
    // QFile::copy fails when made already exists, and the copy is made owner-writable in case the
    // source's mode does not allow writing. The first replacement fails unless the make's text
    // begins with "Canon".
    if (!QFile::copy(canonJpeg, made) || !QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner)
        || !replaceMake(made, "Canon", "Canoo"))
        return false;
    QProcess exiv2;
    // exiv2 sets a 120-character Artist in the copy while the copy's make is altered.
    exiv2.start(QStringLiteral("exiv2"),
        { QStringLiteral("-M"), QStringLiteral("set Exif.Image.Artist ") + QString(120, QLatin1Char('a')),
            made });
    // Fails when exiv2 cannot start, takes more than a minute or exits nonzero. Afterwards the
    // make is set back, so the output carries the first make again.
    return exiv2.waitForFinished(60000) && exiv2.exitCode() == 0 && replaceMake(made, "Canoo", "Canon");
}

bool thumbnailPastExif(const QString &jpeg, const QString &made, int past)
{
    QByteArray file = bytesOf(jpeg);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    if (!segment)
        return false;
    const Exif exif = segment->first;
    // The thumbnail's directory is taken as the one after the first; an offset of 0 means there is
    // none.
    const quint32 thumbnail = nextDirectory(file, exif, firstDirectory(file, exif));
    const std::optional<Entry> length
        = thumbnail ? find(entries(file, exif, thumbnail), 0x0202) : std::nullopt;
    if (!length)
        return false;
    // Adds past to the length in place, taking the entry to hold it inline. Example: a length of
    // 5000 with past 100 becomes 5100, so the stated thumbnail runs 100 bytes further.
    write(file, length->at + 8, 4, exif.little, length->field + quint32(past));
    return save(made, file);
}

bool exifCutBeforeThumbnail(const QString &jpeg, const QString &picture, const QString &made)
{
    const QByteArray file = bytesOf(jpeg);
    const QByteArray other = bytesOf(picture);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    // picture must start with a JPEG's start of image.
    if (!segment || !other.startsWith("\xff\xd8"))
        return false;
    const Exif exif = segment->first;
    const quint32 thumbnail = nextDirectory(file, exif, firstDirectory(file, exif));
    const std::optional<Entry> offset
        = thumbnail ? find(entries(file, exif, thumbnail), 0x0201) : std::nullopt;
    // The thumbnail's start must lie within the Exif segment, or the cut would reach past it.
    if (!offset || exif.tiff + offset->field > segment->second)
        return false;
    // The segments before the Exif, and the Exif to where its thumbnail starts.
    QByteArray cut = file.left(exif.tiff + offset->field);
    // The Exif segment's length field stands 8 bytes before the TIFF header; it is set to span
    // from itself to the cut. Example: TIFF at 30 and thumbnail at 1000 past it give 1030 - 22 =
    // 1008.
    write(cut, exif.tiff - 8, 2, false, quint32(exif.tiff + offset->field - (exif.tiff - 8)));
    qsizetype at = 2;
    // Skips picture's start of image and each APPn segment (markers 0xe0 to 0xef). The result then
    // takes picture's remaining segments and data after the cut Exif.
    while (at + 4 <= other.size() && uchar(other[at]) == 0xff && (uchar(other[at + 1]) & 0xf0) == 0xe0)
        at += 2 + qsizetype(read(other, at + 2, 2, false));
    return save(made, cut + other.mid(at));
}

bool multiPicture(const QString &main, const QString &second, const QString &made)
{
    const QByteArray picture = bytesOf(main);
    const QByteArray further = bytesOf(second);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(picture);
    if (!segment || further.isEmpty())
        return false;
    // The index: its TIFF header, a directory of the format's version, the
    // number of pictures and their entries, then the two entries.
    QByteArray index("MPF\0MM\0*\0\0\0\x08", 12);
    index += QByteArray("\0\x03", 2);
    index += QByteArray("\xb0\x00\0\x07\0\0\0\x04"
                        "0100",
        12);
    index += QByteArray("\xb0\x01\0\x04\0\0\0\x01\0\0\0\x02", 12);
    index += QByteArray("\xb0\x02\0\x07\0\0\0\x20\0\0\0\x32", 12);
    index += QByteArray(4, '\0');
    // Offset within the index of the picture entries, 16 bytes each. They are zeroed here and
    // filled once the sizes are known.
    const qsizetype entriesAt = index.size();
    index += QByteArray(32, '\0');
    // The new segment goes right after the Exif segment.
    QByteArray file = picture.left(segment->second);
    file += QByteArray("\xff\xe2", 2);
    QByteArray length(2, '\0');
    // The length counts its own two bytes and the index.
    write(length, 0, 2, false, quint32(index.size() + 2));
    file += length + index;
    // The index's TIFF header sits past the marker, the length and the four-byte name; the second
    // picture's offset counts from it.
    const qsizetype header = segment->second + 4 + 4;
    file += picture.mid(segment->second);
    // The main picture's size includes the new segment, which is why the entries are filled only
    // after the layout is done.
    const quint32 mainSize = quint32(file.size());
    file += further;
    // The entries stand past the marker and length bytes, entriesAt into the index.
    const qsizetype at = segment->second + 4 + entriesAt;
    write(file, at, 4, false, 0x20030000); // the main picture
    // The first entry's offset, at +8, stays zero.
    write(file, at + 4, 4, false, mainSize);
    write(file, at + 16, 4, false, 0x00010001); // a larger preview
    write(file, at + 20, 4, false, quint32(further.size()));
    // The second picture starts at mainSize, counted from the index's header. Example: mainSize
    // 90000 with header at 200 gives 89800.
    write(file, at + 24, 4, false, quint32(qsizetype(mainSize) - header));
    return save(made, file);
}

bool entryOfNoType(const QString &jpeg, const QString &made)
{
    QByteArray file = bytesOf(jpeg);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    if (!segment)
        return false;
    const Exif exif = segment->first;
    const QList<Entry> first = entries(file, exif, firstDirectory(file, exif));
    // Fewer than three entries leave no middle entry that is neither first nor last.
    if (first.size() < 3)
        return false;
    // With 5 entries this is index 2. Its tag becomes 0x0001 and its type 0, while its count and
    // field are kept.
    const Entry &middle = first[first.size() / 2];
    write(file, middle.at, 2, exif.little, 0x0001);
    write(file, middle.at + 2, 2, exif.little, 0);
    return save(made, file);
}

bool notePointingAstray(const QString &canonJpeg, const QString &made, Astray where)
{
    QByteArray file = bytesOf(canonJpeg);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    if (!segment)
        return false;
    const Exif exif = segment->first;
    // 0x8769's field leads to the Exif directory, and 0x927c's field there is read as a directory
    // from the note's first byte.
    const std::optional<Entry> photo = find(entries(file, exif, firstDirectory(file, exif)), 0x8769);
    const std::optional<Entry> note = photo ? find(entries(file, exif, photo->field), 0x927c) : std::nullopt;
    if (!note)
        return false;
    // Where the Exif segment ends, counted from the TIFF header like every offset.
    const quint32 exifEnd = quint32(segment->second - exif.tiff);
    for (const Entry &entry : entries(file, exif, note->field)) {
        // Picks the first ASCII entry (type 2) over four bytes, whose field is an offset; a note
        // without one yields false.
        if (entry.type == 2 && entry.count > 4) {
            // BeforeItself points at offset 8, before the note; PastTheExif points 64 bytes beyond
            // the segment. Otherwise the value starts 2 bytes before the segment's end, so a
            // string of more than four bytes runs over it.
            const quint32 at = where == Astray::BeforeItself ? 8
                : where == Astray::PastTheExif               ? exifEnd + 64
                                                             : exifEnd - 2;
            write(file, entry.at + 8, 4, exif.little, at);
            return save(made, file);
        }
    }
    return false;
}

bool previewAfterPicture(const QString &pentaxJpeg, const QString &preview, const QString &made)
{
    QByteArray file = bytesOf(pentaxJpeg);
    const QByteArray picture = bytesOf(preview);
    const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(file);
    if (!segment || picture.isEmpty())
        return false;
    const Exif exif = segment->first;
    const std::optional<Entry> photo = find(entries(file, exif, firstDirectory(file, exif)), 0x8769);
    const std::optional<Entry> note = photo ? find(entries(file, exif, photo->field), 0x927c) : std::nullopt;
    // The note's directory after its header "AOC\0" and its byte order.
    const QList<Entry> notes = note ? entries(file, exif, note->field + 6) : QList<Entry>();
    // The note's 0x0003 and 0x0004 are taken as the preview's length and start.
    const std::optional<Entry> length = find(notes, 0x0003);
    const std::optional<Entry> start = find(notes, 0x0004);
    if (!length || !start)
        return false;
    write(file, length->at + 8, 4, exif.little, quint32(picture.size()));
    // The start is the current end of the file, counted from the TIFF header, where the preview is
    // appended. Both entries are taken to hold their values inline.
    write(file, start->at + 8, 4, exif.little, quint32(file.size() - exif.tiff));
    return save(made, file + picture);
}

bool optioPhoto(const QString &picture, const QString &made, const QByteArray &preview)
{
    const QByteArray pictureBytes = bytesOf(picture);
    if (pictureBytes.isEmpty())
        return false;
    // Every value here is big-endian, matching directoryBytes called with little false.
    const auto big = [](quint32 value, int width) { return number(value, width, false); };
    // Print settings: a header, a version, then entries of a tag and a
    // value.
    QByteArray printIm = QByteArray("PrintIM\0"
                                    "0300\0\0",
                             14)
        + big(4, 2);
    // Four entries, tags 0x0100 to 0x0103, each holding three times its tag: 0x0100 holds 0x0300.
    for (quint16 tag = 0x0100; tag < 0x0104; ++tag)
        printIm += big(tag, 2) + big(tag * 3u, 4);
    QList<Field> fields { { 0x0001, 3, 1, big(0, 2) }, { 0x0002, 3, 1, big(1, 2) } };
    // Without a preview the length and start are plain shorts. With one they are longs, and the
    // start is patched once the note's size is known.
    if (preview.isEmpty())
        fields << Field { 0x0003, 3, 1, big(2, 2) } << Field { 0x0004, 3, 1, big(4, 2) };
    else
        fields << Field { 0x0003, 4, 1, big(quint32(preview.size()), 4) }
               << Field { 0x0004, 4, 1, big(0, 4) };
    fields << Field { 0x0007, 3, 1, big(0, 2) } << Field { 0x000a, 4, 1, big(0, 4) }
           << Field { 0x0014, 3, 1, big(100, 2) } << Field { 0x0017, 3, 1, big(1, 2) }
           << Field { 0x0019, 5, 2, big(10, 4) + big(3, 4) + big(77, 4) + big(100, 4) }
           << Field { 0x0e00, 7, quint32(printIm.size()), printIm } << Field { 0x1000, 7, 4, big(1, 4) }
           << Field { 0x1001, 7, 4, big(2, 4) };
    // With eachEntry and an origin of 0, each out-of-line offset counts from its own entry, so it
    // holds wherever the note lands.
    QByteArray note = directoryBytes(0, fields, false, true);
    // The preview follows the note, the last value of the Exif, its offset
    // counted from its entry too.
    constexpr quint32 startEntry = 2 + 12 * 3;
    if (!preview.isEmpty())
        write(note, startEntry + 8, 4, false, quint32(note.size() + (note.size() & 1)) - startEntry);
    // The note is the last field of the Exif directory, so its bytes end the TIFF data, and tiff +
    // preview puts the preview right after it.
    const QByteArray tiff = cameraExif("Asahi Optical Co.,Ltd", "PENTAX Optio330",
        { { 0x9000, 7, 4, QByteArray("0220") }, { 0x9003, 2, 20, text("2002:05:06 07:08:09") },
            { 0x927c, 7, quint32(note.size()), note } },
        true);
    return save(made, withExif(pictureBytes, tiff + preview));
}

bool emptyExif(const QString &picture, const QString &made, bool bigEndian, bool cut)
{
    const bool little = !bigEndian;
    // A TIFF header with the first directory at 8, which holds zero entries. With cut the
    // four-byte next offset is left off, so the data ends right after the count.
    const QByteArray tiff = (little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4)) + number(8, 4, little)
        + number(0, 2, little) + (cut ? QByteArray() : number(0, 4, little));
    const QByteArray pictureBytes = bytesOf(picture);
    return !pictureBytes.isEmpty() && save(made, withExif(pictureBytes, tiff));
}

bool pngWithIptcVersions(const QString &png, const QString &made, bool inTheCopy)
{
    // Datasets 1:0 and 2:0 carry the versions of records 1 and 2.
    const auto versions = [](const QByteArray &model, const QByteArray &record) {
        return dataset(1, 0, model) + dataset(2, 0, record);
    };
    // The same three datasets of record 2 follow the versions in both texts.
    const QByteArray values = dataset(2, 5, "Harbour") + dataset(2, 25, "Boats") + dataset(2, 90, "Kingston");
    // Versions of a byte each, or of two as the standard has them.
    const QByteArray iptc
        = (inTheCopy ? versions(QByteArray("\0\x04", 2), QByteArray("\0\x04", 2)) : versions("\x04", "\x04"))
        + values;
    // Photoshop's copy: its IPTC resource, of no name; versions of its own.
    const QByteArray copy = versions(QByteArray("\0\x02", 2), QByteArray("\0\x02", 2)) + values;
    // The resource: its signature and identifier, an empty name in two zero bytes, the big-endian
    // size, then the data padded to an even length.
    const QByteArray resource = QByteArray("8BIM\x04\x04\0\0", 8) + number(quint32(copy.size()), 4, false)
        + copy + (copy.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    // The IPTC text always states its true size.
    QList<std::pair<QByteArray, QByteArray>> texts { { "Raw profile type iptc",
        rawProfile("iptc", iptc, iptc.size()) } };
    // Only with inTheCopy does the PNG also get the copy, whose versions differ from those of the
    // IPTC text.
    if (inTheCopy)
        texts.append({ "Raw profile type 8bim", rawProfile("8bim", resource, resource.size()) });
    return pngWithTexts(png, made, texts);
}

bool phonePngWithExifText(const QString &png, const QString &made, qsizetype statedShort)
{
    // Its first directory: the make, the model, the orientation and the
    // date, the make's value last of all.
    const QByteArray make = text("Google");
    const QByteArray model = text("Pixel 7");
    const QByteArray date = text("2023:01:02 03:04:05");
    // Values start after the TIFF header, the count, four entries and the next offset: 8 + 2 + 48
    // + 4 = 62.
    constexpr quint32 valuesAt = 8 + 2 + 12 * 4 + 4;
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 field) {
        return number(tag, 2, true) + number(type, 2, true) + number(count, 4, true) + number(field, 4, true);
    };
    // The model lands at 62, the date after its 8 bytes at 70, and the make after the date's 20 at
    // 90. The entries keep tag order while the values do not, and the orientation's short 1 sits
    // inline.
    const QByteArray tiff = QByteArray("II*\0", 4) + number(8, 4, true) + number(4, 2, true)
        + entry(0x010f, 2, quint32(make.size()), valuesAt + quint32(model.size() + date.size()))
        + entry(0x0110, 2, quint32(model.size()), valuesAt) + entry(0x0112, 3, 1, 1)
        + entry(0x0132, 2, quint32(date.size()), valuesAt + quint32(model.size())) + number(0, 4, true)
        + model + date + make;
    // The profile includes the Exif name, so its size counts those six bytes too.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // The stated size falls short of the real one by statedShort.
    return pngWithTexts(
        png, made, { { "Raw profile type exif", rawProfile("exif", exif, exif.size() - statedShort) } });
}

bool pngWithExifTextMisstated(const QString &png, const QString &made, qsizetype statedLong)
{
    const QByteArray file = bytesOf(png);
    // The keyword with its NUL and the compression method byte, 23 bytes, after which the
    // compressed text follows.
    const QByteArray keyword("Raw profile type exif\0\0", 23);
    // data is where the chunk's data starts, four bytes past its type. When there is no such
    // chunk, -1 + 4 gives 3.
    const qsizetype data = file.indexOf("zTXt" + keyword) + 4;
    // A value below 8 means no chunk, or one with no room for its length before it.
    if (data < 8)
        return false;
    // The data length stands 8 bytes before the data, ahead of the type.
    const qsizetype length = qsizetype(read(file, data - 8, 4, false));
    // qUncompress takes the length it inflates to first, as a hint.
    QByteArray text = qUncompress(
        number(quint32(length * 4), 4, false) + file.mid(data + keyword.size(), length - keyword.size()));
    const QRegularExpressionMatch stated
        = QRegularExpression(QStringLiteral("^\\s*exif\\s+(\\d+)")).match(QString::fromLatin1(text));
    if (!stated.hasMatch())
        return false;
    // Only the digits are replaced, so the padding before them stays as it was even when the
    // number's width changes.
    text.replace(stated.capturedStart(1), stated.capturedLength(1),
        QByteArray::number(stated.captured(1).toLongLong() + statedLong));
    // qCompress puts a four-byte length before its zlib stream; dropping it leaves what the chunk
    // holds.
    const QByteArray typeAndData = "zTXt" + keyword + qCompress(text).mid(4);
    // The chunk's length leaves out its four type bytes.
    const QByteArray chunk = number(quint32(typeAndData.size() - 4), 4, false) + typeAndData
        + number(pngCrc(typeAndData), 4, false);
    // Replaces the old chunk in place, from its length field to past its CRC.
    return save(made, file.left(data - 8) + chunk + file.mid(data + length + 4));
}

bool pngWithExifChunk(const QString &png, const QString &made, const QByteArray &description)
{
    const QByteArray file = bytesOf(png);
    // The first IDAT chunk starts 4 bytes before its type; when there is none, -1 - 4 gives -5.
    const qsizetype picture = file.indexOf("IDAT") - 4;
    if (picture < 8)
        return false;
    const auto big = [](quint32 value, int width) { return number(value, width, false); };
    // A big-endian TIFF with one six-entry directory at 8; each rational is a numerator then a
    // denominator, here 72 over 1.
    const QByteArray tiff = QByteArray("MM\0*", 4) + big(8, 4)
        + directoryBytes(8,
            { { 0x011a, 5, 1, big(72, 4) + big(1, 4) }, { 0x011b, 5, 1, big(72, 4) + big(1, 4) },
                { 0x0128, 3, 1, big(2, 2) }, { 0x013b, 2, 11, text("Ann Artist") },
                { 0x0213, 3, 1, big(1, 2) }, { 0x8298, 2, 9, text("Ann 2020") } },
            false);
    const QByteArray typeAndData = "eXIf" + tiff;
    const QByteArray chunk = big(quint32(tiff.size()), 4) + typeAndData + big(pngCrc(typeAndData), 4);
    constexpr qsizetype afterHeader = 8 + 12 + 13;
    const QByteArray text = description.isEmpty() ? QByteArray() : pngText("Description", description);
    // The optional text goes right after IHDR and the eXIf chunk just before the first IDAT.
    return save(made,
        file.left(afterHeader) + text + file.mid(afterHeader, picture - afterHeader) + chunk
            + file.mid(picture));
}

bool phoneWithFourMakerNotes(const QString &picture, const QString &made)
{
    const QByteArray pictureBytes = bytesOf(picture);
    if (pictureBytes.isEmpty())
        return false;
    // Each note its maker's header, then a TIFF header of its own and a
    // directory whose offsets count from it.
    QList<Field> photo { { 0x9003, 2, 20, text("2020:01:02 03:04:05") } };
    // Each note is its own field with tag 0x927c, so the Exif directory holds that tag four times.
    for (quint32 i = 0; i < 4; ++i) {
        // Each note holds tag 0x0200 + i with value i, four inline bytes "abc" plus the digit, and
        // a 12-byte text ("Huawei 0002" for i = 2). Only that text goes out of line, and with
        // eachEntry its offset is 50 - 34 = 16.
        const QByteArray note = QByteArray("HUAWEI\0\0II*\0", 12) + number(8, 4, true)
            + directoryBytes(8,
                { { quint16(0x0200 + i), 4, 1, number(i, 4, true) },
                    { 0x0201, 7, 4, "abc" + QByteArray::number(i) },
                    { 0x0202, 2, 12,
                        text(qPrintable(QStringLiteral("Huawei %1").arg(i, 4, 10, QLatin1Char('0')))) } },
                true);
        photo << Field { 0x927c, 7, quint32(note.size()), note };
    }
    // This field comes after the four notes.
    photo << Field { 0xa001, 3, 1, number(1, 2, true) };
    return save(made, withExif(pictureBytes, cameraExif("HUAWEI", "ELE-L29", photo, true)));
}

bool copiedCameraData(const QList<CameraDataCopy> &copies)
{
    QStringList commands;
    for (const CameraDataCopy &copy : copies) {
        // Each camera file must have an Exif segment; one without it fails the call before any
        // command runs.
        const std::optional<std::pair<Exif, qsizetype>> segment = exifSegment(bytesOf(copy.camera));
        if (!segment)
            return false;
        commands << QStringLiteral("-o") << copy.made;
        // otherOrder asks for the byte order opposite to the camera file's.
        if (copy.otherOrder)
            commands << QStringLiteral("-ExifByteOrder=")
                    + (segment->first.little ? QStringLiteral("MM") : QStringLiteral("II"));
        // Copies the camera's Exif and maker-note tags onto base, or onto the camera file itself
        // when base is empty, writing made. -execute closes each copy's commands within the one
        // batch.
        commands << QStringLiteral("-tagsfromfile") << copy.camera << QStringLiteral("-exif:all")
                 << QStringLiteral("-makernotes:all") << (copy.base.isEmpty() ? copy.camera : copy.base)
                 << QStringLiteral("-execute");
    }
    // Every copy goes to secondreader::make in one call, and success also needs each made file to
    // exist.
    return secondreader::make(commands)
        && std::all_of(copies.begin(), copies.end(),
            [](const CameraDataCopy &copy) { return QFile::exists(copy.made); });
}

bool olympusRaw(const QString &tiff, const QString &made)
{
    QByteArray file = bytesOf(tiff);
    // The two magic bytes after the byte order become "RO" or "OR" to match that order; any other
    // file is refused.
    if (file.startsWith(QByteArray("II*\0", 4)))
        file.replace(2, 2, "RO");
    else if (file.startsWith(QByteArray("MM\0*", 4)))
        file.replace(2, 2, "OR");
    else
        return false;
    return save(made, file);
}

bool interoperabilityInFirstDirectory(const QString &tiff, const QString &made)
{
    QByteArray file = bytesOf(tiff);
    if (file.size() < 8 || (!file.startsWith("II") && !file.startsWith("MM")))
        return false;
    // A TIFF file's header stands at 0, so its offsets count from the file's start.
    const Exif exif { 0, file.startsWith("II") };
    QList<Entry> first = entries(file, exif, firstDirectory(file, exif));
    // The interoperability directory, its two values in its entries, then
    // the first directory again with an entry that names it.
    if (file.size() % 2)
        file += '\0';
    // The interoperability directory goes at the file's end, at an even offset thanks to the
    // padding.
    const quint32 interoperability = quint32(file.size());
    QByteArray directory(2 + 2 * 12 + 4, '\0');
    // Two entries: tag 1 as ASCII and tag 2 as undefined, each holding its four bytes inline.
    write(directory, 0, 2, exif.little, 2);
    write(directory, 2, 2, exif.little, 0x0001);
    write(directory, 4, 2, exif.little, 2);
    write(directory, 6, 4, exif.little, 4);
    directory.replace(10, 4, QByteArray("R98\0", 4));
    write(directory, 14, 2, exif.little, 0x0002);
    write(directory, 16, 2, exif.little, 7);
    write(directory, 18, 4, exif.little, 4);
    directory.replace(22, 4, "0100");
    file += directory;
    // The new first directory has one entry more. Its zeroed bytes leave the next offset 0, so it
    // links to no later directory.
    QByteArray image(2 + (first.size() + 1) * 12 + 4, '\0');
    write(image, 0, 2, exif.little, quint32(first.size() + 1));
    qsizetype at = 2;
    bool named = false;
    for (const Entry &entry : first) {
        // The new entry goes before the first tag above 0xa005, which keeps the entries in tag
        // order.
        if (!named && entry.tag > 0xa005) {
            write(image, at, 2, exif.little, 0xa005);
            write(image, at + 2, 2, exif.little, 4);
            write(image, at + 4, 4, exif.little, 1);
            write(image, at + 8, 4, exif.little, interoperability);
            at += 12;
            named = true;
        }
        // Entries are copied verbatim, so offsets to out-of-line values, still in the file, keep
        // pointing at them.
        image.replace(at, 12, file.mid(entry.at, 12));
        at += 12;
    }
    // When no tag exceeds 0xa005, the entry goes last.
    if (!named) {
        write(image, at, 2, exif.little, 0xa005);
        write(image, at + 2, 2, exif.little, 4);
        write(image, at + 4, 4, exif.little, 1);
        write(image, at + 8, 4, exif.little, interoperability);
    }
    // The header now points at the appended directory. The old first directory stays in the file
    // but is no longer reached, and since the interoperability directory is 30 bytes, this offset
    // stays even.
    write(file, 4, 4, exif.little, quint32(file.size()));
    file += image;
    return save(made, file);
}

bool thermalPosition(
    const QString &vueProJpeg, const QString &made, double latitude, double longitude, float altitude)
{
    QByteArray file = bytesOf(vueProJpeg);
    if (!isVueProGpsRecord(file))
        return false;
    // The coordinates are written little-endian at the offsets given for the record.
    auto *record = reinterpret_cast<uchar *>(file.data() + vueProGpsRecord);
    qToLittleEndian<double>(latitude, record + 16);
    qToLittleEndian<double>(longitude, record + 24);
    qToLittleEndian<float>(altitude, record + 32);
    return save(made, file);
}

bool thermalRecordOutside(const QString &thermalJpeg, const QString &made)
{
    QByteArray file = bytesOf(thermalJpeg);
    if (!isVueProGpsRecord(file))
        return false;
    // Overwrites the four bytes 12 past the entry, in big-endian order.
    write(file, vueProGpsEntry + 12, 4, false, 0x7fff0000);
    return save(made, file);
}

bool wholeDng(const QString &copy)
{
    constexpr qint64 pictureDataEnd = 29303899;
    // QFile::resize cuts or extends the copy in place to pictureDataEnd bytes, and the result says
    // whether that worked.
    return QFile::resize(copy, pictureDataEnd);
}

} // namespace camerasamples
