// SPDX-License-Identifier: GPL-3.0-or-later
// A photo manager's XMP packet, written as such programs leave it (values
// given as rdf:resource, as attributes and as elements, empty items, a
// namespace of the manager's own and one spelled without its closing
// slash, the manager's name as the toolkit's, padding), in a JPEG, a PNG,
// a TIFF and a WebP: a write of the artist, of the dates and of two XMP
// values reads back, to exiftool's whole tag list, the same but for what
// was named, and the packet's text is the original's but for the named
// properties, of the same size.

#include "BridgeTestSupport.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/read/OpenedFile.h"
#include "support/CostlyShapes.h"
#include "support/SecondReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace {

using costlyshapes::XmpContainer;

const QByteArray photoManagersPacket
    = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      R"xmp(<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Photo Albums 3.2 (XMP Core 5.5.0)">
   <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
      <rdf:Description rdf:about=""
            xmlns:xmp="http://ns.adobe.com/xap/1.0/"
            xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/"
            xmlns:stRef="http://ns.adobe.com/xap/1.0/sType/ResourceRef#"
            xmlns:dc="http://purl.org/dc/elements/1.1/"
            xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
            xmlns:exif="http://ns.adobe.com/exif/1.0/"
            xmlns:album="http://ns.example.com/albums/1.0/"
            xmlns:drone="http://ns.example.com/drone/1.0"
            xmp:CreatorTool="Photo Albums 3.2"
            xmp:ModifyDate="2020-02-03T08:00:00+01:00"
            xmp:Rating="4">
         <xmpMM:DocumentID rdf:resource="xmp.did:0b6f5b7a-1c3d-4e5f-8a9b-0c1d2e3f4a5b"/>
         <xmpMM:InstanceID rdf:resource="xmp.iid:7c8d9e0f-1a2b-3c4d-5e6f-7a8b9c0d1e2f"/>
         <xmpMM:DerivedFrom rdf:parseType="Resource">
            <stRef:documentID rdf:resource="xmp.did:11111111-2222-3333-4444-555555555555"/>
            <stRef:instanceID rdf:resource="xmp.iid:66666666-7777-8888-9999-000000000000"/>
         </xmpMM:DerivedFrom>
         <dc:title>
            <rdf:Alt>
               <rdf:li xml:lang="x-default"/>
            </rdf:Alt>
         </dc:title>
         <dc:description>
            <rdf:Alt>
               <rdf:li xml:lang="x-default"></rdf:li>
               <rdf:li xml:lang="de">Ein Leuchtturm &amp; seine Klippen</rdf:li>
            </rdf:Alt>
         </dc:description>
         <dc:subject>
            <rdf:Bag>
               <rdf:li>lighthouse</rdf:li>
               <rdf:li/>
            </rdf:Bag>
         </dc:subject>
         <tiff:Artist>Alan Turing</tiff:Artist>
         <exif:DateTimeOriginal>2020-02-02T10:20:30</exif:DateTimeOriginal>
         <exif:DateTimeDigitized>2020-02-02T10:20:31</exif:DateTimeDigitized>
         <!-- the albums and faces of the manager's own -->
         <album:Albums>
            <rdf:Bag>
               <rdf:li>Coast</rdf:li>
               <rdf:li>Winter 2020</rdf:li>
            </rdf:Bag>
         </album:Albums>
         <album:Faces>
            <rdf:Seq>
               <rdf:li rdf:parseType="Resource">
                  <album:Name>Keeper</album:Name>
                  <album:Box>0.25 0.4 0.1 0.12</album:Box>
               </rdf:li>
            </rdf:Seq>
         </album:Faces>
         <album:Hidden>False</album:Hidden>
         <drone:GimbalYaw>-12.5</drone:GimbalYaw>
      </rdf:Description>
   </rdf:RDF>
</x:xmpmeta>
)xmp"
    + QByteArray(" ").repeated(99).append('\n').repeated(20) + "<?xpacket end=\"w\"?>";

const QVariantMap written {
    { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Grace Hopper") },
    { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2021:03:04 05:06:07") },
    { QStringLiteral("Exif.Photo.DateTimeDigitized"), QVariant() },
    { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50 mm f/1.8") },
    { QStringLiteral("Xmp.xmp.ModifyDate"), QStringLiteral("2021-03-04T05:06:07+01:00") },
};

// What exiftool names the written values and their XMP copies by.
const QStringList named { QStringLiteral("EXIF:IFD0:Artist"), QStringLiteral("XMP:XMP-tiff:Artist"),
    QStringLiteral("EXIF:ExifIFD:DateTimeOriginal"), QStringLiteral("XMP:XMP-exif:DateTimeOriginal"),
    QStringLiteral("EXIF:ExifIFD:CreateDate"), QStringLiteral("XMP:XMP-exif:DateTimeDigitized"),
    QStringLiteral("XMP:XMP-aux:Lens"), QStringLiteral("XMP:XMP-xmp:ModifyDate") };

// What changes with every write: the file's own attributes, what exiftool
// derives, where structures now stand.
bool isVolatile(const QString &key)
{
    const QString group = secondreader::family0(key);
    const QString name = secondreader::tagName(key);
    return group == QLatin1String("File") || group == QLatin1String("ExifTool")
        || group == QLatin1String("Composite") || name.endsWith(QLatin1String("Offset"))
        || name.endsWith(QLatin1String("Offsets"));
}

// Packets the toolkit reads otherwise than they are written: it gives the
// Dublin Core's lists their schema's kinds and their texts languages,
// dates a GPS time, writes languages in lower case, moves a media
// copyright and an instance named as the subject, and refuses a property
// given twice; and one whose namespaces alternate, which it gives in
// namespace order.
QByteArray packetAround(const char *properties, const char *about = "")
{
    return QByteArray(
               "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n<rdf:Description rdf:about=\"")
        + about
        + "\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
          "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
          "xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\">\n"
        + properties + "\n</rdf:Description>\n</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

const QList<QByteArray> touchedUpPackets {
    packetAround("<dc:subject><rdf:Seq><rdf:li>harbour</rdf:li><rdf:li>dusk</rdf:li></rdf:Seq></dc:subject>"),
    packetAround(
        "<dc:creator><rdf:Bag><rdf:li>Ada</rdf:li></rdf:Bag></dc:creator><dc:title>Harbour</dc:title>"),
    packetAround("<exif:GPSTimeStamp>14:58:24Z</exif:GPSTimeStamp>"
                 "<exif:DateTimeOriginal>2002-07-13T15:58:28</exif:DateTimeOriginal>"),
    packetAround(
        "<dc:description><rdf:Alt><rdf:li xml:lang=\"en-US\">Harbour</rdf:li></rdf:Alt></dc:description>"),
    packetAround("<xmpDM:copyright>2024 Ada</xmpDM:copyright>"),
    packetAround("<xmp:Rating>3</xmp:Rating>", "uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b"),
    packetAround("<xmp:Rating>3</xmp:Rating><xmp:Rating>4</xmp:Rating>"),
    packetAround(
        "<xmp:Rating>3</xmp:Rating><dc:subject><rdf:Bag><rdf:li>dusk</rdf:li></rdf:Bag></dc:subject>"
        "<xmp:Label>Red</xmp:Label><dc:creator><rdf:Seq><rdf:li>Ada</rdf:li></rdf:Seq></dc:creator>"),
};

// Each value by its key, its kind and its text, in their order.
QStringList valuesOf(const Exiv2::XmpData &xmp)
{
    QStringList values;
    for (const Exiv2::Xmpdatum &datum : xmp)
        values << QString::fromStdString(datum.key() + ' ' + datum.typeName() + ' ' + datum.toString());
    return values;
}

std::string packetOf(const QString &path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // Asked of an image that may change, the library makes the packet anew.
    const std::string &packet = std::as_const(*image).xmpPacket();
    return packet.empty() ? image->xmpData().xmpPacket() : packet;
}

} // namespace

TEST(XmpInItsOwnText, APhotoManagersPacketReadsTheSameButForWhatWasNamed)
{
    ASSERT_TRUE(secondreader::hasExiftool()) << "exiftool is installed by scripts/install-deps";
    const bridgetest::ConsoleCapture console;
    QTemporaryDir dir;
    const MetadataOperation operation(engine::check::refusal);
    for (const XmpContainer container :
        { XmpContainer::Jpeg, XmpContainer::Png, XmpContainer::Tiff, XmpContainer::Webp }) {
        const QString path
            = dir.filePath(QStringLiteral("photo.") + QLatin1String(costlyshapes::extensionOf(container)));
        SCOPED_TRACE(path.toStdString());
        const QByteArray photo = costlyshapes::photoWithXmp(container, photoManagersPacket);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size());
        file.close();
        const secondreader::Reading before = secondreader::read(path);
        const std::string packetBefore = packetOf(path);

        ASSERT_TRUE(operation.setMetadata(path, written, false)) << qPrintable(console.errors().join(u'\n'));

        const secondreader::Reading after = secondreader::read(path);
        QStringList keys = before.tags.keys() + after.tags.keys();
        keys.removeDuplicates();
        QStringList differing;
        for (const QString &key : keys) {
            if (!named.contains(key) && !isVolatile(key) && before.value(key) != after.value(key))
                differing << key + QStringLiteral(": ") + before.value(key).toVariant().toString()
                        + QStringLiteral(" / ") + after.value(key).toVariant().toString();
        }
        EXPECT_EQ(differing, QStringList());
        EXPECT_EQ(after.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Grace Hopper"));
        EXPECT_EQ(
            after.value(QStringLiteral("XMP:XMP-tiff:Artist")).toString(), QStringLiteral("Grace Hopper"));
        EXPECT_EQ(after.value(QStringLiteral("XMP:XMP-exif:DateTimeOriginal")).toString(),
            QStringLiteral("2021:03:04 05:06:07"));
        EXPECT_FALSE(after.has(QStringLiteral("XMP:XMP-exif:DateTimeDigitized")));
        EXPECT_EQ(after.value(QStringLiteral("XMP:XMP-aux:Lens")).toString(), QStringLiteral("50 mm f/1.8"));
        EXPECT_EQ(after.value(QStringLiteral("XMP:XMP-xmp:ModifyDate")).toString(),
            QStringLiteral("2021:03:04 05:06:07+01:00"));

        // The packet's own text: what the write did not name stands as it
        // stood, and the padding took up what the text grew by.
        const std::string packetAfter = packetOf(path);
        EXPECT_EQ(packetAfter.size(), packetBefore.size());
        for (const char *kept : { R"xmp(x:xmptk="Photo Albums 3.2 (XMP Core 5.5.0)")xmp",
                 R"(<xmpMM:DocumentID rdf:resource="xmp.did:0b6f5b7a-1c3d-4e5f-8a9b-0c1d2e3f4a5b"/>)",
                 R"(<rdf:li xml:lang="x-default"/>)", R"(<rdf:li xml:lang="x-default"></rdf:li>)",
                 R"(<rdf:li/>)", R"(xmlns:drone="http://ns.example.com/drone/1.0")",
                 "<!-- the albums and faces of the manager's own -->",
                 R"(xmp:ModifyDate="2021-03-04T05:06:07+01:00")", "<tiff:Artist>Grace Hopper</tiff:Artist>" })
            EXPECT_NE(packetAfter.find(kept), std::string::npos) << kept;
        EXPECT_EQ(packetAfter.find("DateTimeDigitized"), std::string::npos);
        // The manager's own properties, byte for byte.
        const auto ownOf = [](const std::string &packet) {
            const std::size_t from = packet.find("<album:Albums>");
            const std::size_t to = packet.find("</drone:GimbalYaw>");
            return from < to && to != std::string::npos ? packet.substr(from, to - from) : std::string();
        };
        EXPECT_EQ(ownOf(packetAfter), ownOf(packetBefore));
        EXPECT_FALSE(ownOf(packetBefore).empty());
    }
}

// The program reads a packet it takes wholly apart itself, not by the
// toolkit, one file at a time in the whole program: the values a photo's
// reading gives are the toolkit's all the same, in its order, those it
// touches up and those of a packet it refuses (none) included.
TEST(XmpInItsOwnText, APacketsValuesAreTheToolkitsAsTheToolkitWouldGiveThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    for (const QByteArray &packet : QList<QByteArray> { photoManagersPacket } + touchedUpPackets) {
        SCOPED_TRACE(packet.toStdString());
        const QByteArray photo = costlyshapes::photoWithXmp(XmpContainer::Jpeg, packet);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size());
        file.close();
        Exiv2::XmpData toolkits;
        if (Exiv2::XmpParser::decode(toolkits, packet.toStdString()) != 0)
            toolkits.clear();
        const engine::read::ShownFile shown = engine::read::openForShowing(path);
        ASSERT_TRUE(shown.image);
        EXPECT_EQ(valuesOf(shown.image->xmpData()), valuesOf(toolkits));
    }
}
