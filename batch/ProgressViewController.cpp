// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ProgressViewController.h"

#include "batch/BatchFlags.h"
#include "batch/Result.h"
#include "batch/ResultViewController.h"
#include "common/ContainerPage.h"
#include "common/Localization.h"
#include "engine/ElapsedTime.h"
#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/widgets/Alert.h"
#include "platform/widgets/Presenter.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ThemeIcon.h"
#include "platform/widgets/Window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

ProgressViewController::ProgressViewController(QWidget *parent)
    : QWidget(parent)
    , m_timerTimeElapsed(
          1000, [this] { runTimer(); }, this)
{
    // The sheet opens at this size; present() sets it again each time it is shown.
    resize(SheetSize);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    lblProgress = new QLabel(this);
    QFont heading = lblProgress->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblProgress->setFont(heading);
    outer->addWidget(lblProgress);

    auto *body = new QHBoxLayout;
    imgView = new QLabel(this);
    imgView->setFixedSize(100, 100);
    imgView->setAlignment(Qt::AlignCenter);
    body->addWidget(imgView, 0, Qt::AlignTop);

    auto *grid = new QGridLayout;
    // Each call adds a caption and a value label on a new grid row. It fills the two QPointer
    // members passed by reference, so setUpTexts() and the progress slots reach the same labels
    // later.
    const auto addRow = [&](QPointer<QLabel> &label, QPointer<QLabel> &value) {
        const int row = grid->rowCount();
        label = new QLabel(this);
        value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
    };
    addRow(lblTotalSelectedPhotos, lblValueTotalSelectedPhotos);
    addRow(lblPhotosProcessed, lblValuePhotosProcessed);
    addRow(lblApplyingMetadataChangesOn, lblPath);
    // A long path must not widen the sheet.
    lblPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addRow(lblProcessCompleted, lblValueProcessCompleted);
    addRow(lblTimeElapsed, lblValueTimeElapsed);
    grid->setColumnStretch(1, 1);
    body->addLayout(grid, 1);
    outer->addLayout(body);

    progressIndicator = new QProgressBar(this);
    progressIndicator->setRange(0, 100);
    progressIndicator->setTextVisible(false);
    outer->addWidget(progressIndicator);

    btnStop = new QPushButton(platform::themeIcon(QStringLiteral("process-stop")), QString(), this);
    outer->addWidget(btnStop, 0, Qt::AlignRight);
    connect(btnStop, &QPushButton::clicked, this, &ProgressViewController::clickedStop);

    // This runs last, because it writes into labels that every earlier addRow and the button made.
    setUpTexts();
}

ProgressViewController::~ProgressViewController()
{
    // The future is valid only once startProcess() has launched a job. A sheet that never ran a
    // batch has nothing to stop or wait for.
    if (!m_jobDone.valid())
        return;
    // Stopped is set before paused is cleared. A worker that wakes from a pause then sees the stop
    // at once instead of starting another file.
    BatchFlags::shared().setProcessStopped(true);
    BatchFlags::shared().setProcessPaused(false);
    // This blocks until the job's last step, done->set_value(), so its thread no longer runs batch
    // work on this object's behalf.
    m_jobDone.wait();
    BatchFlags::shared().isProcessRunning = false;
}

ProgressViewController *ProgressViewController::shared()
{
    return platform::ScreenRegistry::instance().sharedInstance<ProgressViewController>();
}

void ProgressViewController::setUpTexts()
{
    lblProgress->setText(localizedString("QX_ID_47"));
    lblTotalSelectedPhotos->setText(localizedCaption("QX_ID_48"));
    lblPhotosProcessed->setText(localizedCaption("QX_ID_49"));
    lblApplyingMetadataChangesOn->setText(localizedCaption("QX_ID_50"));
    btnStop->setText(localizedString("QX_ID_51"));
    lblProcessCompleted->setText(localizedCaption("QX_ID_52"));
    lblTimeElapsed->setText(localizedCaption("QX_ID_53"));
}

void ProgressViewController::present(QWidget *host)
{
    // The host is kept so that dismissProgress() can make its window resizable again. It is a
    // QPointer, so a host that is gone by then is skipped.
    m_host = host;
    // The window keeps its size while the sheet stands over it.
    platform::Window::setResizable(host, false);
    resize(SheetSize);
    platform::Presenter::presentAsSheet(host, this);
}

void ProgressViewController::startProcess(EditingOptions editingOption, const Metadata &metadata,
    const FileInfo & /*fileInfo*/, const CleanMetadata &cleanOptions,
    const std::optional<QUrl> &destinationURL, bool isKeepSourceFolderPath)
{
    BatchFlags &flags = BatchFlags::shared();
    // A second start while a batch runs is ignored. The flag is cleared again only by
    // finishProcess() or the destructor.
    if (flags.isProcessRunning)
        return;
    flags.isProcessRunning = true;
    flags.setProcessStopped(false);
    flags.setProcessPaused(false);
    m_processedPhotos = 0;
    m_totalPhotos = 0;
    m_totalEditedPhotos = 0;
    m_totalSkippedPhotos = 0;
    // Elapsed time starts at one second, not zero. Each timer tick adds one more.
    m_timeElapsedInSeconds = 1.0;

    auto run = std::make_shared<BatchRun>(
        BatchRequest::take(editingOption, metadata, cleanOptions, destinationURL, isKeepSourceFolderPath),
        m_workers);
    // The total comes from the snapshot BatchRequest::take() made, not from the list as it may
    // change later.
    m_totalPhotos = run->request().files.size();

    // Every event only posts its work to the GUI thread, so the batch's thread never waits for the
    // display.
    BatchEvents events;
    events.started = [this](qint64 total) {
        platform::MainQueue::post(this, [this, total] { prepareProgressDisplay(total); });
    };
    events.fileStarted = [this](qint64 index, const QString &path) {
        platform::MainQueue::post(this, [this, index, path] { showCurrentFile(index, path); });
    };
    events.thumbnailMade = [this](qint64 index, const QImage &thumbnail) {
        platform::MainQueue::post(this, [this, index, thumbnail] { showThumbnail(index, thumbnail); });
    };
    events.progressed = [this](double percent) {
        platform::MainQueue::post(this, [this, percent] { updateProgress(percent); });
    };
    // The test hook is copied into the events, so it runs on the batch's thread before each file.
    events.beforeFile = m_beforeFile;

    auto done = std::make_shared<std::promise<void>>();
    // The destructor waits on this future; the job fulfils it only after posting finishProcess().
    m_jobDone = done->get_future();
    // The batch's thread waits for its workers, whose thumbnails Qt scales
    // on its global pool: it must not hold a thread of that pool.
    platform::GlobalQueue::runLong([this, run, done, events = std::move(events)] {
        // This runs on the long-running thread and returns when every file is done or the stop
        // flag ends the batch.
        const BatchCounts counts = run->run(BatchFlags::shared(), events);
        const BatchRequest &request = run->request();
        platform::MainQueue::post(this,
            [this, counts, destination = request.destinationURL, inPlace = request.isKeepSourceFolderPath] {
                finishProcess(counts, destination, inPlace);
            });
        done->set_value();
    });
}

void ProgressViewController::prepareProgressDisplay(qint64 total)
{
    lblValueTotalSelectedPhotos->setText(QString::number(total));
    lblValuePhotosProcessed->setText(QString::number(0));
    progressIndicator->setValue(0);
    lblValueProcessCompleted->setText(QStringLiteral("0 %"));
    lblValueTimeElapsed->setText(QStringLiteral("approx"));
    lblPath->clear();
    lblPath->setToolTip(QString());
    imgView->clear();
    // A new batch's first thumbnail, index 0, must not be ignored as older than the previous
    // batch's last one.
    m_thumbnailIndex = -1;
    restartTimer();
}

void ProgressViewController::showCurrentFile(qint64 index, const QString &path)
{
    lblValuePhotosProcessed->setText(QString::number(index));
    lblPath->setText(path);
    lblPath->setToolTip(path);
}

void ProgressViewController::showThumbnail(qint64 index, const QImage &thumbnail)
{
    // With several workers, thumbnails can arrive out of order. If file 5's thumbnail is shown and
    // file 3's arrives later, file 3's is dropped.
    if (index < m_thumbnailIndex)
        return;
    m_thumbnailIndex = index;
    // A null image clears the view instead of keeping the previous file's picture.
    imgView->setPixmap(thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail));
}

void ProgressViewController::updateProgress(double percent)
{
    progressIndicator->setValue(int(std::lround(percent)));
    // The percentage is rounded before it is formatted; for example, 42.6 shows as "43.0 %", and
    // the bar gets 43.
    lblValueProcessCompleted->setText(QString::number(std::round(percent), 'f', 1) + QStringLiteral(" %"));
    // The elapsed time shown changes only when progress is reported, not on each timer tick.
    lblValueTimeElapsed->setText(timeString(m_timeElapsedInSeconds));
}

void ProgressViewController::runTimer()
{
    m_timeElapsedInSeconds += 1.0;
}

void ProgressViewController::restartTimer()
{
    // Stopping first makes the next tick a full second after this call, not whatever remained of
    // the old interval.
    m_timerTimeElapsed.stop();
    m_timerTimeElapsed.start();
}

void ProgressViewController::clickedStop()
{
    // Only one stop question is open at a time, and none is asked once the batch has ended.
    if (m_stopQuestion || !BatchFlags::shared().isProcessRunning)
        return;
    // The pause lets the file in work finish and holds the batch before its next file while the
    // user decides.
    BatchFlags::shared().setProcessPaused(true);
    m_timerTimeElapsed.stop();

    auto *alert = new platform::Alert(this);
    alert->setMessageText(localizedString("QX_ID_245"));
    alert->setInformativeText(localizedString("QX_ID_246"));
    alert->addButton(localizedString("QX_ID_200"));
    const int stop = alert->addButton(localizedString("QX_ID_199"));
    // Escape goes on with the batch rather than ending it.
    alert->setCancelResponse(platform::Alert::FirstButton);
    alert->setAlertStyle(platform::Alert::Style::Warning);
    m_stopQuestion = alert;
    alert->beginSheet(window(), [this, stop](int response) {
        // The callback runs for either answer, including the forced answer finishProcess() gives
        // an open question.
        BatchFlags &flags = BatchFlags::shared();
        if (response == stop)
            flags.setProcessStopped(true);
        // A batch that ended while the question was open keeps its time.
        if (flags.isProcessRunning)
            restartTimer();
        // Paused is cleared last, so a worker resuming here already sees the stop chosen just
        // above.
        flags.setProcessPaused(false);
    });
}

void ProgressViewController::finishProcess(
    const BatchCounts &counts, const std::optional<QUrl> &destinationURL, bool isKeepSourceFolderPath)
{
    // This is cleared before the open question is closed, so that question's callback sees no
    // running batch and does not restart the timer.
    BatchFlags::shared().isProcessRunning = false;
    // A question still open when the last file is done has nothing to stop.
    if (m_stopQuestion)
        m_stopQuestion->done(platform::Alert::FirstButton);
    dismissProgress();
    m_timerTimeElapsed.stop();
    m_processedPhotos = counts.processed;
    m_totalEditedPhotos = counts.edited;
    // Every file that was not processed counts as skipped; for example, 10 files with 7 processed
    // gives 3 skipped.
    m_totalSkippedPhotos = m_totalPhotos - m_processedPhotos;
    // The Result is stored before processFinished is emitted, so listeners and the result page
    // read this batch's figures.
    batchResult() = Result { m_processedPhotos, m_totalPhotos, m_timeElapsedInSeconds, m_totalEditedPhotos,
        m_totalSkippedPhotos, destinationURL, isKeepSourceFolderPath, counts.failures, counts.incomplete,
        counts.unchanged };
    emit processFinished();
    // The posted call has this sheet as its context and runs after the sheet has closed.
    platform::MainQueue::after(ShowResultDelayMs, this, [this] { showResult(); });
}

void ProgressViewController::showResult()
{
    showContainerPage(ContainerPage::result);
    ResultViewController::shared()->displayResult();
}

void ProgressViewController::dismissProgress()
{
    platform::Presenter::dismiss(this);
    // The host may be gone already, since it is held as a QPointer.
    if (m_host)
        platform::Window::setResizable(m_host, true);
}
