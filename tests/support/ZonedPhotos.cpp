// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ZonedPhotos.h"

#include "platform/DateFormat.h"
#include "support/SecondReader.h"
#include "support/TestEnvironment.h"

#include <QJsonValue>

#include <ctime>

namespace zonedphotos {

namespace {

// Copies the sample into dir under name, then runs exiftool with the date arguments on the copy.
// It returns an empty string when the copy or exiftool fails. -overwrite_original keeps exiftool
// from leaving a backup copy in dir.
QString made(const QTemporaryDir &dir, const QString &name, const QStringList &dates,
    const QString &sample = QStringLiteral("images/FurnaceCreekInn.jpg"))
{
    const QString path = testsupport::copyTestFile(sample, dir, name);
    if (path.isEmpty()
        || !secondreader::make(dates + QStringList { QStringLiteral("-overwrite_original"), path }))
        return QString();
    return path;
}

// Each date has its own offset: original -04:00, digitized -07:00, modify +05:30. XMP-exif
// DateTimeDigitized and XMP-xmp ModifyDate carry none. Empty values delete the IPTC digital
// creation date and time.
const QStringList zoned {
    QStringLiteral("-EXIF:DateTimeOriginal=2008:03:15 09:52:01"),
    QStringLiteral("-EXIF:OffsetTimeOriginal=-04:00"),
    QStringLiteral("-XMP-exif:DateTimeOriginal=2008:03:15 09:52:01-04:00"),
    QStringLiteral("-EXIF:CreateDate=2008:07:07 23:20:59"),
    QStringLiteral("-EXIF:OffsetTimeDigitized=-07:00"),
    QStringLiteral("-XMP-exif:DateTimeDigitized=2008:07:07 23:20:59"),
    QStringLiteral("-EXIF:ModifyDate=2008:12:31 23:30:00"),
    QStringLiteral("-EXIF:OffsetTime=+05:30"),
    QStringLiteral("-XMP-tiff:DateTime=2008:12:31 23:30:00+05:30"),
    QStringLiteral("-XMP-xmp:CreateDate=2008:07:07 23:20:59-07:00"),
    QStringLiteral("-XMP-xmp:ModifyDate=2008:07:09 08:00:00"),
    QStringLiteral("-XMP-photoshop:DateCreated=2008:03:15 09:52:01-04:00"),
    QStringLiteral("-IPTC:DateCreated=2008:07:07"),
    QStringLiteral("-IPTC:TimeCreated=23:20:59-07:00"),
    QStringLiteral("-IPTC:DigitalCreationDate="),
    QStringLiteral("-IPTC:DigitalCreationTime="),
};

// Every value names one instant: 15:30:52 at -04:00 is 19:30:52Z, and 04:30:52+09:00 on the next
// day. The original date has no offset tag.
const QStringList keptInUtc {
    QStringLiteral("-EXIF:DateTimeOriginal=2013:01:30 15:30:52"),
    QStringLiteral("-XMP-exif:DateTimeOriginal=2013:01:30 19:30:52Z"),
    QStringLiteral("-EXIF:CreateDate=2013:01:30 15:30:52"),
    QStringLiteral("-EXIF:OffsetTimeDigitized=-04:00"),
    QStringLiteral("-XMP-exif:DateTimeDigitized=2013:01:31 04:30:52+09:00"),
    QStringLiteral("-EXIF:ModifyDate=2013:01:30 15:30:52"),
    QStringLiteral("-XMP-tiff:DateTime=2013:01:30 19:30:52Z"),
    QStringLiteral("-XMP-xmp:CreateDate=2013:01:31 04:30:52+09:00"),
    QStringLiteral("-XMP-xmp:ModifyDate=2013:01:30 19:30:52Z"),
    QStringLiteral("-XMP-photoshop:DateCreated=2013:01:30 19:30:52Z"),
    QStringLiteral("-IPTC:DateCreated=2013:01:30"),
    QStringLiteral("-IPTC:TimeCreated=19:30:52+00:00"),
    QStringLiteral("-IPTC:DigitalCreationDate="),
    QStringLiteral("-IPTC:DigitalCreationTime="),
};

// Compares by family-0 group. The File, Composite and ExifTool groups and the XMP toolkit name
// change with any write, whatever the write was meant to change.
bool isVolatile(const QString &key)
{
    const QString group = secondreader::family0(key);
    return group == QLatin1String("File") || group == QLatin1String("Composite")
        || group == QLatin1String("ExifTool") || key == QLatin1String("XMP:XMP-x:XMPToolkit");
}

} // namespace

// Walks the union of both readings' keys. A key in changes takes its value from there, any other
// from before. A null change becomes Undefined, so a tag to be removed is compared against
// undefined rather than null. For example, {"EXIF:Artist": null} with Artist gone from after adds
// no line.
QStringList differences(
    const secondreader::Reading &before, const secondreader::Reading &after, const QJsonObject &changes)
{
    QStringList keys = before.tags.keys() + after.tags.keys();
    keys.removeDuplicates();
    QStringList found;
    for (const QString &key : keys) {
        QJsonValue expected = changes.contains(key) ? changes.value(key) : before.value(key);
        if (expected.isNull())
            expected = QJsonValue::Undefined;
        if (!isVolatile(key) && after.value(key) != expected)
            found << QStringLiteral("%1: %2, not %3")
                         .arg(key, after.value(key).toVariant().toString(), expected.toVariant().toString());
    }
    return found;
}

QString makeZoned(const QTemporaryDir &dir, const QString &name)
{
    return made(dir, name, zoned);
}

QString makeDated(
    const QTemporaryDir &dir, const QString &name, const QStringList &dates, const QString &sample)
{
    return made(dir, name, dates, sample);
}

QString makeKeptInUtc(const QTemporaryDir &dir, const QString &name)
{
    return made(dir, name, keptInUtc);
}

// The added arguments follow the zoned ones and give XMP and IPTC values an offset of +25:00.
QString makeBadlyZoned(const QTemporaryDir &dir, const QString &name)
{
    // "#=" writes the text as it is, where exiftool would mend it.
    return made(dir, name,
        zoned
            + QStringList { QStringLiteral("-XMP-xmp:ModifyDate=2008:07:09 08:00:00+25:00"),
                QStringLiteral("-XMP-photoshop:DateCreated=2008:03:15 09:52:01+25:00"),
                QStringLiteral("-IPTC:TimeCreated=23:20:59+25:00"),
                QStringLiteral("-EXIF:OffsetTimeDigitized#=+1:00") });
}

// Records whether TZ was set, and its value, before replacing it. tzset makes the C library's
// local time read the new TZ. The empty zone leaves the program to follow it.
MachineZone::MachineZone(const char *ianaId)
    : m_wasSet(qEnvironmentVariableIsSet("TZ"))
    , m_was(qgetenv("TZ"))
{
    qputenv("TZ", ianaId);
    tzset();
    // No zone pinned: the program takes the machine's, from TZ.
    platform::DateFormat::setTimeZone(QString());
}

// Restores TZ exactly: a variable that was absent is unset rather than set empty, since an empty
// TZ is read differently from no TZ.
MachineZone::~MachineZone()
{
    if (m_wasSet)
        qputenv("TZ", m_was);
    else
        qunsetenv("TZ");
    // Makes the restored TZ take effect before the program drops its zone again.
    tzset();
    platform::DateFormat::setTimeZone(QString());
}

} // namespace zonedphotos
