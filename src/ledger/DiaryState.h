#pragma once

#include <QString>

namespace rokutama {

// Whether the diary has unsaved changes; the values are those of saveFlg in the program's
// notes ("0", "1", "2"): untouched since start-up, changed since the last save, saved since the
// last change. Only registration and deletion make it Changed and only a save makes it Saved;
// new and open leave it as it was.
enum class SaveFlag : quint8 { Untouched = 0, Changed = 1, Saved = 2 };

// Whether the entry panel holds an entry taken from the list, which 登録 then replaces; the
// values are those of editFlg (0 and 1).
enum class EditFlag : quint8 { NewEntry = 0, Modifying = 1 };

// The state that the main window keeps for a run and that the diary's operations share.
struct DiaryState {
    EditFlag editFlg = EditFlag::NewEntry;
    // The running total of all balances. The totals count in signed 32 bits; a diary whose
    // running total leaves them (a file can hold one) has it here all the same, counted wider,
    // so that an entry registered into it carries its true running total.
    qint64 ruikeiTotal = 0;
    SaveFlag saveFlg = SaveFlag::Untouched;
    qint16 tabMonth = 0;     // month of the month tab chosen last, 0 before any
    QString dataFile;        // the file the next save writes without asking; empty if none
    QString lastFile;        // the file named by the name-list file at start-up
    QString partlyReadFile;  // a data file that could be read only in part, until saved over
    quint64 changeCount = 0; // grows with every change to the diary, so a save can tell
                             // whether the diary it wrote is still the one shown
};

} // namespace rokutama
