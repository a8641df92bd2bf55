// SPDX-License-Identifier: GPL-3.0-or-later
// What a write holds of a large photo, and what a batch of them holds. For
// the first photo of each kind in the folder, on a fresh copy beside it: an
// artist written in place, and every group of metadata cleaned, each in a
// process of its own through the program's own write and its check, with
// the process's peak resident size beside the file's size (one write is
// held to less than one and a half times it). Then a fresh copy of the
// whole folder written in place by the batch as the program runs it (the
// progress sheet, offscreen) on eight workers, in a process of its own, with
// its peak beside the largest file's size (held to eight writes' worth:
// twelve times it). Each is measured the given number of times (three
// unless --rounds says otherwise); the medians are printed, with the
// lowest and the highest.
//
//   calvorn_bench_peaks <folder> [--rounds n] [--workers n]
//   calvorn_bench_peaks --write-artist <file>...   the artist written into each in place, one after
//                                                 another, with the peak (--clean-all: every group cleaned)
//
// (make the folder with calvorn_make_corpus, e.g. eight JPEGs of 50 MB:
// calvorn_make_corpus /tmp/large-jpeg 8 50000 jpeg; the copies go beside it)

#include "BenchSupport.h"
#include "OneWrite.h"
#include "SheetBatch.h"

#include "batch/BatchScreens.h"
#include "batch/ProgressViewController.h"
#include "common/Globals.h"
#include "common/Localization.h"
#include "engine/Metadata.h"
#include "platform/Exiv2Setup.h"
#include "platform/GlobalQueue.h"
#include "platform/widgets/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Artist = QStringLiteral("Ada Lovelace");

// The artist as the batch hands it to the write.
const QVariantMap artistValue { { QStringLiteral("Exif.Image.Artist"), Artist } };

// The artist as the form hands it to the batch.
Metadata artistEdited()
{
    Metadata edited;
    edited.setArtist(Artist);
    edited.setArtistEdited(true);
    return edited;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1 << 20);
}

// The batch's own process: the photos of the folder written in place on the
// given workers. Reports its peak, and how many were edited out of how
// many, and how long the batch took.
int batchInPlace(const QString &folder, int workers)
{
    // Settings of the benchmark's own: the user's left alone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    int argc = 1;
    char name[] = "calvorn_bench_peaks";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    initializeExiv2();
    loadLocalizationDictionary();
    bench::silenceConsole();
    platform::ScreenRegistry screens;
    registerBatchScreens(screens);
    ProgressViewController::shared()->setWorkers(workers);
    const QStringList files = bench::photosIn(folder);
    bench::display(files);
    const bench::BatchTime time = bench::runBatch(EditingOptions::onlyModify, artistEdited(), std::nullopt);
    displayedFiles().clear();
    allFiles().clear();
    platform::GlobalQueue::waitForDone();
    std::printf("%.3f seconds\n", time.seconds);
    return bench::reportPeak(time.baseKilobytes,
        time.edited == files.size()
            ? QString()
            : QStringLiteral("%1 of %2 photos written").arg(time.edited).arg(files.size()));
}

// A fresh copy of a file or a folder at to, flushed to disk.
bool freshCopy(const QString &from, const QString &to)
{
    QFileInfo(to).isDir() ? QDir(to).removeRecursively() : QFile::remove(to);
    QProcess cp;
    cp.start(QStringLiteral("cp"), { QStringLiteral("-r"), from, to });
    const bool done = cp.waitForFinished(-1) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
    ::sync();
    return done;
}

// The peaks of rounds processes of this program, each started with the
// arguments on a fresh copy of from at to: their median, lowest and highest,
// and the first failure any of them reported.
struct Peaks
{
    std::vector<double> megabytes;
    double beforeMegabytes = 0;
    QString failure;

    double median() const { return bench::median(megabytes); }
    double lowest() const
    {
        return megabytes.empty() ? -1 : *std::min_element(megabytes.begin(), megabytes.end());
    }
    double highest() const
    {
        return megabytes.empty() ? -1 : *std::max_element(megabytes.begin(), megabytes.end());
    }
};

Peaks peaksOf(const QStringList &arguments, const QString &from, const QString &to, int rounds)
{
    Peaks peaks;
    for (int round = 0; round < rounds; ++round) {
        if (!freshCopy(from, to)) {
            peaks.failure = QStringLiteral("could not copy ") + from;
            break;
        }
        const bench::ProcessPeak peak
            = bench::peakOfProcess(QCoreApplication::applicationFilePath(), arguments + QStringList { to });
        if (peak.megabytes < 0 && peaks.failure.isEmpty())
            peaks.failure = QStringLiteral("the process did not report");
        else if (peak.result != QLatin1String("done") && peaks.failure.isEmpty())
            peaks.failure = peak.result;
        if (peak.megabytes >= 0) {
            peaks.megabytes.push_back(peak.megabytes);
            peaks.beforeMegabytes = peak.beforeMegabytes;
        }
    }
    QFileInfo(to).isDir() ? QDir(to).removeRecursively() : QFile::remove(to);
    return peaks;
}

void printPeaks(const char *what, const Peaks &peaks, double sizeMegabytes, double under)
{
    std::printf(
        "  %-6s peak %7.1f MB (%.1f to %.1f; %.1f MB before), %5.2f times the file (under %.1f)%s%s\n", what,
        peaks.median(), peaks.lowest(), peaks.highest(), peaks.beforeMegabytes,
        peaks.median() / sizeMegabytes, under, peaks.failure.isEmpty() ? "" : "; ",
        qPrintable(peaks.failure));
}

} // namespace

int main(int argc, char **argv)
{
    bench::prepareProcess();
    const QLatin1String mode(argc >= 3 ? argv[1] : "");
    if (mode == QLatin1String("--write-artist") || mode == QLatin1String("--clean-all")) {
        QCoreApplication app(argc, argv);
        initializeExiv2();
        return bench::writeEachInPlace(
            app.arguments().mid(2), artistValue, mode == QLatin1String("--clean-all"));
    }
    if (mode == QLatin1String("--batch-in-place") && argc >= 4)
        return batchInPlace(QString::fromLocal8Bit(argv[3]), std::max(1, std::atoi(argv[2])));

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <folder of large photographs> [--rounds n] [--workers n]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const QStringList files = bench::photosIn(folder);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photographs in %s\n", qPrintable(folder));
        return 1;
    }
    const qsizetype roundsAt = args.indexOf(QStringLiteral("--rounds"));
    const int rounds
        = roundsAt > 0 && roundsAt + 1 < args.size() ? std::max(1, args.at(roundsAt + 1).toInt()) : 3;
    const qsizetype workersAt = args.indexOf(QStringLiteral("--workers"));
    const int workers
        = workersAt > 0 && workersAt + 1 < args.size() ? std::max(1, args.at(workersAt + 1).toInt()) : 8;
    const QString work = folder + QStringLiteral(".peak-bench");
    QDir(work).removeRecursively();
    QDir().mkpath(work);

    std::printf("%lld photographs in %s, %.0f MB, %d rounds\n", qlonglong(files.size()), qPrintable(folder),
        bench::totalMegabytes(files), rounds);
    QStringList seen;
    for (const QString &file : files) {
        const QFileInfo info(file);
        const QString suffix = info.suffix().toLower();
        if (seen.contains(suffix))
            continue;
        seen << suffix;
        const double size = megabytes(info.size());
        std::printf("%s, %.1f MB\n", qPrintable(info.fileName()), size);
        const QString copy = work + QStringLiteral("/") + info.fileName();
        printPeaks("write", peaksOf({ QStringLiteral("--write-artist") }, file, copy, rounds), size, 1.5);
        printPeaks("clean", peaksOf({ QStringLiteral("--clean-all") }, file, copy, rounds), size, 1.5);
    }

    qint64 largest = 0;
    for (const QString &file : files)
        largest = std::max(largest, QFileInfo(file).size());
    const Peaks batch = peaksOf({ QStringLiteral("--batch-in-place"), QString::number(workers) }, folder,
        work + QStringLiteral("/batch"), rounds);
    std::printf("a batch of %lld in place on %d workers, the largest %.1f MB:\n", qlonglong(files.size()),
        workers, megabytes(largest));
    printPeaks("batch", batch, megabytes(largest), 1.5 * std::min<qsizetype>(workers, files.size()));
    QDir(work).removeRecursively();
    std::printf("load average at the end %s\n", qPrintable(QString::fromLatin1([] {
        QFile load(QStringLiteral("/proc/loadavg"));
        return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
    }())));
    return 0;
}
