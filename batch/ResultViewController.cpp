// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ResultViewController.h"

#include "batch/CleanMetadataViewController.h"
#include "batch/Result.h"
#include "batch/ShortfallText.h"
#include "common/ContainerPage.h"
#include "common/Globals.h"
#include "common/Localization.h"
#include "common/Promotion.h"
#include "engine/ElapsedTime.h"
#include "platform/Workspace.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ThemeIcon.h"
#include "platform/widgets/Window.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows as tall as their text wrapped at its column's width, which the list
// itself does not tell the style when it asks for a row's height.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style works out a wrapped row's height from the width of the option's rect. Handing it
    // the column's current width, with a height of 1, makes the text wrap there, so the height
    // returned covers every wrapped line. Outside a QTreeView the option is passed on unchanged,
    // through a copy so the caller's option stays as it was.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem sized(option);
        if (const auto *view = qobject_cast<const QTreeView *>(option.widget))
            sized.rect = QRect(0, 0, view->columnWidth(index.column()), 1);
        return QStyledItemDelegate::sizeHint(sized, index);
    }
};

// The folder all the paths lie in, with its closing slash: what every
// listed photo's name leaves out. Empty for paths that share none.
QString commonFolder(const QStringList &paths)
{
    // No paths, nothing shared: photoRow then cuts nothing and shows each path whole.
    if (paths.isEmpty())
        return QString();
    // Starts from the first path's folder with its closing slash, so a match always ends on a
    // folder boundary; for example "/a/b/c.jpg" gives "/a/b/".
    QString common = QFileInfo(paths.first()).path() + QLatin1Char('/');
    for (const QString &path : paths) {
        // Shortens by whole folders until this path begins with it: drop the closing slash, then
        // cut back to just after the slash before it. With "/a/b/" and "/a/x/d.jpg", chopping
        // gives "/a/b" and cutting gives "/a/", which matches. Where no slash is left, lastIndexOf
        // gives -1 and the text empties, so paths with nothing in common share "".
        while (!common.isEmpty() && !path.startsWith(common)) {
            common.chop(1);
            common.truncate(common.lastIndexOf(QLatin1Char('/')) + 1);
        }
    }
    return common;
}

// The path's text in the list, and the whole path it keeps for the
// clipboard and its tooltip.
QTreeWidgetItem *photoRow(const QString &path, const QString &shared, const QString &details)
{
    // Column 0 shows the path without the shared prefix, in the platform's separators, and column
    // 1 shows the details. shared must be a prefix of path, which holds because it comes from
    // commonFolder over these same paths.
    auto *row = new QTreeWidgetItem({ QDir::toNativeSeparators(path.mid(shared.size())), details });
    // The whole path is kept under UserRole because the shown text is cut and may be elided;
    // clickedCopyFailedPhotos reads it back from here.
    row->setData(0, Qt::UserRole, path);
    row->setToolTip(0, QDir::toNativeSeparators(path));
    // Photos that a folder stopped pass no details, since their reason stands on the folder's row,
    // so they get no second tooltip.
    if (!details.isEmpty())
        row->setToolTip(1, details);
    return row;
}

} // namespace

// Builds the whole page once; the texts come last, and the recommendation box starts collapsed
// until showEvent picks an application.
ResultViewController::ResultViewController(QWidget *parent)
    : QWidget(parent)
{
    // No margins on the outer layout, so boxParent fills the page; the page's own margins are set
    // on boxParent's layout.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    boxParent = new QFrame(this);
    outer->addWidget(boxParent);
    auto *page = new QVBoxLayout(boxParent);
    page->setContentsMargins(40, 30, 40, 30);
    page->setSpacing(16);

    lblMetadataEditingProcessingSummary = new QLabel(boxParent);
    QFont heading = lblMetadataEditingProcessingSummary->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    lblMetadataEditingProcessingSummary->setFont(heading);
    page->addWidget(lblMetadataEditingProcessingSummary, 0, Qt::AlignHCenter);

    boxResult = new QFrame(boxParent);
    boxResult->setFrameShape(QFrame::StyledPanel);
    auto *result = new QHBoxLayout(boxResult);
    imageViewResult = new QLabel(boxResult);
    // The ok icon to begin with; displayResult swaps in the warning icon when anything failed or
    // fell short.
    imageViewResult->setPixmap(platform::themeIcon(QStringLiteral("dialog-ok")).pixmap(ResultIconSize));
    result->addWidget(imageViewResult, 0, Qt::AlignTop);
    auto *summary = new QVBoxLayout;
    lblBatchProcess = new QLabel(boxResult);
    QFont status = lblBatchProcess->font();
    status.setBold(true);
    lblBatchProcess->setFont(status);
    summary->addWidget(lblBatchProcess);
    lblPhotosSaved = new QLabel(boxResult);
    summary->addWidget(lblPhotosSaved);

    auto *grid = new QGridLayout;
    // Each call puts a label and its value on the grid's next row, so the order of the calls is
    // the order the rows appear in. The values can be selected, so a number or the folder can be
    // copied.
    const auto addRow = [&](QPointer<QLabel> &label, QPointer<QLabel> &value) {
        const int row = grid->rowCount();
        label = new QLabel(boxResult);
        value = new QLabel(boxResult);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
    };
    addRow(lblPhotosSelected, lblValuePhotosSelected);
    addRow(lblPhotosEdited, lblValuePhotosEdited);
    addRow(lblPhotosNotChanged, lblValuePhotosNotChanged);
    addRow(lblPhotosIncomplete, lblValuePhotosIncomplete);
    addRow(lblPhotosUnchanged, lblValuePhotosUnchanged);
    addRow(lblPhotosSkipped, lblValuePhotosSkipped);
    addRow(lblTimeElapsed, lblValueTimeElapsed);
    addRow(lblOutputFolder, lblValueOutputFolder);
    lblValueOutputFolder->setWordWrap(true);
    // Only the value column takes spare width, so a long output folder wraps there and the labels
    // keep their width.
    grid->setColumnStretch(1, 1);
    summary->addLayout(grid);

    boxFailedPhotos = new QFrame(boxResult);
    auto *failed = new QVBoxLayout(boxFailedPhotos);
    failed->setContentsMargins(0, 8, 0, 0);
    listFailedPhotos = new QTreeWidget(boxFailedPhotos);
    listFailedPhotos->setColumnCount(2);
    // A folder's row and the photos under it stay open.
    listFailedPhotos->setRootIsDecorated(false);
    listFailedPhotos->setItemsExpandable(false);
    listFailedPhotos->setAlternatingRowColors(true);
    // Several rows can be selected, but the copy button copies every row whatever is selected.
    listFailedPhotos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A name wider than its column, which fitNameColumn caps, keeps both its start and its file
    // name visible.
    listFailedPhotos->setTextElideMode(Qt::ElideMiddle);
    // What a photo lacks is read whole, over as many lines as its column
    // gives, and laid out again when that width changes.
    listFailedPhotos->setWordWrap(true);
    // Only the details column can hold several lines, so only it needs the wrapping delegate.
    listFailedPhotos->setItemDelegateForColumn(1, new WrappingDelegate(listFailedPhotos));
    // The view keeps the row heights it measured, so it is laid out again when a column changes
    // width, to ask the delegate for heights at the new width. The list is the connection's
    // context, so the connection ends with it.
    connect(listFailedPhotos->header(), &QHeaderView::sectionResized, listFailedPhotos,
        [list = listFailedPhotos.data()] { list->doItemsLayout(); });
    // Lets eventFilter see the viewport's resizes and refit the name column.
    listFailedPhotos->viewport()->installEventFilter(this);
    // A fixed height: rows beyond it scroll.
    listFailedPhotos->setMinimumHeight(FailedPhotosListHeight);
    listFailedPhotos->setMaximumHeight(FailedPhotosListHeight);
    // The details column takes whatever width the name column leaves.
    listFailedPhotos->header()->setStretchLastSection(true);
    failed->addWidget(listFailedPhotos);
    btnCopyFailedPhotos = new QPushButton(boxFailedPhotos);
    failed->addWidget(btnCopyFailedPhotos, 0, Qt::AlignRight);
    // Hidden until showListedPhotos finds rows to list.
    boxFailedPhotos->hide();
    summary->addWidget(boxFailedPhotos);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOpenFinder
        = new QPushButton(platform::themeIcon(QStringLiteral("document-open-folder")), QString(), boxResult);
    btnFinish = new QPushButton(platform::themeIcon(QStringLiteral("dialog-ok")), QString(), boxResult);
    // The default button, so Enter finishes.
    btnFinish->setDefault(true);
    buttons->addWidget(btnOpenFinder);
    buttons->addWidget(btnFinish);
    summary->addLayout(buttons);
    result->addLayout(summary, 1);
    page->addWidget(boxResult);

    boxPromotion = new QFrame(boxParent);
    boxPromotion->setFrameShape(QFrame::StyledPanel);
    auto *promotion = new QHBoxLayout(boxPromotion);
    imgViewPromotion = new QLabel(boxPromotion);
    // As wide as the icon is tall, which makes its place square.
    imgViewPromotion->setFixedWidth(PromotionIconHeight);
    promotion->addWidget(imgViewPromotion);
    auto *about = new QVBoxLayout;
    lblRecommendedApp = new QLabel(boxPromotion);
    lblRecommendedAppName = new QLabel(boxPromotion);
    // The same bold font as the batch status line.
    lblRecommendedAppName->setFont(status);
    lblRecommendedAppTitle = new QLabel(boxPromotion);
    lblRecommendedAppTitle->setWordWrap(true);
    about->addWidget(lblRecommendedApp);
    about->addWidget(lblRecommendedAppName);
    about->addWidget(lblRecommendedAppTitle);
    promotion->addLayout(about, 1);
    btnDownloadRecommendedApp = new QPushButton(boxPromotion);
    btnDownloadRecommendedApp->setIconSize(QSize(48, 48));
    promotion->addWidget(btnDownloadRecommendedApp);
    page->addWidget(boxPromotion);
    page->addStretch(1);

    // The four buttons each lead to one handler; none of them takes part in laying out the page.
    connect(btnOpenFinder, &QPushButton::clicked, this, &ResultViewController::clickedOpenFinder);
    connect(btnCopyFailedPhotos, &QPushButton::clicked, this, &ResultViewController::clickedCopyFailedPhotos);
    connect(btnFinish, &QPushButton::clicked, this, &ResultViewController::clickedFinish);
    connect(
        btnDownloadRecommendedApp, &QPushButton::clicked, this, &ResultViewController::clickedRecommendedApp);

    setUpTexts();
    configurePromotion(true);
}

ResultViewController *ResultViewController::shared()
{
    return platform::ScreenRegistry::instance().sharedInstance<ResultViewController>();
}

// Runs once, from the constructor; displayResult replaces the status text and the numbers but
// leaves these labels alone.
void ResultViewController::setUpTexts()
{
    lblMetadataEditingProcessingSummary->setText(localizedString("QX_ID_54"));
    lblPhotosSelected->setText(localizedString("QX_ID_55"));
    lblPhotosEdited->setText(localizedString("QX_ID_56"));
    lblPhotosNotChanged->setText(localizedString("QX_ID_285"));
    lblPhotosIncomplete->setText(localizedString("QX_ID_294"));
    lblPhotosUnchanged->setText(localizedString("QX_ID_300"));
    lblPhotosSkipped->setText(localizedString("QX_ID_57"));
    lblTimeElapsed->setText(localizedString("QX_ID_53"));
    lblOutputFolder->setText(localizedString("QX_ID_58"));
    btnOpenFinder->setText(localizedString("QX_ID_59"));
    listFailedPhotos->setHeaderLabels({ localizedString("QX_ID_249"), localizedString("QX_ID_287") });
    btnCopyFailedPhotos->setText(localizedString("QX_ID_288"));
    btnFinish->setText(localizedString("QX_ID_60"));
    lblRecommendedApp->setText(localizedString("QX_ID_61") + QLatin1Char(':'));
}

void ResultViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page appears it asks for the next application; when there is none, the box
    // collapses.
    promotionalApp = Promotion::shared().nextPromotionalApp();
    configurePromotion(!promotionalApp);
}

void ResultViewController::setTitleButtons(bool shown)
{
    // Only while the page stands in a window of its own kind (the main
    // window), never on a page that is not placed anywhere.
    if (!parentWidget())
        return;
    // The same value goes to both of the window's button flags.
    platform::Window::setTitleButtons(window(), shown, shown);
}

void ResultViewController::displayResult()
{
    // The buttons go even when no result is stored; only returnToHome brings them back.
    setTitleButtons(false);
    // A copy, so the labels are filled from one fixed result.
    const std::optional<Result> result = batchResult();
    // No result: every label keeps what it said before.
    if (!result)
        return;
    // The count, then a noun whose key depends on the count (1 takes one key, any other count, 0
    // included, the other), then the phrase.
    const auto counted = [](qint64 count, const char *phrase) {
        return QString::number(count) + QLatin1Char(' ')
            + localizedString(count == 1 ? "QX_ID_249" : "QX_ID_250") + QLatin1Char(' ')
            + localizedString(phrase);
    };
    // Every photo done means every photo edited with all that was asked;
    // what went wrong is told before a stop.
    const qint64 failed = result->failedPhotos.size();
    const qint64 incomplete = result->incompletePhotos.size();
    // Of those, the photos in which nothing changed have a row of their own.
    const qint64 changedIncomplete = std::count_if(result->incompletePhotos.begin(),
        result->incompletePhotos.end(), [](const IncompletePhoto &photo) { return !photo.leftAsItWas; });
    QStringList problems;
    if (failed > 0)
        problems << counted(failed, "QX_ID_286");
    // After failures the incomplete count drops the noun so it is not said twice: with 2 failed
    // and 3 incomplete the line reads "2 <noun> <failed phrase>, 3 <incomplete phrase>".
    if (incomplete > 0) {
        problems << (failed > 0
                ? QString::number(incomplete) + QLatin1Char(' ') + localizedString("QX_ID_293")
                : counted(incomplete, "QX_ID_293"));
    }
    // Problems come first. Otherwise, for example, 10 marked, 8 edited and 2 unchanged takes the
    // all-done text; 7 edited, 2 unchanged and 1 skipped after a stop takes the other.
    if (!problems.isEmpty())
        lblBatchProcess->setText(problems.join(QStringLiteral(", ")));
    else if (result->totalEditedPhotos + result->unchangedPhotos == result->totalPhotos)
        lblBatchProcess->setText(localizedString("QX_ID_248"));
    else
        lblBatchProcess->setText(localizedString("QX_ID_247"));
    // The warning icon shows whenever any photo failed or fell short.
    imageViewResult->setPixmap(
        platform::themeIcon(QLatin1String(problems.isEmpty() ? "dialog-ok" : "dialog-warning"))
            .pixmap(ResultIconSize));
    lblPhotosSaved->setText(counted(result->processedPhotos, "QX_ID_251"));
    lblValuePhotosSelected->setText(QString::number(result->totalPhotos));
    lblValuePhotosEdited->setText(QString::number(result->totalEditedPhotos));
    // The not-changed row counts the failed photos.
    lblValuePhotosNotChanged->setText(QString::number(failed));
    // Counts only the short photos in which something changed: of 3 incomplete, 1 left as it was,
    // it shows 2, and the row hides at 0. All 3 still appear in the list.
    lblValuePhotosIncomplete->setText(QString::number(changedIncomplete));
    lblPhotosIncomplete->setVisible(changedIncomplete > 0);
    lblValuePhotosIncomplete->setVisible(changedIncomplete > 0);
    lblValuePhotosUnchanged->setText(QString::number(result->unchangedPhotos));
    lblPhotosUnchanged->setVisible(result->unchangedPhotos > 0);
    lblValuePhotosUnchanged->setVisible(result->unchangedPhotos > 0);
    showListedPhotos(*result);
    lblValuePhotosSkipped->setText(QString::number(result->totalSkippedPhotos));
    lblValueTimeElapsed->setText(timeString(result->timeElapsedInSeconds));
    // Files changed in place have no folder to show, so the button is disabled. With no
    // destination URL the text is empty but the button stays on, and clickedOpenFinder then does
    // nothing.
    if (result->isKeepSourceFolderPath) {
        lblValueOutputFolder->setText(localizedString("QX_ID_252"));
        btnOpenFinder->setEnabled(false);
    } else {
        lblValueOutputFolder->setText(
            result->destinationURL ? result->destinationURL->toLocalFile() : QString());
        btnOpenFinder->setEnabled(true);
    }
}

void ResultViewController::showListedPhotos(const Result &result)
{
    // clear() deletes the rows of the batch before.
    listFailedPhotos->clear();
    // One shared folder for both lists, so failed and short photos are cut by the same prefix.
    QStringList paths;
    for (const FailedPhoto &failure : result.failedPhotos)
        paths << failure.path;
    for (const IncompletePhoto &photo : result.incompletePhotos)
        paths << photo.path;
    const QString shared = commonFolder(paths);

    QList<QTreeWidgetItem *> rows;
    // One row for each folder that stopped photos, where the first of them
    // stands, the photos under it.
    QList<std::pair<engine::FolderFault, QTreeWidgetItem *>> folders;
    // Folders are kept in the order they are first met, and each folder's row goes into rows where
    // its first photo stands. Later photos of the same folder join it, even with other rows in
    // between. Folders are matched with FolderFault's ==.
    for (const FailedPhoto &failure : result.failedPhotos) {
        if (!failure.folderFault) {
            rows << photoRow(failure.path, shared, failure.reason);
            continue;
        }
        auto folder = std::find_if(folders.begin(), folders.end(),
            [&](const auto &entry) { return entry.first == *failure.folderFault; });
        // First photo of this folder: an empty row now, its text set once all its photos are
        // counted; the folder's path becomes its tooltip.
        if (folder == folders.end()) {
            auto *row = new QTreeWidgetItem;
            row->setToolTip(0, QDir::toNativeSeparators(failure.folderFault->folder));
            rows << row;
            folder = folders.insert(folders.end(), { *failure.folderFault, row });
        }
        // No details on the child: the folder's row says why.
        folder->second->addChild(photoRow(failure.path, shared, QString()));
    }
    // For example, 4 photos under a folder take the plural pattern, filled with the capitalised
    // words and "4"; a single photo takes the singular pattern with the words alone.
    for (const auto &[fault, row] : folders) {
        QString words = engine::folderFaultWords(fault);
        words[0] = words[0].toUpper();
        const int count = row->childCount();
        row->setText(0,
            count == 1 ? localizedString("QX_ID_298").arg(words)
                       : localizedString("QX_ID_299").arg(words, QString::number(count)));
        // Kept for the copy: each photo under this row takes these words as its reason.
        row->setData(1, Qt::UserRole, words);
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
    }
    // Short photos come after all failed and folder rows. Each shortfall line becomes one line of
    // the details, with a leading line when nothing in the file changed.
    for (const IncompletePhoto &photo : result.incompletePhotos) {
        QStringList lines = shortfallLines(photo.shortfalls);
        if (photo.leftAsItWas)
            lines.prepend(localizedString("QX_ID_301"));
        rows << photoRow(photo.path, shared, lines.join(QLatin1Char('\n')));
    }
    // The list takes ownership of the rows. Rows are added before a folder's row spans both
    // columns, because setFirstColumnSpanned does nothing for an item that is not yet in a tree.
    listFailedPhotos->addTopLevelItems(rows);
    // What a folder's row says reads across both columns.
    for (const auto &[fault, row] : folders)
        row->setFirstColumnSpanned(true);
    // The user cannot open or close rows, so the rows are opened here, or a folder's photos would
    // stay hidden.
    listFailedPhotos->expandAll();
    // The names are measured only once the rows are in the list.
    fitNameColumn();
    // The box shows only when there is at least one row.
    boxFailedPhotos->setVisible(!rows.isEmpty());
}

void ResultViewController::fitNameColumn()
{
    // The widest photo's name, under its folder's row where it has one; a
    // folder's row reads across both columns and is left out.
    const QFontMetrics metrics = listFailedPhotos->fontMetrics();
    // Padding: the focus frame's margin on each side plus 8 pixels.
    const int padding = 2 * listFailedPhotos->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    int widest = 0;
    // A name's width is its text, plus one indentation step for each level below the top, plus the
    // padding.
    const auto measure = [&](const QTreeWidgetItem *row, int depth) {
        widest = std::max(widest,
            metrics.horizontalAdvance(row->text(0)) + depth * listFailedPhotos->indentation() + padding);
    };
    for (int i = 0; i < listFailedPhotos->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = listFailedPhotos->topLevelItem(i);
        // A top row with photos under it is a folder's row and is skipped; a top row without them
        // is a photo.
        if (row->childCount() == 0)
            measure(row, 0);
        for (int j = 0; j < row->childCount(); ++j)
            measure(row->child(j), 1);
    }
    // A name longer than the most is elided in the middle rather than
    // pushing the reasons away.
    const int most = std::max(FailedPhotoPathWidth, listFailedPhotos->viewport()->width() * 3 / 5);
    listFailedPhotos->setColumnWidth(0, std::min(widest, most));
}

bool ResultViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The list's width is known once it is laid out, and changes with the
    // window's.
    if (watched == listFailedPhotos->viewport() && event->type() == QEvent::Resize)
        fitNameColumn();
    return QWidget::eventFilter(watched, event);
}

void ResultViewController::clickedCopyFailedPhotos()
{
    // A line per photo: the whole path from UserRole, a tab, then the details, their lines joined
    // by "; ". A folder's row gives no line of its own; each of its photos takes the words that
    // row keeps. The text ends with a newline.
    QStringList lines;
    const auto addLine = [&](const QTreeWidgetItem *row, const QString &details) {
        lines << row->data(0, Qt::UserRole).toString() + QLatin1Char('\t')
                + details.split(QLatin1Char('\n')).join(QStringLiteral("; "));
    };
    for (int i = 0; i < listFailedPhotos->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = listFailedPhotos->topLevelItem(i);
        if (row->childCount() == 0)
            addLine(row, row->text(1));
        for (int j = 0; j < row->childCount(); ++j)
            addLine(row->child(j), row->data(1, Qt::UserRole).toString());
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void ResultViewController::configurePromotion(bool nothingToRecommend)
{
    // Collapsed: zero heights and hidden, so the box takes no space on the page.
    if (nothingToRecommend) {
        boxPromotion->setFixedHeight(0);
        imgViewPromotion->setFixedHeight(0);
        btnDownloadRecommendedApp->setFixedHeight(0);
        boxPromotion->hide();
        return;
    }
    boxPromotion->setFixedHeight(PromotionBoxHeight);
    imgViewPromotion->setFixedHeight(PromotionIconHeight);
    btnDownloadRecommendedApp->setFixedHeight(PromotionButtonHeight);
    boxPromotion->show();
    // When asked to show with no application chosen, the box shows a default-made PromotionalApp
    // instead.
    const PromotionalApp none;
    const PromotionalApp &app = promotionalApp ? *promotionalApp : none;
    imgViewPromotion->setPixmap(app.icon ? app.icon->pixmap(PromotionIconHeight) : QPixmap());
    lblRecommendedAppName->setText(app.title);
    lblRecommendedAppTitle->setText(app.subTitle);

    const QIcon storeIcon = QIcon::fromTheme(QStringLiteral("system-software-install"));
    // Three cases. Not from the store: text with its own green style. From the store without the
    // theme icon: text with the style cleared. From the store with the icon: the icon only. Each
    // case sets icon, text and style, because the button is reused from one showing to the next.
    if (!app.isAppstore || storeIcon.isNull()) {
        // A download label; also where the desktop has no software-centre icon.
        btnDownloadRecommendedApp->setIcon(QIcon());
        btnDownloadRecommendedApp->setText(localizedString("QX_ID_143"));
        btnDownloadRecommendedApp->setStyleSheet(app.isAppstore
                ? QString()
                : QStringLiteral(
                    "QPushButton { color: white; background-color: #34c759; padding: 4px 12px; }"));
    } else {
        btnDownloadRecommendedApp->setText(QString());
        btnDownloadRecommendedApp->setStyleSheet(QString());
        btnDownloadRecommendedApp->setIcon(storeIcon);
    }
}

void ResultViewController::clickedOpenFinder()
{
    const std::optional<Result> result = batchResult();
    // No result, or no destination folder: nothing to open.
    if (!result || !result->destinationURL)
        return;
    const QString folder = result->destinationURL->toLocalFile();
    // Shows the folder in the file manager; when the URL is not a local file, or revealing fails,
    // it opens the URL instead.
    if (folder.isEmpty() || !platform::Workspace::reveal({ folder }))
        platform::Workspace::openUrl(*result->destinationURL);
}

void ResultViewController::clickedFinish()
{
    // Clears everything first, then shows the dashboard.
    returnToHome();
    showContainerPage(ContainerPage::dashboard);
}

void ResultViewController::returnToHome()
{
    // The signal goes out last, so whatever answers it finds the file lists and the clean options
    // already emptied.
    setTitleButtons(true);
    displayedFiles().clear();
    allFiles().clear();
    CleanMetadataViewController::shared()->resetOptions();
    emit returnedToHome();
}

void ResultViewController::clickedRecommendedApp()
{
    // Does nothing unless the application has a URL.
    if (promotionalApp && promotionalApp->url)
        platform::Workspace::openUrl(*promotionalApp->url);
}
