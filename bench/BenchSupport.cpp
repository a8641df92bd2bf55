// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "platform/Console.h"
#include "platform/Memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

// Called by main before any application object exists, since the platform plugin is read from the
// environment when one is made; a platform the caller has already chosen is kept, so a display can
// still be used on purpose.
void prepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Memory::keepFreedMemoryForReuse();
}

// Returns -1 when the program is not on the path or does not exit normally; a nonzero exit code
// still counts as a time. The clock starts before the launch, so starting the process is part of
// the figure.
double timeProgram(const QString &program, const QStringList &options, const QStringList &files)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -1;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, options + files);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Splits the files into runs of ceil(n / processes) in their given order, so fewer processes may
// start than asked: 20 files over 8 gives shares of 3 and only 7 processes (six of 3, one of 2).
// With no files, none start and the time is near zero.
double timeProgramSideBySide(
    const QString &program, const QStringList &options, const QStringList &files, int processes)
{
    if (QStandardPaths::findExecutable(program).isEmpty() || processes < 1)
        return -1;
    std::vector<std::unique_ptr<QProcess>> running;
    QElapsedTimer timer;
    timer.start();
    const qsizetype share = (files.size() + processes - 1) / processes;
    for (qsizetype first = 0; first < files.size(); first += share) {
        auto &process = running.emplace_back(std::make_unique<QProcess>());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, options + files.mid(first, share));
    }
    bool ok = true;
    for (auto &process : running)
        ok = process->waitForFinished(-1) && process->exitStatus() == QProcess::NormalExit && ok;
    return ok ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

void printRatio(const char *peer, double peerSeconds, double calvornSeconds)
{
    if (peerSeconds < 0) {
        std::printf("  %-22s not installed (bench/setup installs it)\n", peer);
        return;
    }
    std::printf("  %-22s %8.3f s   Calvorn %.2fx %s\n", peer, peerSeconds,
        calvornSeconds < peerSeconds ? peerSeconds / calvornSeconds : calvornSeconds / peerSeconds,
        calvornSeconds < peerSeconds ? "faster" : "slower");
}

// Only the console's Out stream reaches stdout; every other stream is dropped.
void silenceConsole()
{
    platform::Console::setSink([](platform::Console::Stream stream, const QString &line) {
        if (stream == platform::Console::Stream::Out)
            std::printf("%s\n", qPrintable(line));
    });
}

// Decimal megabytes (1e6 bytes), unlike the peaks, which divide kilobytes by 1024.
double totalMegabytes(const QStringList &files)
{
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    return double(bytes) / 1e6;
}

// An uncompressed 8-bit RGB TIFF in strips of 64 rows. The rows callback must return exactly rows
// × width × 3 bytes for each strip, or the write stops with false.
bool writePlainTiff(const QString &path, const PlainTiff &tiff,
    const std::function<QByteArray(quint32 firstRow, quint32 rows)> &rows)
{
    constexpr quint32 rowsPerStrip = 64;
    // The last strip holds what is left: a height of 100 gives two strips, of 64 and 36 rows.
    const quint32 strips = (tiff.height + rowsPerStrip - 1) / rowsPerStrip;
    const auto stripRows = [&](quint32 i) { return std::min(rowsPerStrip, tiff.height - i * rowsPerStrip); };
    QByteArray head;
    const auto number = [&](QByteArray &into, quint64 value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = tiff.bigEndian ? 8 * (width - 1 - i) : 8 * i;
            into.append(char((value >> shift) & 0xff));
        }
    };
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray value;
    };
    QByteArray bits;
    for (int i = 0; i < 3; ++i)
        number(bits, 8, 2);
    QByteArray offsets;
    QByteArray counts;
    QByteArray resolution;
    number(resolution, 300, 4);
    number(resolution, 1, 4);
    const auto shortValue = [&](quint16 n) {
        QByteArray v;
        number(v, n, 2);
        return v;
    };
    const auto longValue = [&](quint32 n) {
        QByteArray v;
        number(v, n, 4);
        return v;
    };
    for (quint32 i = 0; i < strips; ++i)
        number(counts, quint64(stripRows(i)) * tiff.width * 3, 4);
    // Zeros hold the place of the strip offsets so the layout of the values can be worked out
    // first; the real offsets are patched in once the start of the strips is known.
    offsets.fill('\0', qsizetype(strips) * 4);
    QList<Entry> entries { { 0x0100, 4, 1, longValue(tiff.width) }, { 0x0101, 4, 1, longValue(tiff.height) },
        { 0x0102, 3, 3, bits }, { 0x0103, 3, 1, shortValue(1) }, { 0x0106, 3, 1, shortValue(2) },
        { 0x010e, 2, quint32(tiff.description.size() + 1), tiff.description + '\0' },
        { 0x0111, 4, strips, offsets }, { 0x0115, 3, 1, shortValue(3) },
        { 0x0116, 4, 1, longValue(rowsPerStrip) }, { 0x0117, 4, strips, counts },
        { 0x011a, 5, 1, resolution }, { 0x011b, 5, 1, resolution }, { 0x0128, 3, 1, shortValue(2) },
        { 0x013b, 2, quint32(tiff.artist.size() + 1), tiff.artist + '\0' } };
    // The header, the directory, the values that do not fit their entries,
    // then the strips.
    const quint32 directoryAt = 8;
    // The directory is a 2-byte count, 12 bytes for each entry and a 4-byte link to the next: with
    // 14 entries, the values start at 8 + 2 + 168 + 4 = 182.
    const quint32 valuesAt = directoryAt + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray values;
    QList<quint32> valueAt;
    for (const Entry &e : entries) {
        valueAt << valuesAt + quint32(values.size());
        // Values of up to 4 bytes sit in their entry; longer ones go here, each padded to an even
        // offset.
        if (e.value.size() > 4) {
            values += e.value;
            if (values.size() % 2)
                values += '\0';
        }
    }
    quint64 stripAt = valuesAt + quint64(values.size());
    // Rounds up to a multiple of 16, for example 190 to 192.
    stripAt += (16 - stripAt % 16) % 16;
    QByteArray offsetBytes;
    for (quint32 i = 0; i < strips; ++i) {
        number(offsetBytes, stripAt, 4);
        stripAt += quint64(stripRows(i)) * tiff.width * 3;
    }
    // Strip offsets are 32-bit, so a file reaching past 4 GiB is refused.
    if (stripAt > 0xffffffffull)
        return false;
    // Entry 6 of the list is StripOffsets, so the order of the entries above must not change.
    const qsizetype offsetsInValues = qsizetype(valueAt[6] - valuesAt);
    values.replace(offsetsInValues, offsetBytes.size(), offsetBytes);

    // Byte order mark and the number 42, in the chosen order.
    head.append(tiff.bigEndian ? "MM\0*" : "II*\0", 4);
    number(head, directoryAt, 4);
    number(head, quint64(entries.size()), 2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        number(head, e.tag, 2);
        number(head, e.type, 2);
        number(head, e.count, 4);
        if (e.value.size() > 4)
            number(head, valueAt[i], 4);
        else
            head += e.value.leftJustified(4, '\0');
    }
    // A next-directory link of zero: the file has a single directory.
    number(head, 0, 4);
    head += values;
    // The padding makes the header end at the same 16-byte boundary stripAt was rounded to, so the
    // strips land where the offsets point.
    head += QByteArray(qsizetype(((16 - quint64(head.size()) % 16) % 16)), '\0');

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    for (quint32 i = 0; i < strips; ++i) {
        const QByteArray strip = rows(i * rowsPerStrip, stripRows(i));
        if (quint64(strip.size()) != quint64(stripRows(i)) * tiff.width * 3
            || file.write(strip) != strip.size())
            return false;
    }
    return true;
}

// Reads one field such as VmHWM from /proc/self/status, in kilobytes; 0 when the file cannot be
// read or the field is absent.
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Failed runs (negative times) are dropped first; -1 if none are left. For an even count it takes
// the upper middle: {1, 2, 3, 4} gives 3.
double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Files directly in the folder only, sorted by name, as absolute paths.
QStringList photosIn(const QString &folder)
{
    static const QStringList photographs { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.dng"), QStringLiteral("*.nef"),
        QStringLiteral("*.cr2"), QStringLiteral("*.pef"), QStringLiteral("*.arw"), QStringLiteral("*.orf"),
        QStringLiteral("*.png"), QStringLiteral("*.webp"), QStringLiteral("*.jp2"), QStringLiteral("*.psd") };
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(photographs, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
}

// Prints the line peakOfProcess parses: peak kilobytes, kilobytes before, then "done" or the
// failure. The flush makes sure the line reaches the pipe before the process exits.
int reportPeak(qint64 baseKilobytes, const QString &failure)
{
    std::printf("%lld %lld %s\n", statusKilobytes("VmHWM"), baseKilobytes,
        failure.isEmpty() ? "done" : qPrintable(failure));
    std::fflush(stdout);
    return failure.isEmpty() ? 0 : 1;
}

ProcessPeak peakOfProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
    // The last line: whatever the work printed before it is not the report.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> figures = lines.last().split(' ');
    ProcessPeak peak;
    bool number = false;
    const double kilobytes = figures.first().toDouble(&number);
    if (figures.size() < 3 || !number)
        return peak;
    peak.megabytes = kilobytes / 1024;
    peak.beforeMegabytes = figures[1].toDouble() / 1024;
    // The text after the two figures and their two spaces.
    peak.result = QString::fromUtf8(lines.last().mid(figures[0].size() + figures[1].size() + 2));
    return peak;
}

} // namespace bench
