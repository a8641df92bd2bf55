// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetBatch.h"

#include "BenchSupport.h"

#include "batch/ProgressViewController.h"
#include "common/Globals.h"
#include "engine/FileInfo.h"
#include "engine/Metadata.h"
#include "platform/GlobalQueue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace bench {

void display(const QStringList &files)
{
    displayedFiles().clear();
    allFiles().clear();
    // Each reader task fills only its own slot. Appending after waitForDone therefore keeps the
    // lists in the order of files, whichever task finishes first.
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

void resetPeakMemory()
{
    // Writing "5" to clear_refs is Linux's way to reset VmHWM to the current resident size. If it
    // cannot be opened, the peak still counts from the process start.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double cpuSeconds()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

BatchTime runBatch(EditingOptions option, const Metadata &edited, const std::optional<QUrl> &destination)
{
    ProgressViewController *sheet = ProgressViewController::shared();
    CleanMetadata clean;
    if (option == EditingOptions::cleanMetadata)
        clean = CleanMetadata { true, true, true, true, true, true };
    ::sync();
    const qint64 base = statusKilobytes("VmRSS");
    resetPeakMemory();
    QEventLoop loop;
    // Connecting before startProcess means even a quick finish quits the loop. The loop then
    // blocks until the sheet reports the batch done.
    QObject::connect(sheet, &ProgressViewController::processFinished, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    // The last argument asks for writes in place exactly when no destination is given.
    sheet->startProcess(option, edited, FileInfo(), clean, destination, !destination);
    loop.exec();
    BatchTime time;
    time.seconds = double(timer.nsecsElapsed()) / 1e9;
    time.cpuSeconds = cpuSeconds() - cpuBefore;
    time.baseKilobytes = base;
    // Because the peak was reset just before the batch started, VmHWM now holds the batch's own
    // peak.
    time.peakKilobytes = statusKilobytes("VmHWM");
    time.edited = sheet->totalEditedPhotos();
    return time;
}

} // namespace bench
