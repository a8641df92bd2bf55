// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a written file proves the asked values in every copy: pairs
// of a JPEG the test makes, an original and a written file, with a copy of
// a named field (an XMP date, a list of names, the IPTC of a further block,
// its digest, a further Exif segment's orientation) left with the old
// value, listed by the writing, or in step; and copies of another moment or
// person, which stay.

#include "engine/check/AskedValues.h"
#include "engine/check/WholeFileCheck.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

// Writes the low width bytes of value, most significant first, so bigEndian(0x1234, 2) gives 0x12
// 0x34; width stays at most 4, since each byte is a shift of a 32-bit value.
QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i)
        bytes[i] = char(value >> (8 * (width - 1 - i)));
    return bytes;
}

// The same bytes, lowest first, as the "II" TIFF structures below need: littleEndian(8, 4) gives
// 08 00 00 00.
QByteArray littleEndian(quint32 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// A JPEG marker segment: 0xFF, the marker, then a two-byte big-endian length that counts itself as
// well as the payload, hence the +2; a 5-byte payload gets length 7.
QByteArray segment(char marker, const QByteArray &payload)
{
    return QByteArray("\xff", 1) + marker + bigEndian(quint32(payload.size() + 2), 2) + payload;
}

// Exif entries by tag: a text (ASCII) or, given as "#6", a short.
using Entries = std::map<quint16, QByteArray>;

// A directory at its offset in a little-endian TIFF structure, its values
// after it; pointer names a further directory at its end.
QByteArray directory(
    const Entries &entries, quint32 at, std::optional<quint16> pointer = {}, const QByteArray &pointed = {})
{
    // The pointer's entry counts too. Values start after the two-byte count, twelve bytes an entry
    // and the four-byte next-directory offset: two entries at 8 put them at 8 + 2 + 24 + 4 = 38.
    const quint32 count = quint32(entries.size() + (pointer ? 1 : 0));
    const quint32 valuesAt = at + 2 + 12 * count + 4;
    QByteArray head = littleEndian(count, 2);
    QByteArray values;
    std::map<quint16, QByteArray> all;
    for (const auto &[tag, text] : entries) {
        QByteArray entry = littleEndian(tag, 2);
        // "#6" becomes a SHORT (type 3) of count 1 holding 6, left-aligned in the entry's four
        // value bytes.
        if (text.startsWith('#')) {
            entry += littleEndian(3, 2) + littleEndian(1, 4) + littleEndian(text.mid(1).toUInt(), 2)
                + QByteArray(2, '\0');
        } else {
            // ASCII (type 2) counts its terminating NUL; up to four bytes fit in the entry itself,
            // and longer text goes to the values area at its running offset.
            const QByteArray value = text + '\0';
            entry += littleEndian(2, 2) + littleEndian(quint32(value.size()), 4);
            if (value.size() <= 4) {
                entry += value + QByteArray(4 - value.size(), '\0');
            } else {
                entry += littleEndian(valuesAt + quint32(values.size()), 4);
                values += value;
                // Keeps the next value at an even offset, as TIFF value offsets are word-aligned.
                if (values.size() % 2)
                    values += '\0';
            }
        }
        // Collected by tag so that, once the pointer's entry joins, every entry comes out in
        // ascending tag order, as a TIFF directory lists them.
        all[tag] = entry;
    }
    if (pointer) {
        // The further directory is appended right after the values, so its offset is where they
        // end; the pointer is a LONG (type 4) of count 1.
        const quint32 pointedAt = valuesAt + quint32(values.size());
        all[*pointer] = littleEndian(*pointer, 2) + littleEndian(4, 2) + littleEndian(1, 4)
            + littleEndian(pointedAt, 4);
    }
    for (const auto &[tag, entry] : all)
        head += entry;
    // A zero next-directory offset ends the chain.
    head += littleEndian(0, 4);
    QByteArray bytes = head + values;
    if (pointer)
        bytes += pointed;
    return bytes;
}

// An Exif segment: the first directory's entries, the Exif directory's.
QByteArray exifSegment(const Entries &first, const Entries &exif = {})
{
    // Offsets inside count from this "II*" header, not from the segment's start; the first
    // directory sits right after its 8 bytes.
    QByteArray tiff = QByteArray("II*\0", 4) + littleEndian(8, 4);
    if (exif.empty()) {
        tiff += directory(first, 8);
    } else {
        // The Exif directory's place: after the first directory and its values.
        const QByteArray probe = directory(first, 8, quint16(0x8769), {});
        // Built with the same entries and pointer, the probe is as long as the real first
        // directory without the pointed bytes, so 8 plus its size lands just past it.
        tiff += directory(first, 8, quint16(0x8769), directory(exif, 8 + quint32(probe.size())));
    }
    // APP1, with the six-byte "Exif\0\0" header before the TIFF structure.
    return segment('\xe1', QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray xmpSegment(const QByteArray &properties)
{
    // The properties go inside one rdf:Description that declares the xmp, dc and tiff prefixes, so
    // callers pass bare elements such as <xmp:ModifyDate>.
    const QByteArray packet = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                              "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                              "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
        + properties + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // Also APP1, told apart from the Exif segment by its namespace header, whose 29 bytes include
    // the terminating NUL.
    return segment('\xe1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

// An IPTC IIM dataset in record 2: the 0x1C marker, the record, the dataset number, then a
// two-byte big-endian length, so dataset(90, "Paris") is 10 bytes.
QByteArray dataset(quint8 number, const QByteArray &value)
{
    return QByteArray("\x1c\x02", 2) + char(number) + bigEndian(quint32(value.size()), 2) + value;
}

// A Photoshop image resource: "8BIM", the id, an empty name as two zero bytes, a four-byte size,
// the data and one pad byte when the data's length is odd; the size leaves the pad out.
QByteArray resource(quint16 id, const QByteArray &data)
{
    QByteArray bytes = QByteArray("8BIM") + bigEndian(id, 2) + QByteArray(2, '\0')
        + bigEndian(quint32(data.size()), 4) + data;
    return data.size() % 2 ? bytes + '\0' : bytes;
}

// An MD5 of the IPTC bytes exactly as given, the sum the 0x0425 resources in these cases carry.
QByteArray digestOf(const QByteArray &iptc)
{
    return QCryptographicHash::hash(iptc, QCryptographicHash::Md5);
}

// APP13, with the NUL-terminated "Photoshop 3.0" header before the resources.
QByteArray photoshopSegment(const QByteArray &resources)
{
    return segment('\xed', QByteArray("Photoshop 3.0\0", 14) + resources);
}

// A document of a pixel a page, each page with its IPTC and artist as
// given (none where empty), the first with the Photoshop resources given.
QByteArray tiffOfPages(const QList<QByteArray> &iptcOfPages, const QByteArray &resources = {},
    const QList<QByteArray> &artistOfPages = {})
{
    // A value of four bytes or fewer is written into its entry; a longer one goes to the values
    // after the directory.
    struct TiffEntry
    {
        quint16 tag;
        quint16 type;
        QByteArray value;
    };
    QByteArray tiff = QByteArray("II*\0", 4) + littleEndian(8, 4);
    for (qsizetype page = 0; page < iptcOfPages.size(); ++page) {
        // Each page is one 1×1 8-bit image in a single strip; the strip offset's value is empty
        // here and filled in below, once the values' size is known.
        std::vector<TiffEntry> entries { { 256, 3, littleEndian(1, 2) }, { 257, 3, littleEndian(1, 2) },
            { 258, 3, littleEndian(8, 2) }, { 262, 3, littleEndian(1, 2) }, { 273, 4, {} },
            { 277, 3, littleEndian(1, 2) }, { 278, 3, littleEndian(1, 2) }, { 279, 4, littleEndian(1, 4) } };
        // The extra entries are pushed in ascending tag order, all above the fixed ones, so the
        // directory stays sorted.
        if (page < artistOfPages.size() && !artistOfPages[page].isEmpty())
            entries.push_back({ 0x013b, 2, artistOfPages[page] + '\0' });
        if (!iptcOfPages[page].isEmpty())
            entries.push_back({ 0x83bb, 7, iptcOfPages[page] });
        if (page == 0 && !resources.isEmpty())
            entries.push_back({ 0x8649, 7, resources });
        // The directory goes at the file's current end, so its values start after the count, the
        // entries and the next offset.
        const quint32 valuesAt = quint32(tiff.size() + 2 + 12 * qsizetype(entries.size()) + 4);
        QByteArray values;
        std::vector<quint32> placed;
        for (const TiffEntry &entry : entries) {
            // Every entry gets its would-be offset, but only values longer than four bytes use it;
            // the empty strip-offset value adds nothing to the values.
            placed.push_back(valuesAt + quint32(values.size()));
            if (entry.value.size() > 4) {
                values += entry.value;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        // Each page ends with two strip bytes, the pixel and a pad, keeping the next page's
        // directory at an even offset.
        const quint32 stripAt = valuesAt + quint32(values.size());
        const bool last = page + 1 == iptcOfPages.size();
        QByteArray directory = littleEndian(quint32(entries.size()), 2);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TiffEntry &entry = entries[i];
            const QByteArray value = entry.tag == 273 ? littleEndian(stripAt, 4) : entry.value;
            // Undefined (7) and ASCII (2) entries count bytes; the others hold one number each.
            const quint32 count = entry.type == 7 || entry.type == 2 ? quint32(value.size()) : 1;
            directory += littleEndian(entry.tag, 2) + littleEndian(entry.type, 2) + littleEndian(count, 4)
                + (value.size() > 4 ? littleEndian(placed[i], 4)
                                    : value + QByteArray(4 - value.size(), '\0'));
        }
        // A page before the last chains to stripAt + 2, exactly where the next pass appends its
        // directory; the last ends the chain with 0.
        directory += littleEndian(last ? 0 : stripAt + 2, 4);
        tiff += directory + values + QByteArray(2, '\0');
    }
    return tiff;
}

// A view over the array's bytes with no copy, valid only while the array lives; the pairs vector
// keeps every array alive through the checks.
std::span<const std::uint8_t> span(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

// One case: the file before and after writing, what the writing was asked, and the expected
// outcome.
struct Pair
{
    // Shown by SCOPED_TRACE when the case fails.
    const char *what;
    QByteArray original;
    QByteArray written;
    engine::check::WriteRequest request;
    // Part of the refusal's words; none where the pair passes.
    std::optional<std::string> refused;
};

// Asks for one key set to value; names given in listed let a copy left with its old value pass, as
// each "listed" pair expects.
engine::check::WriteRequest writing(const char *key, const char *value, std::vector<std::string> listed = {})
{
    engine::check::WriteRequest request;
    request.values.push_back({ key, std::string(value) });
    request.listed = std::move(listed);
    return request;
}

} // namespace

TEST(AskedValuesCheck, EveryCopyOfANamedFieldReadsAsAskedOrIsListed)
{
    REQUIRE_TEST_DATA();
    QFile base(testsupport::testDataDir() + QStringLiteral("/images/exiv2-empty.jpg"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray picture = base.readAll();
    const auto jpeg = [&](const QByteArray &segments) {
        QByteArray file = picture;
        // Inserting at offset 2, just after the SOI marker, puts the built segments ahead of the
        // picture's own.
        file.insert(2, segments);
        return file;
    };
    const auto modified = [](const char *date, const Entries &exif = {}) {
        return exifSegment({ { 0x0132, date } }, exif);
    };
    const auto modifyDate = [](const char *date) {
        return xmpSegment(QByteArray("<xmp:ModifyDate>") + date + "</xmp:ModifyDate>");
    };
    // Both in Exif's colon form, while the XMP copies use the ISO form, so the check has to match
    // a copy across the two.
    const char *const ten = "2020:01:01 10:00:00";
    const char *const eleven = "2020:01:01 11:00:00";
    const auto dateTime = [&](std::vector<std::string> listed = {}) {
        return writing("Exif.Image.DateTime", eleven, std::move(listed));
    };

    const QByteArray cityParis = dataset(90, "Paris");
    const QByteArray cityLyon = dataset(90, "Lyon");
    engine::check::WriteRequest orientation;
    // A clean asks for no value; the written files below drop the orientation from the first Exif
    // segment only.
    orientation.clean.orientation = true;
    engine::check::WriteRequest orientationListed = orientation;
    orientationListed.listed = { "orientation" };
    // A TIFF's IPTC padded to whole 4-byte numbers, summed without the pad.
    const auto padded
        = [](const QByteArray &iptc) { return iptc + QByteArray((4 - iptc.size() % 4) % 4, '\0'); };
    // Sums the IPTC before its pad: for cityParis the 10 dataset bytes, though padded() stores 12.
    const auto paddedDigest = [](const QByteArray &iptc) { return resource(0x0425, digestOf(iptc)); };
    // A camera's settings beside its Exif, which go with it.
    const QByteArray goPro = segment('\xe6', QByteArray("GoPro\0", 6) + "settings");
    engine::check::WriteRequest exifClean;
    exifClean.clean.exif = true;
    engine::check::WriteRequest exifCleanListed = exifClean;
    exifCleanListed.listed = { "exif" };
    engine::check::WriteRequest iptcClean;
    iptcClean.clean.iptc = true;
    engine::check::WriteRequest iptcCleanListed = iptcClean;
    iptcCleanListed.listed = { "iptc" };
    // turned carries an orientation SHORT of 6 beside an artist; unturned is the same without it,
    // so unturned + turned leaves the second segment's copy.
    const QByteArray turned = exifSegment({ { 0x0112, "#6" }, { 0x013b, "Someone" } });
    const QByteArray unturned = exifSegment({ { 0x013b, "Someone" } });

    // The zone cases rest on distances: Exif 10:00:00 with no zone against XMP 08:00:00Z is
    // exactly two hours off, which a zone can give, so it counts as a copy and in step moves an
    // hour to 09:00Z; 08:29:53Z is 1 h 30 min 7 s off, which no zone gives, so it is another
    // moment and may stay.
    const std::vector<Pair> pairs = {
        { "an XMP modify date left an hour behind", jpeg(modified(ten) + modifyDate("2020-01-01T10:00:00")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T10:00:00")), dateTime(),
            "its XMP modify date would keep the old date" },
        { "the same, listed", jpeg(modified(ten) + modifyDate("2020-01-01T10:00:00")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T10:00:00")), dateTime({ "Exif.Image.DateTime" }),
            std::nullopt },
        { "the same, in step", jpeg(modified(ten) + modifyDate("2020-01-01T10:00:00")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T11:00:00")), dateTime(), std::nullopt },
        { "a copy at minutes, in step", jpeg(modified(ten) + modifyDate("2020-01-01T10:00")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T11:00")), dateTime(), std::nullopt },
        { "a copy in UTC beside a date of no zone, left",
            jpeg(modified(ten) + modifyDate("2020-01-01T08:00:00Z")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T08:00:00Z")), dateTime(),
            "its XMP modify date would keep the old date" },
        { "the same, in step", jpeg(modified(ten) + modifyDate("2020-01-01T08:00:00Z")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T09:00:00Z")), dateTime(), std::nullopt },
        { "a copy no zone's distance from a date of no zone, another moment, which stays",
            jpeg(modified(ten) + modifyDate("2020-01-01T08:29:53Z")),
            jpeg(modified(eleven) + modifyDate("2020-01-01T08:29:53Z")), dateTime(), std::nullopt },
        { "a copy of the same moment in another zone, in step",
            jpeg(modified(ten, { { 0x9010, "+02:00" } }) + modifyDate("2020-01-01T08:00:00Z")),
            jpeg(modified(eleven, { { 0x9010, "+02:00" } }) + modifyDate("2020-01-01T11:00:00+02:00")),
            dateTime(), std::nullopt },
        { "a copy of the same moment in another zone, left",
            jpeg(modified(ten, { { 0x9010, "+02:00" } }) + modifyDate("2020-01-01T08:00:00Z")),
            jpeg(modified(eleven, { { 0x9010, "+02:00" } }) + modifyDate("2020-01-01T08:00:00Z")), dateTime(),
            "its XMP modify date would keep the old date" },
        { "a date of another moment, which stays", jpeg(modified(ten) + modifyDate("2019-06-01T00:00:00")),
            jpeg(modified(eleven) + modifyDate("2019-06-01T00:00:00")), dateTime(), std::nullopt },
        { "a list of names left",
            jpeg(exifSegment({ { 0x013b, "Ann; Bob" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq>"
                             "</dc:creator>")),
            jpeg(exifSegment({ { 0x013b, "Cy" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq>"
                             "</dc:creator>")),
            writing("Exif.Image.Artist", "Cy"), "its XMP creator would keep the old value" },
        { "a list of names in step",
            jpeg(exifSegment({ { 0x013b, "Ann; Bob" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq>"
                             "</dc:creator>")),
            jpeg(exifSegment({ { 0x013b, "Cy" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Cy</rdf:li></rdf:Seq></dc:creator>")),
            writing("Exif.Image.Artist", "Cy"), std::nullopt },
        { "another person, who stays",
            jpeg(exifSegment({ { 0x013b, "Ann" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Dee</rdf:li></rdf:Seq></dc:creator>")),
            jpeg(exifSegment({ { 0x013b, "Cy" } })
                + xmpSegment("<dc:creator><rdf:Seq><rdf:li>Dee</rdf:li></rdf:Seq></dc:creator>")),
            writing("Exif.Image.Artist", "Cy"), std::nullopt },
        { "a caption in the IPTC's line breaks left",
            jpeg(exifSegment({ { 0x010e, "A\nharbour" } })
                + photoshopSegment(resource(0x0404, dataset(120, "A\rharbour")))),
            jpeg(exifSegment({ { 0x010e, "A bay" } })
                + photoshopSegment(resource(0x0404, dataset(120, "A\rharbour")))),
            writing("Exif.Image.ImageDescription", "A bay"),
            "its IPTC description would keep the old value" },
        { "the same, in step",
            jpeg(exifSegment({ { 0x010e, "A\nharbour" } })
                + photoshopSegment(resource(0x0404, dataset(120, "A\rharbour")))),
            jpeg(exifSegment({ { 0x010e, "A bay" } })
                + photoshopSegment(resource(0x0404, dataset(120, "A bay")))),
            writing("Exif.Image.ImageDescription", "A bay"), std::nullopt },
        { "the IPTC of a further block left",
            jpeg(photoshopSegment(resource(0x0404, cityParis) + resource(0x0404, cityParis))),
            jpeg(photoshopSegment(resource(0x0404, cityLyon) + resource(0x0404, cityParis))),
            writing("Iptc.Application2.City", "Lyon"),
            "its IPTC city in a further Photoshop block would keep the old value" },
        { "the IPTC of every block in step",
            jpeg(photoshopSegment(resource(0x0404, cityParis) + resource(0x0404, cityParis))),
            jpeg(photoshopSegment(resource(0x0404, cityLyon) + resource(0x0404, cityLyon))),
            writing("Iptc.Application2.City", "Lyon"), std::nullopt },
        { "a digest left",
            jpeg(photoshopSegment(resource(0x0404, cityParis) + resource(0x0425, digestOf(cityParis)))),
            jpeg(photoshopSegment(resource(0x0404, cityLyon) + resource(0x0425, digestOf(cityParis)))),
            writing("Iptc.Application2.City", "Lyon"), "its IPTC digest would no longer sum its IPTC" },
        { "a digest in step",
            jpeg(photoshopSegment(resource(0x0404, cityParis) + resource(0x0425, digestOf(cityParis)))),
            jpeg(photoshopSegment(resource(0x0404, cityLyon) + resource(0x0425, digestOf(cityLyon)))),
            writing("Iptc.Application2.City", "Lyon"), std::nullopt },
        { "a digest that summed other IPTC, which stays",
            jpeg(photoshopSegment(resource(0x0404, cityParis) + resource(0x0425, digestOf("other")))),
            jpeg(photoshopSegment(resource(0x0404, cityLyon) + resource(0x0425, digestOf("other")))),
            writing("Iptc.Application2.City", "Lyon"), std::nullopt },
        { "a further Exif segment's orientation through a clean", jpeg(turned + turned),
            jpeg(unturned + turned), orientation,
            "its orientation in its further copy of the Exif would stay" },
        { "the same, listed", jpeg(turned + turned), jpeg(unturned + turned), orientationListed,
            std::nullopt },
        { "a TIFF's digest of its IPTC, padded, left",
            tiffOfPages({ padded(cityParis) }, paddedDigest(cityParis)),
            tiffOfPages({ padded(cityLyon) }, paddedDigest(cityParis)),
            writing("Iptc.Application2.City", "Lyon"),
            "its IPTC digest in its Photoshop block would no longer sum its IPTC" },
        { "the same, in step", tiffOfPages({ padded(cityParis) }, paddedDigest(cityParis)),
            tiffOfPages({ padded(cityLyon) }, paddedDigest(cityLyon)),
            writing("Iptc.Application2.City", "Lyon"), std::nullopt },
        { "a camera's own data through a clean of the Exif", jpeg(goPro + unturned), jpeg(goPro), exifClean,
            "the camera's own data beside its Exif would stay" },
        { "the same, listed", jpeg(goPro + unturned), jpeg(goPro), exifCleanListed, std::nullopt },
        { "a second page's IPTC left", tiffOfPages({ cityParis, cityParis }),
            tiffOfPages({ cityLyon, cityParis }), writing("Iptc.Application2.City", "Lyon"),
            "its IPTC city on its second page would keep the old value" },
        { "a second page's keywords through a clean of the IPTC",
            tiffOfPages({ dataset(25, "sea"), dataset(25, "sea") }), tiffOfPages({ {}, dataset(25, "sea") }),
            iptcClean, "its IPTC on its second page would stay" },
        { "the same, listed", tiffOfPages({ dataset(25, "sea"), dataset(25, "sea") }),
            tiffOfPages({ {}, dataset(25, "sea") }), iptcCleanListed, std::nullopt },
        { "a second page's artist through a clean of the Exif", tiffOfPages({ {}, {} }, {}, { "Ann", "Ann" }),
            tiffOfPages({ {}, {} }, {}, { {}, "Ann" }), exifClean,
            "its artist on its second page would stay" },
        { "the same, listed", tiffOfPages({ {}, {} }, {}, { "Ann", "Ann" }),
            tiffOfPages({ {}, {} }, {}, { {}, "Ann" }), exifCleanListed, std::nullopt },
        { "the same, taken", tiffOfPages({ {}, {} }, {}, { "Ann", "Ann" }), tiffOfPages({ {}, {} }),
            exifClean, std::nullopt },
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.what);
        // A reason comes back when the written file breaks the request, none when it passes.
        const std::optional<std::string> why
            = engine::check::refusal(span(pair.original), span(pair.written), pair.request);
        if (pair.refused) {
            // ASSERT ends the whole test here, so the pairs after a missing refusal go unchecked.
            ASSERT_TRUE(why.has_value());
            // Only a part of the reason must match, and the full reason is printed when it does
            // not.
            EXPECT_NE(why->find(*pair.refused), std::string::npos) << *why;
        } else {
            // The streamed message is built only on failure, so *why is read only when a reason
            // exists.
            EXPECT_FALSE(why.has_value()) << *why;
        }
    }
}

TEST(AskedValuesCheck, ADateCopyIsComparedAtItsOwnPrecisionAndZone)
{
    using engine::check::dateDistance;
    // A copy at minutes or a bare date is compared only as far as it goes, so it equals any time
    // that agrees that far.
    EXPECT_EQ(dateDistance("2020-01-01T10:00:00", "2020-01-01T10:00"), 0);
    EXPECT_EQ(dateDistance("2020-01-01T10:00:00.25", "2020-01-01T10:00:00.250"), 0);
    // Fractions that disagree give no distance at all rather than part of a second.
    EXPECT_FALSE(dateDistance("2020-01-01T10:00:00.25", "2020-01-01T10:00:00.5").has_value());
    EXPECT_EQ(dateDistance("2020-01-01T10:00:00", "2020-01-01"), 0);
    EXPECT_EQ(dateDistance("2020-01-01T10:00:00+02:00", "2020-01-01T08:00:00Z"), 0);
    // A date without a zone reads as UTC, and the result is the second less the first in seconds:
    // 08:00Z less 10:00 is -7200, as 00:30 less the previous 23:30 is 3600.
    EXPECT_EQ(dateDistance("2020-01-01T10:00:00", "2020-01-01T08:00:00Z"), -7200);
    EXPECT_EQ(dateDistance("2019-12-31T23:30:00", "2020-01-01T00:30:00"), 3600);
    // A blank date of spaces and colons gives no distance.
    EXPECT_FALSE(dateDistance("2020-01-01T10:00:00", "    :  :  ").has_value());
}
