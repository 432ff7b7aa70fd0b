#include "Registration.h"

#include "DateText.h"
#include "Money.h"

#include <limits>

namespace rokutama {

EntryCheck checkEntry(const PanelTexts& panel)
{
    if (panel.ymd.isEmpty())
        return EntryCheck::DateEmpty;
    if (!DateText::read(panel.ymd))
        return EntryCheck::DateInvalid;
    if (panel.toshi.isEmpty())
        return EntryCheck::ToshiEmpty;
    return EntryCheck::Ok;
}

DeleteResult deleteSelected(Ledger& ledger, DiaryState& state, const QList<qsizetype>& selectedRows)
{
    DeleteResult result;
    result.removedAny = ledger.removeEntries(selectedRows);
    result.nothingSelected = !result.removedAny && state.editFlg != EditFlag::Modifying;
    state.editFlg = EditFlag::NewEntry;
    state.saveFlg = SaveFlag::Changed;
    ++state.changeCount;
    return result;
}

RegistrationResult registerEntry(Ledger& ledger, QStringList& shops, QStringList& models,
                                 DiaryState& state, const PanelTexts& panel,
                                 const QList<qsizetype>& selectedRows)
{
    RegistrationResult result;
    // Everything that can refuse the entry is decided before anything changes.
    if (checkEntry(panel) != EntryCheck::Ok)
        return result;
    const auto balance = Money::registrationBalance(panel.kokan, panel.toshi);
    if (!balance)
        return result;
    const auto fits = [](qint64 n) {
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    };
    // An entry that would take the running total out of 32 bits is refused; a diary whose total
    // is beyond them already takes entries all the same (its totals say that they cannot be
    // counted).
    const qint64 total = state.ruikeiTotal + *balance;
    if (fits(state.ruikeiTotal) && !fits(total))
        return result;

    state.ruikeiTotal = total;
    if (state.editFlg == EditFlag::Modifying)
        result.deleted = deleteSelected(ledger, state, selectedRows);

    PlayRecord record;
    record.field(Ymd) = panel.ymd;
    record.field(Tenmei) = panel.tenmei;
    record.field(Toshi) = panel.toshi;
    record.field(Kokan) = panel.kokan;
    record.field(Syusi) = QString::number(*balance);
    // In the form the totals write, which stays where they cannot rewrite it.
    record.field(Ruikei) = Money::grouped(state.ruikeiTotal);
    record.field(Daiban) = panel.daiban;
    record.field(Kishu) = panel.kishu;
    for (int i = 0; i < 5; ++i)
        record.field(Yuryo1 + i) = panel.yuryo[std::size_t(i)];
    record.field(Memo) = panel.memo;
    result.row = ledger.insertEntry(record);

    result.shopLearned = learnName(shops, panel.tenmei);
    result.modelLearned = learnName(models, panel.kishu);
    state.saveFlg = SaveFlag::Changed;
    ++state.changeCount;
    result.registered = true;
    return result;
}

bool learnName(QStringList& list, const QString& text)
{
    if (text.isEmpty() || list.contains(text, Qt::CaseSensitive))
        return false;
    list.append(text);
    return true;
}

} // namespace rokutama
