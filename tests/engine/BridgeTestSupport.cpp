// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeTestSupport.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace bridgetest {

ConsoleCapture::ConsoleCapture()
{
    // Each line is stored with its stream under the mutex, so the sink and lines() may run on
    // different threads; setSink hands back the sink it replaces, kept for the destructor.
    m_previous = platform::Console::setSink([this](platform::Console::Stream stream, const QString &line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(stream, line);
    });
}

ConsoleCapture::~ConsoleCapture()
{
    // Puts the earlier sink back, so captures must end in reverse order of their start.
    platform::Console::setSink(std::move(m_previous));
}

QStringList ConsoleCapture::lines(platform::Console::Stream stream) const
{
    std::lock_guard lock(m_mutex);
    QStringList result;
    // Lines of the one stream, in the order they arrived.
    for (const auto &[kind, line] : m_lines) {
        if (kind == stream)
            result << line;
    }
    return result;
}

QStringList ConsoleCapture::failures() const
{
    QStringList result;
    for (const QString &line : errors()) {
        // Only error lines beginning "*** error" count as failures.
        if (line.startsWith(QStringLiteral("*** error")))
            result << line;
    }
    return result;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray trailerAsRead(const QByteArray &file)
{
    // Keeps what follows the last 0xFFD9 and rewrites the offsets in a trailer there relative to
    // its header, so trailers at different places in their files compare equal.
    QByteArray tail = file.mid(file.lastIndexOf("\xff\xd9") + 2);
    const qsizetype footer = tail.size() - 12;
    const bool big = tail.mid(footer).startsWith("AXS!");
    // The footer is the last 12 bytes; "AXS!" there means big-endian numbers, otherwise it must
    // read "AXS*", and the header is the last matching mark before it.
    const qsizetype start = tail.lastIndexOf(big ? "AXS!" : "AXS*", footer - 1);
    // Without such a footer or a header before it, the tail comes back unchanged.
    if (footer < 0 || (!big && !tail.mid(footer).startsWith("AXS*")) || start < 0)
        return tail;
    const auto number = [&](qsizetype at, quint32 value = 0) {
        for (int i = 0; i < 4; ++i)
            value = value << 8 | quint8(tail[at + (big ? i : 3 - i)]);
        return value;
    };
    // The header's offset in the whole file: with the header at 1000, a stored 1040 becomes 40.
    const quint32 inFile = quint32(file.size() - tail.size() + start);
    const auto rebase = [&](qsizetype at) {
        const quint32 value = number(at) - inFile;
        for (int i = 0; i < 4; ++i)
            tail[at + (big ? 3 - i : i)] = char(value >> (8 * i));
    };
    // The entry count, two bytes at header + 6, read in the trailer's byte order.
    const int count = quint8(tail[start + (big ? 7 : 6)]) | quint8(tail[start + (big ? 6 : 7)]) << 8;
    // Entries are 12 bytes each from header + 12, their offset in the last four; the bound stops
    // before an entry would run into the footer.
    for (int i = 0; i < count && start + 24 + 12 * i <= footer; ++i)
        rebase(start + 12 + 12 * i + 8);
    // The footer's own offset, at footer + 4, is rebased too.
    rebase(footer + 4);
    return tail;
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries count, so nothing left in a folder is missed; sorting by name lets
    // lists compare directly.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool hasPeer()
{
    return !QStandardPaths::findExecutable(QStringLiteral("exiv2")).isEmpty();
}

std::optional<QString> runPeer(const QStringList &arguments, const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("exiv2"), arguments + QStringList { file });
    // No output after 60 s without finishing or after a crash; stderr is never read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (process.exitCode() != 0 && process.exitCode() != 253) // 253: some keys absent
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

PeerReport::PeerReport(const QString &file)
{
    // Splits a row at runs of spaces into key, type and value, the value keeping its inner spaces.
    static const QRegularExpression line(QStringLiteral(R"(^(\S+) +(\S+) +(.*)$)"));
    const std::optional<QString> output = runPeer({ QStringLiteral("-q"), QStringLiteral("-PEIXkyv") }, file);
    // A failed run leaves no rows, so every lookup finds nothing.
    if (!output)
        return;
    // A line that misses the pattern, such as a key and type with nothing after, still counts when
    // its first word has two dots, giving the rest as type and an empty value.
    for (const QString &text : output->split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            m_rows.emplace_back(match.captured(1), PeerValue { match.captured(2), match.captured(3) });
        else if (const QString key = text.section(QLatin1Char(' '), 0, 0); key.count(QLatin1Char('.')) >= 2)
            m_rows.emplace_back(key, PeerValue { text.mid(key.size()).trimmed(), QString() });
    }
}

std::vector<PeerValue> PeerReport::values(const QString &key) const
{
    std::vector<PeerValue> found;
    // Every row for the key, in output order, duplicates kept.
    for (const auto &[name, value] : m_rows) {
        if (name == key)
            found.push_back(value);
    }
    return found;
}

QString PeerReport::typeAndValue(const QString &key) const
{
    const std::vector<PeerValue> found = values(key);
    // Anything but exactly one row reports its count instead, such as "0 occurrences".
    if (found.size() != 1)
        return QStringLiteral("%1 occurrences").arg(found.size());
    return found[0].type + QLatin1Char(' ') + found[0].value;
}

std::vector<PeerValue> peerValues(const QString &file, const QString &key)
{
    // Runs the peer afresh on each call.
    return PeerReport(file).values(key);
}

bool peerModify(const QString &file, const QStringList &commands)
{
    QStringList arguments { QStringLiteral("-q") };
    for (const QString &command : commands)
        arguments << QStringLiteral("-M") << command;
    // True when the peer finished in time with exit code 0 or 253.
    return runPeer(arguments, file).has_value();
}

QImage pixels(const QString &path)
{
    // The raw samples hold stubs for pictures, which the TIFF decoder only
    // complains about.
    static const QStringList raw { QStringLiteral("cr2"), QStringLiteral("nef"), QStringLiteral("dng") };
    if (raw.contains(QFileInfo(path).suffix().toLower()))
        return QImage();
    QImage image(path);
    // Converted to ARGB32 so images compare whatever format they decoded to; a null image stays
    // null.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QString differences(const QVariantMap &actual, const QVariantMap &expected)
{
    // The union of both maps' keys, sorted, for a stable report.
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    keys.sort();
    QString report;
    for (const QString &key : keys) {
        const QVariant a = actual.value(key), e = expected.value(key);
        // One line per differing key, each value cut to 80 characters and an absent one shown as
        // "(none)"; an empty report means the maps match.
        if (a != e)
            report += QStringLiteral("%1: %2 instead of %3\n")
                          .arg(key, a.isValid() ? a.toString().left(80) : QStringLiteral("(none)"),
                              e.isValid() ? e.toString().left(80) : QStringLiteral("(none)"));
    }
    return report;
}

QStringList writableImages()
{
    return {
        QStringLiteral("Reagan.jpg"),
        QStringLiteral("exiv2-empty.jpg"),
        QStringLiteral("Reagan.tiff"),
        QStringLiteral("ReaganSmallPng.png"),
        QStringLiteral("1343_empty.png"),
        QStringLiteral("exiv2-bug1199.webp"),
        QStringLiteral("exiv2-photoshop.psd"),
        QStringLiteral("Reagan.jp2"),
        QStringLiteral("imagemagick.pgf"),
        QStringLiteral("Stonehenge.exv"),
        QStringLiteral("CanonRaw.cr2"),
        QStringLiteral("Nikon.nef"),
        QStringLiteral("Olympus_u10D.exv"),
    };
}

QList<std::pair<QString, QString>> leftAsTheyWere()
{
    return { { QStringLiteral("IMG_1361.dng"), QStringLiteral("the file is cut short") } };
}

} // namespace bridgetest
