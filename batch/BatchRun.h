// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/CleanMetadata.h"
#include "batch/NewFileName.h"
#include "batch/RenamedCopies.h"
#include "batch/Result.h"
#include "common/EditingOptions.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/Rename.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

class FileInfo;

namespace platform {
class WalkControl;
}

// One marked file as a batch took it at its start.
struct BatchFile
{
    using Dates = std::array<std::optional<QDateTime>, dateRuleCount>;

    // None for a record without a local file.
    std::optional<QString> path;
    bool isPhotoLibrary = false;
    // The file's own six dates in date-rule order, which its date rules
    // start from; none when its metadata had not been read yet. Their
    // offsets, which the new dates keep.
    std::optional<Dates> dates;
    DateOffsets offsets;
    // What its copy's name is made from.
    NameSources names;
};

// Everything one batch works from, taken on the GUI thread when it starts
// and afterwards read by the batch's own thread only.
struct BatchRequest
{
    EditingOptions option = EditingOptions::onlyModify;
    // The edited values, with date rules of their own, so that nothing the
    // screens change reaches a running batch.
    Metadata metadata;
    CleanMetadata cleanOptions;
    std::optional<QUrl> destinationURL;
    bool isKeepSourceFolderPath = false;
    Rename rule;
    bool isEditSystemAttributeDate = true;
    QList<BatchFile> files;

    // The main screen's choices with the marked files of the displayed
    // list in list order (with what each copy's name is made from), the
    // stored rename rule and the file-date setting. GUI thread only.
    static BatchRequest take(EditingOptions option, const Metadata &metadata,
        const CleanMetadata &cleanOptions, const std::optional<QUrl> &destinationURL,
        bool isKeepSourceFolderPath);

    // Copies go into the destination unless the files change in place.
    bool isCopying() const { return !isKeepSourceFolderPath && destinationURL.has_value(); }
};

// What a running batch reports, each from one of the batch's workers.
// Files start, and are reported done, in batch order.
struct BatchEvents
{
    // Before the first file.
    std::function<void(qint64 total)> started;
    // The work on the file at index begins: its own path.
    std::function<void(qint64 index, const QString &path)> fileStarted;
    // A thumbnail of the file at index, for at most one file in
    // BatchRun::ThumbnailIntervalMs (null when none decodes): made from the
    // write's own opening of the file before anything is written, or, where
    // no write opened it or the opening gives none, from the file once the
    // work on it is over.
    std::function<void(qint64 index, const QImage &thumbnail)> thumbnailMade;
    // A file is done, and all before it: index / total × 100, so the last
    // of n reports (n − 1) / n × 100.
    std::function<void(double percent)> progressed;
    // Between files, after the pause and stop checks, before the work on
    // the file at index. Tests act here at a known point of a batch.
    std::function<void(qint64 index)> beforeFile;
};

struct BatchCounts
{
    qint64 total = 0;
    // Files the work ran for, whether or not it succeeded.
    qint64 processed = 0;
    // Files whose write or clear succeeded and changed them.
    qint64 edited = 0;
    // The processed files whose write or clear failed, in batch order.
    QList<FailedPhoto> failures;
    // The edited files that did not get all that was asked, in batch order,
    // and those left as they were for want of a place for it.
    QList<IncompletePhoto> incomplete;
    // Files whose write or clear succeeded but changed nothing in them.
    qint64 unchanged = 0;

    bool operator==(const BatchCounts &) const = default;
};

// One batch on a few workers, the calling thread among them: each file is
// copied into the destination under a hidden temporary name (or changed in
// place), its edited values written or the chosen groups cleared, then its
// own modification date follows the edited date rule when the setting is
// on, and only then does a copy take its new name. Only the batch's own
// copy, or the file itself in place, is ever written. A file that fails
// keeps its date, leaves no copy, is printed to the console and listed
// with its reason; it still counts as processed. A file that was changed
// but did not get every value asked for is listed with what it lacks.
// Where nothing is to change (only the values edited are written, and none
// is edited), the file is not written: a copy is its source's bytes, and a
// file in place is left alone.
//
// Whatever the number of workers, files are taken in batch order: the
// pause and stop checks, the copy's name and counter and the start of the
// work happen for one file after another, and files are reported done in
// that order, so a batch gives the same names, values and counts on one
// worker as on several.
class BatchRun
{
public:
    // A write waits on the disk about as long as it works, so a worker a
    // processor and at least four keep the processors busy; past eight,
    // the disk and the toolkit's one lock on XMP gain nothing from more,
    // and each worker holds one more file's memory.
    static int defaultWorkers();
    static constexpr qint64 ThumbnailIntervalMs = 100;

    explicit BatchRun(BatchRequest request, int workers = defaultWorkers());

    // Files without a path are passed over uncounted. control is asked
    // before each file: a paused batch waits, a stopped one takes no more
    // files; the files in work are finished either way.
    //
    // Returns when the batch is over. Never call it on a thread of Qt's
    // global pool: the other workers' thumbnails are scaled there, and on a
    // machine of one processor that thread is the pool's only one.
    BatchCounts run(const platform::WalkControl &control, const BatchEvents &events);

    const BatchRequest &request() const { return m_request; }

private:
    struct Claim;
    struct Outcome;
    struct Progress;

    // Takes the next file in batch order; none when there is none or the
    // batch is to stop.
    std::optional<Claim> claimNext(
        const platform::WalkControl &control, const BatchEvents &events, Progress &progress);
    struct Committing;

    // Works on the file; a write in place that passed its check is handed
    // to *uncommitted rather than taking the original's place.
    Outcome processFile(Claim &claim, const BatchEvents &events,
        std::optional<engine::write::PendingReplacement> *uncommitted);
    void workOn(const platform::WalkControl &control, const BatchEvents &events, Progress &progress);
    // The file at index is done: it counts, with every file before it that
    // is done too.
    void report(qint64 index, Outcome outcome, const BatchEvents &events, Progress &progress);
    // The written file's own modification date follows the edited date
    // rule, where the setting says so.
    void followWithFileDates(const QString &target, const BatchFile &file) const;

    BatchRequest m_request;
    int m_workers;
    // Whether a small photo's check of the whole file waits for the thread
    // behind its worker: only where each of the two has a processor of its
    // own; otherwise the worker checks it before it goes on, and holds one
    // photo at a time.
    bool m_checkBehind;
    std::optional<RenamedCopies> m_copies;
    // Every written file passes the check of the whole file.
    MetadataOperation m_bridge;
};
