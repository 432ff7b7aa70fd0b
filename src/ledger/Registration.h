#pragma once

#include "DiaryState.h"
#include "Ledger.h"

#include <QStringList>

#include <array>

namespace rokutama {

// What the entry panel holds when 登録 is pressed.
struct PanelTexts {
    QString ymd, tenmei, toshi, kokan, daiban, kishu;
    std::array<QString, 5> yuryo;
    QString memo;
};

// The checks of 登録 that come before the registration, in their order.
enum class EntryCheck { Ok, DateEmpty, DateInvalid, ToshiEmpty };
EntryCheck checkEntry(const PanelTexts& panel);

struct DeleteResult {
    bool removedAny = false;
    bool nothingSelected = false; // outside edit mode: the window beeps and says so
};

// Removes the selected entries, `selectedRows` (the diary's rows, ascending); editFlg becomes
// NewEntry and saveFlg Changed in any case.
DeleteResult deleteSelected(Ledger& ledger, DiaryState& state,
                            const QList<qsizetype>& selectedRows);

struct RegistrationResult {
    bool registered = false;  // false: an input error; nothing was changed
    qsizetype row = -1;       // where the new entry went
    bool shopLearned = false; // the shop text was appended to the shop list
    bool modelLearned = false;
    DeleteResult deleted; // what edit mode removed first
};

// Registers the panel's entry (an empty exchange text must already have been made "0"):
// computes the balance, adds it to ruikeiTotal, in edit mode removes the selected entries
// (`selectedRows`, as deleteSelected takes them),
// inserts the entry, learns the shop and model names and sets saveFlg to Changed. The totals and
// the month list are the caller's next steps.
//
// Nothing at all changes when the entry is refused: when checkEntry() does not pass, when the
// investment or exchange text is not a number, or when the balance leaves the signed 32-bit
// range, or the new ruikeiTotal would leave it (a ruikeiTotal beyond it already stays so). All
// of that is decided before the first change. The entry's running total is written in the form
// "#,#", as the totals write it.
RegistrationResult registerEntry(Ledger& ledger, QStringList& shops, QStringList& models,
                                 DiaryState& state, const PanelTexts& panel,
                                 const QList<qsizetype>& selectedRows = {});

// Appends text to the list unless it is empty or already there (compared exactly).
bool learnName(QStringList& list, const QString& text);

} // namespace rokutama
