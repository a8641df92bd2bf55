// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetViewController.h"

#include "common/AppHelpers.h"
#include "common/AppSettings.h"
#include "common/Localization.h"
#include "controls/EditableTextField.h"
#include "editor/DateTimeViewController.h"
#include "editor/EditLocationViewController.h"
#include "editor/MetadataEditorViewController.h"
#include "editor/PresetTableCellView.h"
#include "engine/Metadata.h"
#include "platform/MainQueue.h"
#include "platform/Settings.h"
#include "platform/widgets/Alert.h"
#include "platform/widgets/Presenter.h"
#include "platform/widgets/ScreenFittingArea.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ThemeIcon.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The details panel belongs to the browser, which builds on this library:
// it is made by its identifier, and its form is found inside it.
const QString DetailsPanelIdentifier = QStringLiteral("MetadataDetailsViewController");

constexpr int ListWidth = 250;

} // namespace

PresetViewController::PresetViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PresetViewController"));
    // The form lives inside the details panel made by the registry. Without it the editor cannot
    // work, so a missing form stops the program instead of continuing.
    metadataVC = platform::ScreenRegistry::instance().create(DetailsPanelIdentifier);
    m_form = metadataVC->findChild<MetadataEditorViewController *>();
    if (!m_form)
        qFatal("The details panel holds no editing form");
    // A preset form marks nothing as edited, and its date popover offers
    // every kind of rule without an original date.
    m_form->setPreset(true);
    m_form->sharedDateTime()->isPreset = true;
    m_form->sharedLocationEditor()->isPreset = true;

    buildLayout();
    setUpTexts();
    loadStoredPresets();
}

PresetViewController::~PresetViewController() = default;

MetadataEditorViewController *PresetViewController::presetForm() const
{
    return m_form;
}

PresetViewController *PresetViewController::shared()
{
    return platform::ScreenRegistry::instance().sharedInstance<PresetViewController>();
}

void PresetViewController::buildLayout()
{
    // The list and the form, on a page that scrolls where the screen is too
    // small for their least size.
    auto *page = new QWidget;
    lblPresets = new QLabel(page);
    QFont heading = lblPresets->font();
    heading.setBold(true);
    lblPresets->setFont(heading);

    tableView = new QListWidget(page);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setAlternatingRowColors(true);
    tableView->setFixedWidth(ListWidth);
    // A selection change shows the chosen preset in the form. reloadTable blocks this signal while
    // it rebuilds the list and then calls the slot once itself.
    connect(tableView, &QListWidget::itemSelectionChanged, this, &PresetViewController::showSelectedPreset);

    btnAdd = new QPushButton(platform::themeIcon(QStringLiteral("list-add")), QString(), page);
    connect(btnAdd, &QPushButton::clicked, this, &PresetViewController::addPreset);
    btnRemove = new QPushButton(platform::themeIcon(QStringLiteral("list-remove")), QString(), page);
    connect(btnRemove, &QPushButton::clicked, this, &PresetViewController::removeSelectedPreset);
    btnSort = new QPushButton(platform::themeIcon(QStringLiteral("view-sort")), QString(), page);
    connect(btnSort, &QPushButton::clicked, this, &PresetViewController::showSortMenu);
    // With auto-default off, pressing Enter in a name or form field does not click one of these
    // buttons.
    for (QPushButton *button : { btnAdd.data(), btnRemove.data(), btnSort.data() })
        button->setAutoDefault(false);

    containerView = new QWidget(page);
    // The whole details panel, not just the form, fills the container, so the panel's own layout
    // is kept.
    pinSubview(containerView, metadataVC);

    btnSave = new QPushButton(platform::themeIcon(QStringLiteral("document-save")), QString(), page);
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, [this] { saveSelectedPreset(false); });
    btnSaveAndApply = new QPushButton(platform::themeIcon(QStringLiteral("dialog-ok")), QString(), page);
    btnSaveAndApply->setAutoDefault(false);
    connect(btnSaveAndApply, &QPushButton::clicked, this, [this] { saveSelectedPreset(true); });

    auto *listButtons = new QHBoxLayout;
    listButtons->setSpacing(4);
    listButtons->addWidget(btnAdd);
    listButtons->addWidget(btnRemove);
    listButtons->addStretch();
    listButtons->addWidget(btnSort);

    auto *list = new QVBoxLayout;
    list->addWidget(lblPresets);
    list->addWidget(tableView, 1);
    list->addLayout(listButtons);

    auto *formButtons = new QHBoxLayout;
    formButtons->addStretch();
    formButtons->addWidget(btnSave);
    formButtons->addWidget(btnSaveAndApply);

    auto *form = new QVBoxLayout;
    form->addWidget(containerView, 1);
    form->addLayout(formButtons);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(list);
    layout->addLayout(form, 1);
    // The list and the whole width of the form, side by side.
    page->setMinimumSize(ListWidth + 560, 520);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(new platform::ScreenFittingArea(page, this));
    resize(ListWidth + 720, 720);
}

void PresetViewController::setUpTexts()
{
    setWindowTitle(localizedString("QX_ID_9"));
    lblPresets->setText(localizedString("QX_ID_9"));
    btnSave->setText(localizedString("QX_ID_72"));
    btnSaveAndApply->setText(localizedString("QX_ID_73"));
    btnSort->setText(localizedString("QX_ID_205"));
    btnAdd->setToolTip(AddNewPresetTitle);
    btnAdd->setAccessibleName(btnAdd->toolTip());
    btnRemove->setToolTip(localizedString("QX_ID_8"));
    btnRemove->setAccessibleName(btnRemove->toolTip());
}

// ---- The list ----------------------------------------------------------

void PresetViewController::loadStoredPresets()
{
    // When the stored presets were not read whole, m_keepsStoredEntry stays set. While it is set,
    // sorting does not save, so a partial list does not overwrite the stored entry until an
    // explicit write.
    StoredPresets stored = readPresets();
    allPresets = std::move(stored.presets);
    m_keepsStoredEntry = !stored.isWhole;
    reloadTable();
}

void PresetViewController::writePresets()
{
    // After any explicit save, the stored entry holds this whole list, so later sorts may save
    // again.
    savePresets(allPresets);
    m_keepsStoredEntry = false;
}

void PresetViewController::reloadTable()
{
    // The selection follows the preset the form shows through sorting and
    // renaming; the table's rows may be in the list's old order by now.
    const std::shared_ptr<Metadata> kept = m_shown;
    {
        // Signals are blocked so that clearing and reselecting rows do not call showSelectedPreset
        // on a half-built table. It runs once at the end instead.
        const QSignalBlocker quiet(tableView);
        tableView->clear();
        for (int row = 0; row < allPresets.size(); ++row) {
            auto *item = new QListWidgetItem(tableView);
            item->setSizeHint(QSize(0, PresetRowHeight));
            auto *cell = new PresetTableCellView;
            cell->lblName->setText(allPresets.at(row).name());
            connect(cell->lblName, &QLineEdit::editingFinished, this,
                [this, cell = QPointer<PresetTableCellView>(cell)] { nameEdited(cell); });
            tableView->setItemWidget(item, cell);
            if (kept && allPresets.at(row).metadata() == kept)
                tableView->setCurrentRow(row);
        }
    }
    // With no presets, the remove and save buttons and the form's editing are turned off.
    setControlsEnabled(!allPresets.isEmpty());
    showSelectedPreset();
}

int PresetViewController::selectedRow() const
{
    const QList<QListWidgetItem *> selected = tableView->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = tableView->row(selected.first());
    // A row outside allPresets counts as no selection, so callers can index allPresets with any
    // result that is not -1.
    return row >= 0 && row < allPresets.size() ? row : -1;
}

void PresetViewController::selectRow(int row)
{
    if (row >= 0 && row < tableView->count())
        tableView->setCurrentRow(row);
}

PresetTableCellView *PresetViewController::cellView(int row) const
{
    QListWidgetItem *item = tableView->item(row);
    // Rows without a cell widget, and rows out of range, give null.
    return item ? qobject_cast<PresetTableCellView *>(tableView->itemWidget(item)) : nullptr;
}

void PresetViewController::setControlsEnabled(bool enabled)
{
    btnRemove->setEnabled(enabled);
    btnSave->setEnabled(enabled);
    btnSaveAndApply->setEnabled(enabled);
    m_form->setEditable(enabled);
}

void PresetViewController::showSelectedPreset()
{
    const int row = selectedRow();
    // When the shown record is unchanged the form is left alone, so a rebuild of the table does
    // not discard edits the user has not saved yet.
    const std::shared_ptr<Metadata> metadata = row >= 0 ? allPresets.at(row).metadata() : nullptr;
    if (metadata == m_shown)
        return;
    m_shown = metadata;
    // The form works on the preset's own date rules from now on.
    Metadata blank;
    // With nothing selected, the form shows an empty record instead of the last preset.
    m_form->showMetadata(metadata ? *metadata : blank, true, true);
}

// ---- Changing the presets ----------------------------------------------

void PresetViewController::sortPresets()
{
    sortPresetsByName(allPresets, sortOrderPresets());
    // While the stored entry must be kept, the new order stays in memory only.
    if (!m_keepsStoredEntry)
        savePresets(allPresets);
}

void PresetViewController::setSortOrder(int order)
{
    // The order is stored first, because sortPresets reads it back through sortOrderPresets.
    platform::Settings::setInt(SettingsKey::sortOrderPresets, order);
    sortPresets();
    reloadTable();
}

QMenu *PresetViewController::makeSortMenu()
{
    auto *menu = new QMenu(this);
    // A true value means descending, and the two menu items are checked to match it.
    const bool descending = sortOrderPresets();
    QAction *ascending
        = menu->addAction(localizedString("QX_ID_234"), this, &PresetViewController::sortWithAscending);
    ascending->setCheckable(true);
    ascending->setChecked(!descending);
    QAction *down
        = menu->addAction(localizedString("QX_ID_235"), this, &PresetViewController::sortWithDescending);
    down->setCheckable(true);
    down->setChecked(descending);
    return menu;
}

void PresetViewController::showSortMenu()
{
    QMenu *menu = makeSortMenu();
    // The menu deletes itself once closed, so each click builds a new one without leaking the old.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

QString PresetViewController::newPresetName(const QList<Preset> &presets)
{
    const QString stem = QStringLiteral("Preset");
    // The names tried are "Preset", then "Preset1", "Preset2" and so on, and the first one free is
    // returned. Because the list is finite, the loop always ends.
    for (int number = 0;; ++number) {
        const QString name = number == 0 ? stem : stem + QString::number(number);
        if (!isPresetNameTaken(presets, name))
            return name;
    }
}

void PresetViewController::addPreset()
{
    // The new preset goes last, and it is selected below at that same index before any sort.
    allPresets.append(Preset(newPresetName()));
    writePresets();
    reloadTable();
    selectRow(int(allPresets.size()) - 1);
    // Once the list has laid out its new row.
    platform::MainQueue::post(this, [this] { beginEditingSelectedName(); });
}

void PresetViewController::beginEditingSelectedName()
{
    const int row = selectedRow();
    if (PresetTableCellView *cell = row >= 0 ? cellView(row) : nullptr) {
        tableView->scrollToItem(tableView->item(row));
        cell->lblName->beginEditing();
    }
}

void PresetViewController::nameEdited(PresetTableCellView *cell)
{
    // A cell that is gone, or not being edited, is skipped. This also makes a second
    // editingFinished after endEditing do nothing.
    if (!cell || !cell->lblName->isEditable())
        return;
    const QString name = cell->lblName->text();
    cell->lblName->endEditing();
    // The row whose name was edited, even when the selection moved away.
    for (int row = 0; row < tableView->count(); ++row) {
        if (cellView(row) == cell) {
            selectRow(row);
            renameSelectedPreset(name);
            return;
        }
    }
}

void PresetViewController::renameSelectedPreset(const QString &name)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    Preset &preset = allPresets[row];
    // An empty name, or one taken by another row, is refused and the cell shows the old name
    // again. Only a name that is already taken raises an alert.
    if (name.trimmed().isEmpty() || isPresetNameTaken(allPresets, name, row)) {
        if (!name.trimmed().isEmpty())
            platform::showAlert(localizedString("QX_ID_225"), localizedString("QX_ID_226"));
        if (PresetTableCellView *cell = cellView(row))
            cell->lblName->setText(preset.name());
    } else if (name != preset.name()) {
        preset.setName(name);
        writePresets();
    }
    // The list is sorted and rebuilt even when the name was refused, so the table always matches
    // allPresets.
    sortPresets();
    reloadTable();
}

void PresetViewController::removeSelectedPreset()
{
    if (selectedRow() < 0)
        return;
    auto *alert = platform::Alert::warning(this, localizedString("QX_ID_198"), QString(),
        { localizedString("QX_ID_199"), localizedString("QX_ID_200") });
    // The sheet answers later, so the controller is held weakly and the selected row is read again
    // when the answer comes. The first button is taken as the confirmation.
    const QPointer<PresetViewController> self(this);
    alert->beginSheet(window(), [self](int response) {
        if (!self || response != platform::Alert::FirstButton)
            return;
        const int row = self->selectedRow();
        if (row < 0)
            return;
        self->allPresets.removeAt(row);
        self->writePresets();
        self->sortPresets();
        self->reloadTable();
    });
}

void PresetViewController::saveSelectedPreset(bool apply)
{
    const int row = selectedRow();
    if (row < 0) {
        // Saving with nothing selected only shows an alert.
        platform::showAlert(localizedString("QX_ID_201"), localizedString("QX_ID_202"));
        return;
    }
    Preset &preset = allPresets[row];
    // The preset gets a new metadata record built from the form's edits, so any earlier holder of
    // the old record keeps its own copy.
    preset.setMetadata(std::make_shared<Metadata>(m_form->editedMetadata()));
    // The new record shares the form's date rules: the form shows it already.
    m_shown = preset.metadata();
    writePresets();
    if (!apply)
        return;
    // The signal carries the saved record, and then the preset screen is dismissed.
    emit presetApplied(*preset.metadata());
    platform::Presenter::dismiss(this);
}
