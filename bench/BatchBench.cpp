// SPDX-License-Identifier: GPL-3.0-or-later
// Times the batch as the program runs it (the progress sheet, offscreen)
// over a folder of photographs, beside cp -r, the exiv2 program and
// exiftool doing the same work, in one run, all with a warm cache:
//
//   copies    five tags written into renamed copies in a new folder
//             (cp -r; cp -r and then exiv2 -M; exiftool -o)
//   in place  the same five tags written into the files themselves
//             (exiv2 -M; exiftool -overwrite_original)
//   strip     all metadata removed in place (exiv2 rm; exiftool -all=)
//
// Calvorn makes every file it writes durable before it takes its place, and
// cp -r and the exiv2 program do not: the floor of its work is a durable
// copy, timed in the same run as cp -r and then sync, and as eight cp at
// once, each over its share of the files, and then sync. Beside them, eight
// writers that make each file durable by itself before it takes its place,
// as Calvorn must, and do nothing else. A write in place is held to the same
// work over the files it replaces: eight writers that each replace a file of
// a fresh copy of the folder by a durable copy of itself (copied to a hidden
// name in its folder, flushed, renamed over it, the folder flushed), and,
// beside the batch on one worker, one such writer.
//
// Each in-place run works on a fresh copy of the folder, made before the
// clock starts; written data is flushed to disk between runs. The peak
// memory is the process's peak resident size during each batch. The folder
// may hold JPEGs, TIFFs and raw files. After the batches: a TIFF of the
// given size (256 MB unless --large says otherwise; 0 for none) written in
// place by a process of its own, with its peak; and a file of each kind
// written twelve times with values that grow, with how much it grew.
//
//   calvorn_bench_batch <folder> [--rounds n] [--settle seconds] [--calvorn-only] [--large megabytes]
//                       [--workers n]   (the batch's workers; the program's own number unless given)
//   calvorn_bench_batch --write-one <file>...  the five tags written into each in place, one after
//                                              another, with the peak (--strip-one: all metadata removed)
//
// (make the folder with calvorn_make_corpus; the work folders go beside it)

#include "BenchSupport.h"
#include "OneWrite.h"
#include "SheetBatch.h"

#include "batch/BatchFlags.h"
#include "batch/BatchRun.h"
#include "batch/BatchScreens.h"
#include "batch/ProgressViewController.h"
#include "common/Globals.h"
#include "common/Localization.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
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
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString Artist = QStringLiteral("Ada Lovelace");
const QString Copyright = QStringLiteral("2024 Ada Lovelace");
const QString Description = QStringLiteral("Harbour at dusk");
const QDateTime Original(QDate(2024, 5, 6), QTime(7, 8, 9));
const QString Keyword = QStringLiteral("benchmark");

// The five edited values, as the form hands them to the batch.
Metadata fiveTags()
{
    Metadata edited;
    edited.setArtist(Artist);
    edited.setArtistEdited(true);
    edited.setCopyright(Copyright);
    edited.setCopyrightEdited(true);
    edited.setImageDescription(Description);
    edited.setImageDescriptionEdited(true);
    edited.setKeywords(Keyword);
    edited.setKeywordsEdited(true);
    auto rule = std::make_shared<DateTime>();
    rule->isSelectDate = true;
    rule->selectDate = Original;
    edited.setDateTimeOriginalDate(rule);
    edited.setOriginalDateEdited(true);
    return edited;
}

QStringList exiv2FiveTags()
{
    return { QStringLiteral("-M") + QStringLiteral("set Exif.Image.Artist ") + Artist,
        QStringLiteral("-M") + QStringLiteral("set Exif.Image.Copyright ") + Copyright,
        QStringLiteral("-M") + QStringLiteral("set Exif.Image.ImageDescription ") + Description,
        QStringLiteral("-M") + QStringLiteral("set Exif.Photo.DateTimeOriginal ")
            + Original.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")),
        QStringLiteral("-M") + QStringLiteral("set Iptc.Application2.Keywords ") + Keyword,
        QStringLiteral("mo") };
}

QStringList exiftoolFiveTags()
{
    return { QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-Artist=") + Artist,
        QStringLiteral("-Copyright=") + Copyright, QStringLiteral("-ImageDescription=") + Description,
        QStringLiteral("-DateTimeOriginal=") + Original.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")),
        QStringLiteral("-IPTC:Keywords=") + Keyword };
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
}

// The five tags as the batch hands them to the bridge.
const QVariantMap fiveValues {
    { QStringLiteral("Exif.Image.Artist"), Artist },
    { QStringLiteral("Exif.Image.Copyright"), Copyright },
    { QStringLiteral("Exif.Image.ImageDescription"), Description },
    { QStringLiteral("Exif.Photo.DateTimeOriginal"),
        Original.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) },
    { QStringLiteral("Iptc.Application2.Keywords"), Keyword },
};

// A TIFF of megabytes of grey strips, and one process's in-place write of
// it: its peak beside the file's size.
void largeTiffWritten(const QString &folder, int megabytes)
{
    const QString path = folder + QStringLiteral("/large.tif");
    const quint32 width = 4096;
    const quint32 height = quint32((qint64(megabytes) << 20) / (width * 3));
    const bench::PlainTiff tiff { width, height, "Someone", "A large picture", false };
    if (!bench::writePlainTiff(path, tiff, [&](quint32 first, quint32 rows) {
            return QByteArray(qsizetype(rows) * width * 3, char(first % 251));
        })) {
        std::printf("a TIFF of %d MB could not be made in %s\n", megabytes, qPrintable(folder));
        return;
    }
    const double size = double(QFileInfo(path).size()) / (1 << 20);
    ::sync();
    const bench::ProcessPeak peak = bench::peakOfProcess(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--write-one"), path });
    QFile::remove(path);
    if (peak.megabytes < 0) {
        std::printf("a TIFF of %.0f MB: the write did not report\n", size);
        return;
    }
    std::printf("a TIFF of %.0f MB written in place: peak %.1f MB (%.1f MB before the write), %.2f times its "
                "size (under 1.5); %s\n",
        size, peak.megabytes, peak.beforeMegabytes, peak.megabytes / size, qPrintable(peak.result));
}

// A copy of each kind of file in the folder written twelve times, each time
// with an artist and a description longer than the last: how much the file
// grew after the first write, beside how much the values grew.
void twelveGrowingEdits(const QStringList &files, const QString &folder)
{
    const MetadataOperation bridge(engine::check::refusal);
    QStringList seen;
    for (const QString &file : files) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (seen.contains(suffix))
            continue;
        seen << suffix;
        const QString path = folder + QStringLiteral("/growing.") + suffix;
        QFile::remove(path);
        if (!QFile::copy(file, path))
            continue;
        const qint64 original = QFileInfo(path).size();
        qint64 first = 0;
        QString artist;
        QString description;
        bool done = true;
        for (int i = 1; i <= 12 && done; ++i) {
            artist += QStringLiteral("Artist %1, ").arg(i);
            description += QStringLiteral("The harbour at dusk, %1. ").arg(i);
            done = bridge.setMetadata(path,
                { { QStringLiteral("Exif.Image.Artist"), artist },
                    { QStringLiteral("Exif.Image.ImageDescription"), description } },
                false);
            if (i == 1)
                first = QFileInfo(path).size();
        }
        const qint64 grown = QFileInfo(path).size() - first;
        const qint64 values = artist.size() + description.size() + 2;
        std::printf("twelve growing edits of a .%s of %lld bytes: %lld bytes after the first, grown %lld for "
                    "values of %lld (at most); %s\n",
            qPrintable(suffix), original, first, grown, values,
            done ? "written" : qPrintable(MetadataOperation::lastFailure()));
        QFile::remove(path);
    }
}

double timed(const QString &program, const QStringList &arguments)
{
    ::sync();
    QElapsedTimer timer;
    timer.start();
    if (!run(program, arguments))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// A durable copy of the folder, as Calvorn makes each file it writes: cp
// -r and then sync, timed together.
double durableCopy(const QString &corpus, const QString &copies)
{
    ::sync();
    QElapsedTimer timer;
    timer.start();
    if (!run(QStringLiteral("cp"), { QStringLiteral("-r"), corpus, copies }))
        return -1;
    ::sync();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Eight cp at once, each over its share of the files, and then sync.
double durableCopiesSideBySide(const QStringList &files, const QString &copies)
{
    QDir().mkpath(copies);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    if (bench::timeProgramSideBySide(QStringLiteral("cp"), { QStringLiteral("-t"), copies }, files, 8) < 0)
        return -1;
    ::sync();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Writers at once, each over its share of the files, each file made
// durable by itself as a careful writer replaces one: copied to a hidden
// name in the folder, flushed, renamed into its place there, and the folder
// flushed. Nothing else of a write: the floor of writing every file safely.
// Where the folder is the files' own, each copy replaces its original, as a
// write in place does.
double durableEach(const QStringList &files, const QString &into, int count)
{
    QDir().mkpath(into);
    const QByteArray folderPath = QFile::encodeName(into);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    std::atomic<bool> failed = false;
    {
        std::vector<std::jthread> writers;
        for (qsizetype w = 0; w < count; ++w)
            writers.emplace_back([&, w] {
                const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                for (qsizetype i = w; i < files.size() && folder >= 0; i += count) {
                    const QByteArray name = QFile::encodeName(QFileInfo(files.at(i)).fileName());
                    const QByteArray hidden = '.' + name + ".part";
                    const int in = ::open(QFile::encodeName(files.at(i)).constData(), O_RDONLY | O_CLOEXEC);
                    const int out = ::openat(
                        folder, hidden.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    struct stat st = {};
                    bool done = in >= 0 && out >= 0 && ::fstat(in, &st) == 0;
                    for (off_t left = st.st_size; done && left > 0;) {
                        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(left), 0);
                        done = n > 0;
                        left -= n;
                    }
                    done = done && ::fsync(out) == 0;
                    if (in >= 0)
                        ::close(in);
                    if (out >= 0)
                        ::close(out);
                    done = done && ::renameat(folder, hidden.constData(), folder, name.constData()) == 0
                        && ::fsync(folder) == 0;
                    if (!done)
                        failed = true;
                }
                if (folder >= 0)
                    ::close(folder);
                else
                    failed = true;
            });
    }
    return failed ? -1 : double(timer.nsecsElapsed()) / 1e9;
}

struct Work
{
    explicit Work(const char *title)
        : name(title)
    { }

    const char *name;
    std::vector<double> calvorn, cpu, cp, exiv2, exiftool, floor, floorSideBySide, floorEachDurable;
    // Writers that replace each file by a durable copy of itself, and how
    // many of them at once.
    std::vector<double> floorReplacing;
    int replacingWriters = 8;
    qint64 baseKilobytes = 0;
    qint64 peakKilobytes = 0;
};

void printWork(const Work &work, double files)
{
    const double calvorn = bench::median(work.calvorn);
    std::printf(
        "%-9s Calvorn %8.3f s  (%.3f ms a file, %.3f ms of processor time; peak %.1f MB, %.1f MB before "
        "the batch)\n",
        work.name, calvorn, 1000 * calvorn / files, 1000 * bench::median(work.cpu) / files,
        double(work.peakKilobytes) / 1024, double(work.baseKilobytes) / 1024);
    if (!work.cp.empty())
        bench::printRatio("cp -r", bench::median(work.cp), calvorn);
    if (!work.floor.empty()) {
        bench::printRatio("cp -r; sync", bench::median(work.floor), calvorn);
        bench::printRatio("8 x cp; sync", bench::median(work.floorSideBySide), calvorn);
        bench::printRatio("8 x (cp; fsync) each", bench::median(work.floorEachDurable), calvorn);
    }
    if (!work.floorReplacing.empty())
        bench::printRatio(QByteArray::number(work.replacingWriters).append(" x replace each").constData(),
            bench::median(work.floorReplacing), calvorn);
    if (!work.exiv2.empty())
        bench::printRatio("exiv2", bench::median(work.exiv2), calvorn);
    if (!work.exiftool.empty())
        bench::printRatio("exiftool", bench::median(work.exiftool), calvorn);
    // On a machine others share, how far the rounds lie apart.
    if (work.calvorn.size() > 1) {
        const auto each = [](const std::vector<double> &seconds) {
            QString text;
            for (const double s : seconds)
                text += QStringLiteral(" %1").arg(s, 0, 'f', 3);
            return text;
        };
        std::printf("  each round: Calvorn%s s%s%s\n", qPrintable(each(work.calvorn)),
            work.floorReplacing.empty() ? "" : "; replacing writers",
            qPrintable(
                work.floorReplacing.empty() ? QString() : each(work.floorReplacing) + QStringLiteral(" s")));
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::prepareProcess();
    if (argc >= 3
        && (QLatin1String(argv[1]) == QLatin1String("--write-one")
            || QLatin1String(argv[1]) == QLatin1String("--strip-one"))) {
        QCoreApplication app(argc, argv);
        initializeExiv2();
        return bench::writeEachInPlace(
            app.arguments().mid(2), fiveValues, QLatin1String(argv[1]) == QLatin1String("--strip-one"));
    }
    // Settings of the benchmark's own: the stored rename rule and the
    // file-date setting at their defaults, the user's left alone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
            "usage: %s <folder of photographs> [--rounds n] [--settle seconds] [--calvorn-only] [--large "
            "megabytes] [--workers n]\n",
            argv[0]);
        return 2;
    }
    const QString corpus = QDir(args.at(1)).absolutePath();
    const QStringList files = bench::photosIn(corpus);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photographs in %s\n", qPrintable(corpus));
        return 1;
    }
    const qsizetype roundsAt = args.indexOf(QStringLiteral("--rounds"));
    const int rounds
        = roundsAt > 0 && roundsAt + 1 < args.size() ? std::max(1, args.at(roundsAt + 1).toInt()) : 1;
    const bool peers = !args.contains(QStringLiteral("--calvorn-only"));
    // Seconds to wait after each preparation: file systems without a journal
    // skip the inodes freed in the last seconds when they make new files, so
    // the folder removed just before would slow the timed run down.
    const qsizetype settleAt = args.indexOf(QStringLiteral("--settle"));
    const int settle = settleAt > 0 && settleAt + 1 < args.size() ? args.at(settleAt + 1).toInt() : 0;
    const qsizetype largeAt = args.indexOf(QStringLiteral("--large"));
    const int large = largeAt > 0 && largeAt + 1 < args.size() ? args.at(largeAt + 1).toInt() : 256;
    initializeExiv2();
    // The words the batch puts on its screens, as the program loads them.
    loadLocalizationDictionary();
    bench::silenceConsole();
    platform::ScreenRegistry screens;
    registerBatchScreens(screens);
    const qsizetype workersAt = args.indexOf(QStringLiteral("--workers"));
    const int workers = workersAt > 0 && workersAt + 1 < args.size()
        ? std::max(1, args.at(workersAt + 1).toInt())
        : BatchRun::defaultWorkers();
    ProgressViewController::shared()->setWorkers(workers);

    const QString work = corpus + QStringLiteral(".batch-bench");
    QDir(work).removeRecursively();
    const QString copies = work + QStringLiteral("/copies");
    const QString inPlace = work + QStringLiteral("/in-place");
    // A fresh folder for a run; the copy of the corpus for in-place work.
    const auto fresh = [&](const QString &folder, bool withCorpus) {
        QDir(folder).removeRecursively();
        if (withCorpus)
            run(QStringLiteral("cp"), { QStringLiteral("-r"), corpus, folder });
        else
            QDir().mkpath(folder);
        ::sync();
        QThread::sleep(settle);
    };

    // A warm cache, and everything that loads once loaded.
    bench::timeProgram(QStringLiteral("cat"), {}, files);
    bench::display(files.mid(0, 8));
    fresh(copies, false);
    bench::runBatch(EditingOptions::onlyModify, fiveTags(), QUrl::fromLocalFile(copies));

    Work copying("copies"), writing("in place"), stripping("strip"), alone("1 worker");
    alone.replacingWriters = 1;
    const auto peak = [](Work &w, const bench::BatchTime &t) {
        if (t.peakKilobytes > w.peakKilobytes) {
            w.peakKilobytes = t.peakKilobytes;
            w.baseKilobytes = t.baseKilobytes;
        }
    };
    qint64 edited = 0;
    for (int round = 0; round < rounds; ++round) {
        // Copies.
        bench::display(files);
        fresh(copies, false);
        bench::BatchTime t
            = bench::runBatch(EditingOptions::onlyModify, fiveTags(), QUrl::fromLocalFile(copies));
        copying.calvorn.push_back(t.seconds);
        copying.cpu.push_back(t.cpuSeconds);
        peak(copying, t);
        edited += t.edited;
        if (peers) {
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            copying.cp.push_back(timed(QStringLiteral("cp"), { QStringLiteral("-r"), corpus, copies }));
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            copying.floor.push_back(durableCopy(corpus, copies));
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            copying.floorSideBySide.push_back(durableCopiesSideBySide(files, copies));
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            copying.floorEachDurable.push_back(durableEach(files, copies, 8));
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            QElapsedTimer both;
            both.start();
            const bool copied = run(QStringLiteral("cp"), { QStringLiteral("-r"), corpus, copies });
            const double exiv2 = timed(QStringLiteral("exiv2"), exiv2FiveTags() + bench::photosIn(copies));
            copying.exiv2.push_back(copied && exiv2 >= 0 ? double(both.nsecsElapsed()) / 1e9 : -1);
            fresh(copies, false);
            copying.exiftool.push_back(timed(QStringLiteral("exiftool"),
                exiftoolFiveTags() + QStringList { QStringLiteral("-o"), copies + '/' } + files));
        }

        // In place.
        fresh(inPlace, true);
        bench::display(bench::photosIn(inPlace));
        t = bench::runBatch(EditingOptions::onlyModify, fiveTags(), std::nullopt);
        writing.calvorn.push_back(t.seconds);
        writing.cpu.push_back(t.cpuSeconds);
        peak(writing, t);
        edited += t.edited;
        if (peers) {
            // The floor of a write in place: each file replaced by a durable
            // copy of itself, by as many writers as the batch has, and by one
            // beside the batch on one worker.
            fresh(inPlace, true);
            writing.floorReplacing.push_back(durableEach(bench::photosIn(inPlace), inPlace, 8));
            fresh(inPlace, true);
            bench::display(bench::photosIn(inPlace));
            ProgressViewController::shared()->setWorkers(1);
            t = bench::runBatch(EditingOptions::onlyModify, fiveTags(), std::nullopt);
            ProgressViewController::shared()->setWorkers(workers);
            alone.calvorn.push_back(t.seconds);
            alone.cpu.push_back(t.cpuSeconds);
            peak(alone, t);
            edited += t.edited;
            fresh(inPlace, true);
            alone.floorReplacing.push_back(durableEach(bench::photosIn(inPlace), inPlace, 1));
            fresh(inPlace, true);
            writing.exiv2.push_back(
                timed(QStringLiteral("exiv2"), exiv2FiveTags() + bench::photosIn(inPlace)));
            fresh(inPlace, true);
            writing.exiftool.push_back(timed(QStringLiteral("exiftool"),
                exiftoolFiveTags() + QStringList { QStringLiteral("-overwrite_original") }
                    + bench::photosIn(inPlace)));
        }

        // Strip.
        fresh(inPlace, true);
        bench::display(bench::photosIn(inPlace));
        t = bench::runBatch(EditingOptions::cleanMetadata, fiveTags(), std::nullopt);
        stripping.calvorn.push_back(t.seconds);
        stripping.cpu.push_back(t.cpuSeconds);
        peak(stripping, t);
        edited += t.edited;
        if (peers) {
            fresh(inPlace, true);
            stripping.exiv2.push_back(timed(
                QStringLiteral("exiv2"), QStringList { QStringLiteral("rm") } + bench::photosIn(inPlace)));
            fresh(inPlace, true);
            stripping.exiftool.push_back(timed(QStringLiteral("exiftool"),
                QStringList { QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-all="),
                    QStringLiteral("-overwrite_original") }
                    + bench::photosIn(inPlace)));
        }
    }
    displayedFiles().clear();
    allFiles().clear();
    QDir().mkpath(work);
    if (large > 0)
        largeTiffWritten(work, large);
    twelveGrowingEdits(files, work);
    QDir(work).removeRecursively();

    const double n = double(files.size());
    std::printf("%lld photographs, %.0f MB, %d rounds, %d threads, load average at the end %s\n",
        qlonglong(files.size()), bench::totalMegabytes(files), rounds, QThread::idealThreadCount(),
        qPrintable(QString::fromLatin1([] {
            QFile load(QStringLiteral("/proc/loadavg"));
            return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
        }())));
    const qint64 asked = qint64((peers ? 4 : 3) * rounds * files.size());
    if (edited != asked)
        std::printf("  only %lld of %lld files were edited\n", qlonglong(edited), qlonglong(asked));
    printWork(copying, n);
    if (peers) {
        // The floor holds for every kind of work: what any of them must at
        // least write.
        writing.floor = stripping.floor = copying.floor;
        writing.floorSideBySide = stripping.floorSideBySide = copying.floorSideBySide;
        writing.floorEachDurable = stripping.floorEachDurable = copying.floorEachDurable;
        stripping.floorReplacing = writing.floorReplacing;
    }
    printWork(writing, n);
    printWork(stripping, n);
    if (peers) {
        printWork(alone, n);
        const double cp = bench::median(copying.cp), exiv2InPlace = bench::median(writing.exiv2),
                     exiv2Strip = bench::median(stripping.exiv2);
        const double floor = std::min(bench::median(copying.floor), bench::median(copying.floorSideBySide));
        const double replacing = bench::median(writing.floorReplacing);
        std::printf(
            "goals: copies / cp -r %.2f; in place / floor %.2f, strip / floor %.2f (at most 1.3; each file "
            "durable by itself, the floor's %.2f); exiv2 / in place %.2f, exiv2 / strip %.2f (at least 2); "
            "peak %.1f MB (under 100)\n",
            bench::median(copying.calvorn) / cp, bench::median(writing.calvorn) / floor,
            bench::median(stripping.calvorn) / floor, bench::median(copying.floorEachDurable) / floor,
            exiv2InPlace / bench::median(writing.calvorn), exiv2Strip / bench::median(stripping.calvorn),
            double(std::max({ copying.peakKilobytes, writing.peakKilobytes, stripping.peakKilobytes,
                alone.peakKilobytes }))
                / 1024);
        std::printf("against the floor of a write in place (each file replaced by a durable copy of itself): "
                    "8 replacing writers / 8 x cp; sync %.2f; in place / 8 replacing writers %.2f, strip / 8 "
                    "replacing writers %.2f; one worker in place / one replacing writer %.2f (at most 1.3)\n",
            replacing / bench::median(copying.floorSideBySide), bench::median(writing.calvorn) / replacing,
            bench::median(stripping.calvorn) / replacing,
            bench::median(alone.calvorn) / bench::median(alone.floorReplacing));
    }
    platform::GlobalQueue::waitForDone();
    return 0;
}
