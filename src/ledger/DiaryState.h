#pragma once

#include <QString>

namespace rokutama {

// The state that the main window keeps for a run and that the diary's operations share.
struct DiaryState {
    qint16 editFlg = 0;     // 1 while the entry panel holds an entry taken from the list
    qint32 ruikeiTotal = 0; // running total of all balances
    QString saveFlg = QStringLiteral("0"); // "0" untouched, "1" changed, "2" saved since
    qint16 tabMonth = 0;                   // month of the month tab chosen last, 0 before any
    QString dataFile;        // the file the next save writes without asking; empty if none
    QString lastFile;        // the file named by the name-list file at start-up
    QString partlyReadFile;  // a data file that could be read only in part, until saved over
    quint64 changeCount = 0; // grows with every change to the diary, so a save can tell
                             // whether the diary it wrote is still the one shown
};

} // namespace rokutama
