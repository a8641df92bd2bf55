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
// as Calvorn must, and do nothing else.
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

#include "batch/BatchFlags.h"
#include "batch/BatchScreens.h"
#include "batch/ProgressViewController.h"
#include "common/Globals.h"
#include "common/Localization.h"
#include "engine/FileInfo.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "platform/Exiv2Setup.h"
#include "platform/GlobalQueue.h"
#include "platform/widgets/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/resource.h>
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

// The peak resident size starts again from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

QStringList filesIn(const QString &folder)
{
    static const QStringList photographs { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.dng"), QStringLiteral("*.nef"),
        QStringLiteral("*.cr2"), QStringLiteral("*.pef"), QStringLiteral("*.arw"), QStringLiteral("*.orf") };
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(photographs, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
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

// In-place writes of the five tags (or strips of all metadata) in this
// process, one file after another, as a batch's worker writes each file:
// prints the process's peak resident size and its size before. On a few
// files, for a profiler to look at one worker's work alone.
int writeEach(const QStringList &paths, bool strip)
{
    bench::silenceConsole();
    const qint64 base = bench::statusKilobytes("VmRSS");
    const MetadataOperation bridge(engine::check::refusal);
    QString failure;
    for (const QString &path : paths) {
        const bool done = strip ? bridge.clearMetadata(path, true, true, true, true, true, true)
                                : bridge.setMetadata(path, fiveValues, false);
        if (!done && failure.isEmpty())
            failure = path + QStringLiteral(": ") + MetadataOperation::lastFailure();
    }
    std::printf("%lld %lld %s\n", bench::statusKilobytes("VmHWM"), base,
        failure.isEmpty() ? "done" : qPrintable(failure));
    return failure.isEmpty() ? 0 : 1;
}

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
    QProcess one;
    one.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--write-one"), path });
    one.waitForFinished(-1);
    const QList<QByteArray> figures = one.readAllStandardOutput().trimmed().split(' ');
    QFile::remove(path);
    if (figures.size() < 3) {
        std::printf("a TIFF of %.0f MB: the write did not report\n", size);
        return;
    }
    const double peak = figures[0].toDouble() / 1024;
    const double before = figures[1].toDouble() / 1024;
    std::printf("a TIFF of %.0f MB written in place: peak %.1f MB (%.1f MB before the write), %.2f times its "
                "size (under 1.5); %s\n",
        size, peak, before, peak / size, figures[2].constData());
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

// The loaded, marked records of files, each with its metadata read, as a
// scan leaves them in the displayed list.
void display(const QStringList &files)
{
    displayedFiles().clear();
    allFiles().clear();
    std::vector<std::shared_ptr<FileInfo>> records(size_t(files.size()));
    {
        platform::WorkQueue readers(QThread::idealThreadCount());
        for (qsizetype i = 0; i < files.size(); ++i)
            readers.run([&records, &files, i] {
                auto record = std::make_shared<FileInfo>();
                record->url = QUrl::fromLocalFile(files.at(i));
                record->isMark = true;
                record->metadata = std::make_shared<Metadata>(Metadata::fromFile(files.at(i)));
                records[size_t(i)] = std::move(record);
            });
        readers.waitForDone();
    }
    for (auto &record : records) {
        allFiles().append(record);
        displayedFiles().append(record);
    }
}

struct BatchTime
{
    double seconds = -1;
    double cpuSeconds = 0;
    qint64 baseKilobytes = 0;
    qint64 peakKilobytes = 0;
    qint64 edited = 0;
};

// The processor time the process has spent so far, its own and the
// system's on its behalf.
double cpuSeconds()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One batch through the progress sheet, from the start to its stored result.
BatchTime runBatch(EditingOptions option, const std::optional<QUrl> &destination)
{
    ProgressViewController *sheet = ProgressViewController::shared();
    CleanMetadata clean;
    if (option == EditingOptions::cleanMetadata)
        clean = CleanMetadata { true, true, true, true, true, true };
    ::sync();
    const qint64 base = bench::statusKilobytes("VmRSS");
    resetPeakMemory();
    QEventLoop loop;
    QObject::connect(sheet, &ProgressViewController::processFinished, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    sheet->startProcess(option, fiveTags(), FileInfo(), clean, destination, !destination);
    loop.exec();
    BatchTime time;
    time.seconds = double(timer.nsecsElapsed()) / 1e9;
    time.cpuSeconds = cpuSeconds() - cpuBefore;
    time.baseKilobytes = base;
    time.peakKilobytes = bench::statusKilobytes("VmHWM");
    time.edited = sheet->totalEditedPhotos();
    return time;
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

double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

// Eight writers at once, each over its share of the files, each file made
// durable by itself as a careful writer replaces one: copied to a hidden
// name beside its place, flushed, renamed into its place, and the folder
// flushed. Nothing else of a write: the floor of writing every file safely.
double durableEachSideBySide(const QStringList &files, const QString &copies)
{
    QDir().mkpath(copies);
    const QByteArray folderPath = QFile::encodeName(copies);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    std::atomic<bool> failed = false;
    {
        std::vector<std::jthread> writers;
        for (qsizetype w = 0; w < 8; ++w)
            writers.emplace_back([&, w] {
                const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                for (qsizetype i = w; i < files.size() && folder >= 0; i += 8) {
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
    qint64 baseKilobytes = 0;
    qint64 peakKilobytes = 0;
};

void printWork(const Work &work, double files)
{
    const double calvorn = median(work.calvorn);
    std::printf(
        "%-9s Calvorn %8.3f s  (%.3f ms a file, %.3f ms of processor time; peak %.1f MB, %.1f MB before "
        "the batch)\n",
        work.name, calvorn, 1000 * calvorn / files, 1000 * median(work.cpu) / files,
        double(work.peakKilobytes) / 1024, double(work.baseKilobytes) / 1024);
    if (!work.cp.empty())
        bench::printRatio("cp -r", median(work.cp), calvorn);
    if (!work.floor.empty()) {
        bench::printRatio("cp -r; sync", median(work.floor), calvorn);
        bench::printRatio("8 x cp; sync", median(work.floorSideBySide), calvorn);
        bench::printRatio("8 x (cp; fsync) each", median(work.floorEachDurable), calvorn);
    }
    bench::printRatio("exiv2", median(work.exiv2), calvorn);
    bench::printRatio("exiftool", median(work.exiftool), calvorn);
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
        return writeEach(app.arguments().mid(2), QLatin1String(argv[1]) == QLatin1String("--strip-one"));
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
    const QStringList files = filesIn(corpus);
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
    if (workersAt > 0 && workersAt + 1 < args.size())
        ProgressViewController::shared()->setWorkers(std::max(1, args.at(workersAt + 1).toInt()));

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
    display(files.mid(0, 8));
    fresh(copies, false);
    runBatch(EditingOptions::onlyModify, QUrl::fromLocalFile(copies));

    Work copying("copies"), writing("in place"), stripping("strip");
    const auto peak = [](Work &w, const BatchTime &t) {
        if (t.peakKilobytes > w.peakKilobytes) {
            w.peakKilobytes = t.peakKilobytes;
            w.baseKilobytes = t.baseKilobytes;
        }
    };
    qint64 edited = 0;
    for (int round = 0; round < rounds; ++round) {
        // Copies.
        display(files);
        fresh(copies, false);
        BatchTime t = runBatch(EditingOptions::onlyModify, QUrl::fromLocalFile(copies));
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
            copying.floorEachDurable.push_back(durableEachSideBySide(files, copies));
            QDir(copies).removeRecursively();
            ::sync();
            QThread::sleep(settle);
            QElapsedTimer both;
            both.start();
            const bool copied = run(QStringLiteral("cp"), { QStringLiteral("-r"), corpus, copies });
            const double exiv2 = timed(QStringLiteral("exiv2"), exiv2FiveTags() + filesIn(copies));
            copying.exiv2.push_back(copied && exiv2 >= 0 ? double(both.nsecsElapsed()) / 1e9 : -1);
            fresh(copies, false);
            copying.exiftool.push_back(timed(QStringLiteral("exiftool"),
                exiftoolFiveTags() + QStringList { QStringLiteral("-o"), copies + '/' } + files));
        }

        // In place.
        fresh(inPlace, true);
        display(filesIn(inPlace));
        t = runBatch(EditingOptions::onlyModify, std::nullopt);
        writing.calvorn.push_back(t.seconds);
        writing.cpu.push_back(t.cpuSeconds);
        peak(writing, t);
        edited += t.edited;
        if (peers) {
            fresh(inPlace, true);
            writing.exiv2.push_back(timed(QStringLiteral("exiv2"), exiv2FiveTags() + filesIn(inPlace)));
            fresh(inPlace, true);
            writing.exiftool.push_back(timed(QStringLiteral("exiftool"),
                exiftoolFiveTags() + QStringList { QStringLiteral("-overwrite_original") }
                    + filesIn(inPlace)));
        }

        // Strip.
        fresh(inPlace, true);
        display(filesIn(inPlace));
        t = runBatch(EditingOptions::cleanMetadata, std::nullopt);
        stripping.calvorn.push_back(t.seconds);
        stripping.cpu.push_back(t.cpuSeconds);
        peak(stripping, t);
        edited += t.edited;
        if (peers) {
            fresh(inPlace, true);
            stripping.exiv2.push_back(
                timed(QStringLiteral("exiv2"), QStringList { QStringLiteral("rm") } + filesIn(inPlace)));
            fresh(inPlace, true);
            stripping.exiftool.push_back(timed(QStringLiteral("exiftool"),
                QStringList { QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-all="),
                    QStringLiteral("-overwrite_original") }
                    + filesIn(inPlace)));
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
    if (edited != qint64(3 * rounds * files.size()))
        std::printf("  only %lld of %lld files were edited\n", qlonglong(edited),
            qlonglong(3 * rounds * files.size()));
    printWork(copying, n);
    if (peers) {
        // The floor holds for every kind of work: what any of them must at
        // least write.
        writing.floor = stripping.floor = copying.floor;
        writing.floorSideBySide = stripping.floorSideBySide = copying.floorSideBySide;
        writing.floorEachDurable = stripping.floorEachDurable = copying.floorEachDurable;
    }
    printWork(writing, n);
    printWork(stripping, n);
    if (peers) {
        const double cp = median(copying.cp), exiv2InPlace = median(writing.exiv2),
                     exiv2Strip = median(stripping.exiv2);
        const double floor = std::min(median(copying.floor), median(copying.floorSideBySide));
        std::printf(
            "goals: copies / cp -r %.2f; in place / floor %.2f, strip / floor %.2f (at most 1.3; each file "
            "durable by itself, the floor's %.2f); exiv2 / in place %.2f, exiv2 / strip %.2f (at least 2); "
            "peak "
            "%.1f MB (under 100)\n",
            median(copying.calvorn) / cp, median(writing.calvorn) / floor, median(stripping.calvorn) / floor,
            median(copying.floorEachDurable) / floor, exiv2InPlace / median(writing.calvorn),
            exiv2Strip / median(stripping.calvorn),
            double(std::max({ copying.peakKilobytes, writing.peakKilobytes, stripping.peakKilobytes }))
                / 1024);
    }
    platform::GlobalQueue::waitForDone();
    return 0;
}
