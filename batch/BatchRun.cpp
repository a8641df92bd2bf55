// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchRun.h"

#include "batch/CommitBehind.h"
#include "batch/FileValues.h"
#include "common/AppSettings.h"
#include "common/Globals.h"
#include "engine/FileInfo.h"
#include "engine/FileProperties.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/write/FileReplace.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/FileWalk.h"

#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The most a thumbnail on the progress sheet shows.
constexpr int ThumbnailSide = 100;

// The progress sheet's picture of a file no write opened: the small
// thumbnail in its Exif data where it has one, else the picture itself,
// decoded scaled down.
QImage progressThumbnail(const QString &path)
{
    const QSize side(ThumbnailSide, ThumbnailSide);
    const QImage embedded = exifThumbnail(path, side);
    return embedded.isNull() ? thumbnail(path, side) : embedded;
}

std::optional<BatchFile::Dates> datesOf(const FileInfo &file)
{
    if (!file.metadata)
        return std::nullopt;
    BatchFile::Dates dates;
    for (int i = 0; i < dateRuleCount; ++i)
        dates[std::size_t(i)] = file.metadata->date(dateRules[std::size_t(i)].field);
    return dates;
}

// The file's own dates as a record for the date rules; none when the file
// had no metadata.
std::optional<Metadata> ownDates(const BatchFile &file)
{
    if (!file.dates)
        return std::nullopt;
    Metadata own;
    own.setDateOffsets(file.offsets);
    for (int i = 0; i < dateRuleCount; ++i) {
        if (const auto &date = (*file.dates)[std::size_t(i)])
            own.setValue(dateRules[std::size_t(i)].field, *date);
    }
    return own;
}

} // namespace

BatchRequest BatchRequest::take(EditingOptions option, const Metadata &metadata,
    const CleanMetadata &cleanOptions, const std::optional<QUrl> &destinationURL, bool isKeepSourceFolderPath)
{
    BatchRequest request;
    request.option = option;
    request.metadata = metadata;
    for (int i = 0; i < dateRuleCount; ++i) {
        const auto rule = DateRule(i);
        request.metadata.setDateTime(rule, std::make_shared<DateTime>(*metadata.dateTime(rule)));
    }
    request.cleanOptions = cleanOptions;
    request.destinationURL = destinationURL;
    request.isKeepSourceFolderPath = isKeepSourceFolderPath;
    request.rule = loadRenameSettings();
    request.isEditSystemAttributeDate = ::isEditSystemAttributeDate();
    for (const std::shared_ptr<FileInfo> &file : displayedFiles()) {
        if (!file || !file->isMark)
            continue;
        BatchFile entry;
        if (const QString path = file->path(); !path.isEmpty())
            entry.path = path;
        entry.isPhotoLibrary = file->isPhotoLibrary;
        entry.dates = datesOf(*file);
        if (file->metadata)
            entry.offsets = file->metadata->dateOffsets();
        entry.names = NameSources::of(*file, option == EditingOptions::cleanMetadata ? nullptr : &metadata);
        request.files.append(std::move(entry));
    }
    return request;
}

struct BatchRun::Claim
{
    qint64 index = 0;
    const BatchFile *file = nullptr;
    // Why the work cannot even begin; empty when it can. The destination's
    // fault, where it was the destination's.
    QString failure;
    std::optional<engine::edits::FolderFault> fault;
    std::optional<RenamedCopies::Pending> copy;
    bool wantsThumbnail = false;
};

// How the work on one file ended: edited, with what it did not get, or not,
// and why.
struct BatchRun::Outcome
{
    std::optional<QString> failure;
    Shortfalls shortfalls;
    std::optional<engine::edits::FolderFault> fault = {};
    // The write or the clear changed nothing in the file.
    bool leftAsItWas = false;
};

// A photo written in place on its way to the original's place.
struct BatchRun::Committing
{
    qint64 index = 0;
    Outcome outcome;
    std::optional<engine::write::PendingReplacement> replacement;
};

// What the workers share: the next file to take, and the files done but
// not yet reported because one before them is still in work.
struct BatchRun::Progress
{
    std::mutex taking;
    qint64 next = 0;
    bool ended = false;
    std::optional<qint64> lastThumbnailMs;

    std::mutex reporting;
    qint64 reported = 0;
    QHash<qint64, Outcome> done;
    BatchCounts counts;
};

int BatchRun::defaultWorkers()
{
    return std::clamp(QThread::idealThreadCount(), 4, 8);
}

BatchRun::BatchRun(BatchRequest request, int workers)
    : m_request(std::move(request))
    , m_workers(std::max(1, workers))
    , m_checkBehind(2 * m_workers <= QThread::idealThreadCount())
    , m_bridge(engine::check::refusal)
{
    if (!m_request.isCopying())
        return;
    const QString folder = m_request.destinationURL->toLocalFile();
    if (!folder.isEmpty())
        m_copies.emplace(folder, m_request.rule);
}

BatchCounts BatchRun::run(const platform::WalkControl &control, const BatchEvents &events)
{
    Progress progress;
    progress.counts.total = m_request.files.size();
    if (events.started)
        events.started(progress.counts.total);
    {
        std::vector<std::jthread> helpers;
        const qint64 withPath = std::count_if(m_request.files.cbegin(), m_request.files.cend(),
            [](const BatchFile &file) { return file.path.has_value(); });
        for (qint64 i = 1; i < std::min<qint64>(m_workers, withPath); ++i)
            helpers.emplace_back([&] { workOn(control, events, progress); });
        workOn(control, events, progress);
    }
    // What the workers' files took is free now; the memory the allocator
    // kept for each worker goes back to the system, rather than staying
    // with the program until the next batch.
    ::malloc_trim(0);
    return progress.counts;
}

void BatchRun::workOn(const platform::WalkControl &control, const BatchEvents &events, Progress &progress)
{
    // A photo written in place takes the original's place behind the
    // worker, which meanwhile works on the next one; it counts as done
    // only once it has.
    CommitBehind<Committing> behind([&](Committing &committing) {
        Outcome &outcome = committing.outcome;
        const BatchFile &file = m_request.files.at(committing.index);
        std::optional<engine::edits::FolderFault> fault;
        if (const QString failure = committing.replacement->commit(&fault); !failure.isEmpty()) {
            platform::Console::err(*file.path + QStringLiteral(": ") + failure);
            outcome = { failure, {}, fault };
        } else {
            followWithFileDates(*file.path, file);
        }
        report(committing.index, std::move(outcome), events, progress);
    });
    for (;;) {
        std::optional<Claim> claim = claimNext(control, events, progress);
        if (!claim)
            return;
        const qint64 index = claim->index;
        std::optional<engine::write::PendingReplacement> uncommitted;
        Outcome outcome = processFile(*claim, events, &uncommitted);
        // A copy that did not take its name is gone before the file counts.
        claim.reset();
        if (uncommitted) {
            if (!m_checkBehind)
                uncommitted->checkHere();
            behind.hand({ index, std::move(outcome), std::move(uncommitted) });
        } else
            report(index, std::move(outcome), events, progress);
    }
}

void BatchRun::report(qint64 index, Outcome outcome, const BatchEvents &events, Progress &progress)
{
    const qint64 total = progress.counts.total;
    std::lock_guard lock(progress.reporting);
    progress.done.insert(index, std::move(outcome));
    for (;;) {
        qint64 &i = progress.reported;
        while (i < total && !m_request.files.at(i).path)
            ++i;
        const auto found = progress.done.find(i);
        if (found == progress.done.end())
            break;
        BatchCounts &counts = progress.counts;
        const QString &path = *m_request.files.at(i).path;
        if (found->failure) {
            counts.failures.append({ path, *found->failure, found->fault });
        } else {
            // A photo in which nothing changed is neither edited nor
            // failed; what it did not get is listed all the same.
            ++(found->leftAsItWas ? counts.unchanged : counts.edited);
            if (!found->shortfalls.isEmpty())
                counts.incomplete.append({ path, found->shortfalls, found->leftAsItWas });
        }
        ++counts.processed;
        progress.done.erase(found);
        if (events.progressed)
            events.progressed(double(i) / double(total) * 100.0);
        ++i;
    }
}

std::optional<BatchRun::Claim> BatchRun::claimNext(
    const platform::WalkControl &control, const BatchEvents &events, Progress &progress)
{
    std::lock_guard lock(progress.taking);
    const qint64 total = m_request.files.size();
    while (!progress.ended && progress.next < total && !m_request.files.at(progress.next).path)
        ++progress.next;
    if (progress.ended || progress.next >= total || !control.proceed()) {
        progress.ended = true;
        return std::nullopt;
    }
    Claim claim;
    claim.index = progress.next++;
    claim.file = &m_request.files.at(claim.index);
    const QString &path = *claim.file->path;
    if (events.beforeFile)
        events.beforeFile(claim.index);

    if (!m_request.isCopying()) {
        if (claim.file->isPhotoLibrary)
            claim.failure = QStringLiteral("a photo library's own files are never changed");
    } else if (!m_copies) {
        claim.failure = QStringLiteral("no copy was made: the place chosen for the copies is not a folder on "
                                       "this computer");
    } else if (!m_copies->isOpen()) {
        claim.failure = m_copies->openFailure();
        claim.fault = m_copies->openFault();
    } else {
        // The copy's name and counter, in batch order.
        if (std::optional<RenamedCopies::Pending> copy
            = m_copies->begin(path, claim.file->names, &claim.failure))
            claim.copy.emplace(std::move(*copy));
    }
    // Only the file the sheet shows gets a thumbnail, at most so often.
    const qint64 now = platform::Clock::monotonicMs();
    if (events.thumbnailMade
        && (!progress.lastThumbnailMs || now - *progress.lastThumbnailMs >= ThumbnailIntervalMs)) {
        progress.lastThumbnailMs = now;
        claim.wantsThumbnail = true;
    }
    if (events.fileStarted)
        events.fileStarted(claim.index, path);
    return claim;
}

BatchRun::Outcome BatchRun::processFile(
    Claim &claim, const BatchEvents &events, std::optional<engine::write::PendingReplacement> *uncommitted)
{
    const QString &path = *claim.file->path;
    // Failures before the bridge is called are printed here, the bridge's
    // by the bridge. Where the copy failed for its folder, that is the
    // reason, whatever step met it.
    const auto failed = [&](const QString &reason, std::optional<engine::edits::FolderFault> fault = {}) {
        platform::Console::err(path + QStringLiteral(": ") + reason);
        return Outcome { reason, {}, std::move(fault) };
    };
    const auto copyFailed = [&](const QString &reason) {
        const std::optional<engine::edits::FolderFault> &fault = claim.copy->fault();
        return failed(fault ? engine::edits::folderFaultWords(*fault) : reason, fault);
    };
    if (!claim.failure.isEmpty()) {
        if (claim.wantsThumbnail)
            events.thumbnailMade(claim.index, QImage());
        return failed(claim.failure, claim.fault);
    }
    // The sheet's thumbnail is made from the write's own opening of the
    // file, before anything is written; where nothing opened it, or the
    // opening gives none (a picture that decodes only whole, which would
    // take its memory beside the write's), from the file once the work on
    // it is over.
    bool thumbnailShown = !claim.wantsThumbnail;
    const MetadataOperation::Opened opened = [&](const MetadataOperation::OpenedPicture &picture) {
        if (thumbnailShown)
            return;
        if (const QImage fromOpening = picture(ThumbnailSide); !fromOpening.isNull()) {
            events.thumbnailMade(claim.index, fromOpening);
            thumbnailShown = true;
        }
    };
    const auto thumbnailOfTheFile = qScopeGuard([&] {
        if (!thumbnailShown)
            events.thumbnailMade(claim.index, progressThumbnail(path));
    });

    const std::optional<Metadata> own = ownDates(*claim.file);
    const Metadata *fileDates = own ? &*own : nullptr;
    const Metadata &edited = m_request.metadata;
    const CleanMetadata &clean = m_request.cleanOptions;
    const bool isClean = m_request.option == EditingOptions::cleanMetadata;
    const bool isEmpty = m_request.option == EditingOptions::emptyOthers;

    // A copy is written once, straight into its temporary file; in place,
    // the written file replaces the original.
    MetadataOperation::Destination into;
    if (claim.copy)
        into = [&claim](const engine::write::SplicedContent &content, QString *written) {
            const QString failure = claim.copy->write(content);
            *written = claim.copy->path();
            return failure;
        };
    Outcome outcome;
    if (!isClean && !isEmpty && !edited.isEdited()) {
        // Nothing edited, nothing to change: the file is not written at all.
        if (claim.copy) {
            if (const QString failure = claim.copy->copyContent(path); !failure.isEmpty())
                return copyFailed(failure);
        }
    } else {
        // In place, the checked file is committed behind the worker.
        std::optional<engine::write::PendingReplacement> *later = claim.copy ? nullptr : uncommitted;
        const bool done = isClean ? m_bridge.clearMetadata(path, clean.exif, clean.orientation, clean.gps,
                              clean.comment, clean.iptc, clean.xmp, into, &outcome.shortfalls, opened, later)
                                  : m_bridge.setMetadata(path, metadataDictionary(edited, fileDates), isEmpty,
                                      into, &outcome.shortfalls, opened, later);
        if (!done && claim.copy && claim.copy->fault())
            return { engine::edits::folderFaultWords(*claim.copy->fault()), {}, claim.copy->fault() };
        if (!done)
            return { MetadataOperation::lastFailure(), {}, MetadataOperation::lastFolderFault() };
        outcome.leftAsItWas = MetadataOperation::lastLeftAsItWas();
        // Its dates follow once it has taken the original's place.
        if (uncommitted && *uncommitted)
            return outcome;
    }

    followWithFileDates(claim.copy ? claim.copy->path() : path, *claim.file);
    QString failure;
    if (claim.copy && !m_copies->finish(*claim.copy, &failure))
        return copyFailed(failure);
    return outcome;
}

void BatchRun::followWithFileDates(const QString &target, const BatchFile &file) const
{
    if (!m_request.isEditSystemAttributeDate)
        return;
    const std::optional<Metadata> own = ownDates(file);
    const Metadata *fileDates = own ? &*own : nullptr;
    if (m_request.option != EditingOptions::cleanMetadata)
        updateFileSystemDates(
            target, m_request.metadata, fileDates, m_request.option == EditingOptions::emptyOthers, false);
    else if (m_request.cleanOptions.exif)
        updateFileSystemDates(target, m_request.metadata, fileDates, false, true);
}
