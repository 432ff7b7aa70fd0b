// The main window's diary procedures: registering, modifying, deleting, the totals, the
// month list and the weekday displays.
#include "BudgetStatus.h"
#include "DiaryHistory.h"
#include "EntryListView.h"
#include "EntryPanel.h"
#include "FileProgress.h"
#include "FilterBar.h"
#include "FrmMain.h"
#include "TabStrip.h"
#include "TotalsPanel.h"
#include "WeekdayTable.h"
#include "ledger/Clock.h"
#include "ledger/DateText.h"
#include "ledger/EntryFilterModel.h"
#include "ledger/Ledger.h"
#include "ledger/MonthList.h"
#include "ledger/Totals.h"
#include "storage/Cp932.h"
#include "ui/KeptBytes.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

const QString ErrorTitle = MessageTitles::error();

} // namespace

void FrmMain::registerPanelEntry()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    const PanelTexts typed = m_panel->texts();
    int focus = -1; // the field of the box to correct
    QString error;
    switch (checkEntry(typed)) {
    case EntryCheck::DateEmpty:
        error = u"年月日を入力してください。"_s;
        focus = Ymd;
        break;
    case EntryCheck::DateInvalid:
        error = u"入力値に誤りがあります。"_s;
        focus = Ymd;
        break;
    case EntryCheck::ToshiEmpty:
        error = u"投資額を入力してください。"_s;
        focus = Toshi;
        break;
    case EntryCheck::Ok:
        break;
    }
    if (focus >= 0) {
        m_prompts.ok(this, error, ErrorTitle, Prompts::Icon::Exclamation);
        m_panel->focusField(focus);
        return;
    }
    if (typed.kokan.isEmpty())
        m_panel->setExchangeText(u"0"_s);

    const std::optional<PanelTexts> texts = storableTexts(m_panel->texts());
    if (!texts)
        return;
    // In edit mode 登録 first removes the selected entries: what it removes, for 元に戻す.
    DiaryChange change;
    QList<qsizetype> selected;
    if (m_state.editFlg == EditFlag::Modifying) {
        selected = selectedEntryRows();
        change = removalOf(selected);
    }
    const RegistrationResult result =
        registerEntry(*m_ledger, m_shops, m_models, m_state, *texts, selected);
    if (!result.registered) {
        m_prompts.ok(this, u"入力値に誤りがあります。"_s, ErrorTitle, Prompts::Icon::Exclamation);
        m_panel->focusField(Ymd);
        return;
    }
    if (!result.deleted.removedAny)
        change = {};
    change.inserted.append({result.row, m_ledger->store().record(result.row)});
    const std::optional<QDate> date = DateText::read(change.inserted.constLast().record.field(Ymd));
    const QString what = change.removedRows.isEmpty() ? u"登録"_s : u"修正"_s;
    m_history->done(std::move(change), what);
    if (result.shopLearned)
        m_panel->addShop(m_shops.constLast());
    if (result.modelLearned)
        m_panel->addModel(m_models.constLast());
    clearEntryPanel();
    m_panel->clearCombos();
    recomputeTotals();
    if (m_state.tabMonth != 0)
        rebuildMonthList();
    if (date)
        m_budget->registered(*date);
}

// The files hold code page 932 only: the look-alikes that input methods type are stored as
// the characters the code page has; any other text it cannot hold is refused. A box of an
// entry taken from the list that still shows the entry's text as it was gets that text back
// with the unreadable bytes the file held.
std::optional<PanelTexts> FrmMain::storableTexts(const PanelTexts& typed)
{
    PanelTexts t = typed;
    QString* fields[FieldCount] = {&t.ymd,      &t.tenmei,   &t.toshi,    &t.kokan,    nullptr,
                                   nullptr,     &t.daiban,   &t.kishu,    &t.yuryo[0], &t.yuryo[1],
                                   &t.yuryo[2], &t.yuryo[3], &t.yuryo[4], &t.memo};
    const bool modifying = m_state.editFlg == EditFlag::Modifying && m_loadedRecord;
    for (int field = 0; field < FieldCount; ++field) {
        QString* text = fields[field];
        if (!text)
            continue;
        if (modifying) {
            const QString& original = m_loadedRecord->field(field);
            if (holdsKeptBytes(original) && *text == withKeptBytesShown(original)) {
                *text = original;
                continue;
            }
        }
        *text = Cp932::withLookalikes(*text);
        if (Cp932::firstUnstorable(*text) >= 0) {
            const QString why = text->contains(KeptByteShown)
                                    ? u"読めない文字（\uFFFD）が含まれています。"
                                      u"消すか、正しい文字に直してください。"_s
                                    : u"入力値に誤りがあります。"_s;
            m_prompts.ok(this, why, ErrorTitle, Prompts::Icon::Exclamation);
            m_panel->focusField(field);
            return std::nullopt;
        }
    }
    return t;
}

QList<qsizetype> FrmMain::selectedEntryRows() const
{
    return m_shown1->entryRows(m_lvData->selectionModel()->selection());
}

DiaryChange FrmMain::removalOf(const QList<qsizetype>& rows) const
{
    DiaryChange change;
    change.removedRows = rows;
    auto removed = std::make_shared<LedgerStore>();
    removed->reserve(rows.size());
    for (const qsizetype row : rows)
        removed->appendCopy(m_ledger->store(), row);
    change.removed = std::move(removed);
    return change;
}

void FrmMain::removeSelectedEntries()
{
    const QList<qsizetype> rows = selectedEntryRows();
    DiaryChange change = removalOf(rows);
    const DeleteResult result = deleteSelected(*m_ledger, m_state, rows);
    if (result.removedAny)
        m_history->done(std::move(change), u"削除"_s);
    if (result.nothingSelected) {
        m_prompts.beep();
        m_prompts.ok(this, u"削除するﾃﾞｰﾀを指定してください。"_s, ErrorTitle,
                     Prompts::Icon::Exclamation);
    }
}

void FrmMain::deleteEntries()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    removeSelectedEntries();
    clearEntryPanel();
    recomputeTotals();
}

void FrmMain::cancelEntry()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    clearEntryPanel();
    m_panel->clearCombos();
    m_state.editFlg = EditFlag::NewEntry;
}

void FrmMain::editEntry(int row)
{
    if (FileProgress::active())
        return; // a read or a save is under way
    if (row < 0 || row >= m_ledger->rowCount())
        return;
    m_state.editFlg = EditFlag::Modifying;
    m_loadedRecord = m_ledger->store().record(row);
    m_panel->showRecord(*m_loadedRecord);
    showEnteredWeekday();
}

void FrmMain::recomputeTotals()
{
    m_totals->apply(computeTotals(*m_ledger, m_state, Clock::today()));
    Q_EMIT diaryChanged();
}

// Every replacement of the diary comes here: 新規, a data file read (at start-up, by 読込, from
// the recent files, dropped or handed over by a second start), a version restored from the
// backups, a journal's new year. What the window shows starts afresh with it: the month list,
// the entry panel as after 新規 (an entry left there belongs to the diary before, and Enter
// would register it into this one), and the totals of this diary. The caller sets the data
// file first and the history's base after.
void FrmMain::replaceDiary(LedgerStore&& entries)
{
    m_ledger->replace(std::move(entries));
    m_monthList->clear();
    ++m_state.changeCount;
    m_state.editFlg = EditFlag::NewEntry;
    m_loadedRecord.reset();
    clearEntryPanel();
    m_panel->clearCombos();
    showEnteredWeekday();
    recomputeTotals();
    if (m_state.tabMonth != 0)
        rebuildMonthList();
}

// After 元に戻す or やり直し: the diary differs from the file again.
void FrmMain::afterHistoryStep()
{
    m_state.saveFlg = SaveFlag::Changed;
    ++m_state.changeCount;
    m_state.editFlg = EditFlag::NewEntry;
    recomputeTotals();
    if (m_state.tabMonth != 0)
        rebuildMonthList();
}

int FrmMain::selectEntriesOn(const QDate& date)
{
    m_tabStrip->bar()->setCurrentIndex(0);
    showTab(0);
    const quint32 key = quint32(date.year() * 10000 + date.month() * 100 + date.day());
    const LedgerStore& entries = m_ledger->store();
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < entries.size(); ++row)
        if (entries.dateKey(row) == key)
            rows.append(row);
    // The day's entries are what was asked for: a filter that hides one of them goes.
    if (std::any_of(rows.begin(), rows.end(),
                    [this](qsizetype row) { return m_shown1->shownRow(row) < 0; }))
        closeFilter();
    QItemSelection selection;
    for (const qsizetype row : std::as_const(rows)) {
        const QModelIndex index = m_lvData->model()->index(m_shown1->shownRow(row), 0);
        selection.select(index, index);
    }
    m_lvData->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        m_lvData->scrollTo(selection.indexes().constFirst());
        m_lvData->selectionModel()->setCurrentIndex(selection.indexes().constFirst(),
                                                    QItemSelectionModel::NoUpdate);
    }
    m_lvData->setFocus();
    return int(rows.size());
}

void FrmMain::showFilterBar()
{
    if (!m_filterBar->isVisible()) {
        m_filterBar->show();
        m_filterSums->show();
        placeWidgets();
        showFilterSums();
    }
    m_filterBar->focusText();
}

void FrmMain::applyFilter()
{
    const EntryFilter filter = m_filterBar->typed().filter;
    m_shown1->setFilter(filter);
    // (A row hidden leaves the list's selection with it: the commands act on the rows shown.)
    m_shown2->setFilter(filter);
    showFilterSums();
}

void FrmMain::closeFilter()
{
    const bool hadFocus = m_filterBar->isAncestorOf(QApplication::focusWidget());
    m_filterBar->clear();
    applyFilter();
    m_filterBar->hide();
    m_filterSums->hide();
    placeWidgets();
    if (hadFocus)
        (m_picture2->isVisible() ? monthEntriesList() : m_lvData)->setFocus();
}

void FrmMain::showFilterSums()
{
    if (!m_filterSums->isVisible() && !m_filterBar->isVisible())
        return;
    const EntryFilterModel& shown = m_picture2->isVisible() ? *m_shown2 : *m_shown1;
    const QString text = shown.sums().text();
    m_filterSums->setText(text);
    m_filterSums->setAccessibleName(u"絞り込みの結果 "_s + text);
}

void FrmMain::rebuildMonthList()
{
    m_monthList->rebuild(m_ledger->store(), m_state.tabMonth);
}

void FrmMain::showTab(int index)
{
    if (FileProgress::active())
        return; // a read or a save is under way
    if (m_tabStrip->key(index) == u"tabALL"_s) {
        m_picture1->setVisible(true);
        m_picture2->setVisible(false);
        showFilterSums();
        return;
    }
    monthEntriesList();
    m_picture1->setVisible(false);
    m_picture2->setVisible(true);
    m_state.tabMonth = static_cast<qint16>(index); // the 1-based position less one
    rebuildMonthList();
    showFilterSums();
}

void FrmMain::clearEntryPanel()
{
    m_panel->clearBoxes();
    // Today's date is a proposal: typing another date replaces it at once.
    m_panel->proposeDate(DateText::format(Clock::today()));
}

void FrmMain::dateTextChanged()
{
    if (m_panel->dateText().size() == 8)
        showEnteredWeekday();
}

void FrmMain::showEnteredWeekday()
{
    const std::optional<QDate> date = DateText::read(m_panel->dateText());
    if (!date)
        return;
    const int w = DateText::weekday(*date);
    m_panel->showWeekday(WeekdayTable::kanji(w), WeekdayTable::colour(w));
}

void FrmMain::showTodaysWeekday()
{
    statusPanel(3)->setText(WeekdayTable::kanji(DateText::weekday(Clock::today())));
}

} // namespace rokutama
