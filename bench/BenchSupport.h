// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the benchmarks share: timing the peer programs and printing ratios.
namespace bench {

// Before the application object: no display needed, and freed memory kept
// for reuse as the application keeps it.
void prepareProcess();

// Wall time in seconds of program over all files, output discarded;
// negative when the program is missing or fails.
double timeProgram(const QString &program, const QStringList &options, const QStringList &files);

// Wall time in seconds of processes copies of program started side by
// side, each over its own run of the files (a quarter each for four);
// negative when the program is missing or one of them fails.
double timeProgramSideBySide(
    const QString &program, const QStringList &options, const QStringList &files, int processes);

// One line: the peer's time and how Calvorn's compares.
void printRatio(const char *peer, double peerSeconds, double calvornSeconds);

// Keeps the reader's diagnostics from drowning the figures: console lines
// for standard error are dropped.
void silenceConsole();

double totalMegabytes(const QStringList &files);

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
qint64 statusKilobytes(const char *field);

// The middle of the values that are not negative (a negative one is a run
// that failed); negative when none is left.
double median(std::vector<double> values);

// The photographs in a folder, by name: every kind the program writes.
QStringList photosIn(const QString &folder);

// For the process that started this one, one line: this process's peak
// resident size, its size before the work (both in kilobytes) and "done"
// or why the work failed. Gives the exit code that goes with it.
int reportPeak(qint64 baseKilobytes, const QString &failure);

// What a process of its own that ended with reportPeak said.
struct ProcessPeak
{
    // Negative where the process did not report.
    double megabytes = -1;
    double beforeMegabytes = 0;
    QString result;
};
ProcessPeak peakOfProcess(const QString &program, const QStringList &arguments);

// A TIFF of width by height RGB pixels in uncompressed strips, rows by
// rows(y) (each of width * 3 bytes), holding no metadata but its own
// structure and the artist and description given; in the byte order of
// Motorola's processors where bigEndian says so. False where it cannot be
// written.
struct PlainTiff
{
    quint32 width = 0;
    quint32 height = 0;
    QByteArray artist;
    QByteArray description;
    bool bigEndian = false;
};
bool writePlainTiff(const QString &path, const PlainTiff &tiff,
    const std::function<QByteArray(quint32 firstRow, quint32 rows)> &rows);

} // namespace bench
