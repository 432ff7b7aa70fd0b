// What the main window keeps between runs: its size and place, and the column widths the user
// set, which the list of all entries and the month list share.
#include "EntryListView.h"
#include "FrmMain.h"
#include "ui/WindowMemory.h"
#include "ui/WindowPlacement.h"

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

const QString Name = u"main"_s;

} // namespace

// The size and place of the last run, else centred as at the first start.
void FrmMain::restoreWindowPlace()
{
    if (!WindowMemory::restorePlace(this, Name))
        centreOnScreen(this);
}

void FrmMain::keepWindowPlace()
{
    WindowMemory::keepPlace(this, Name);
    WindowMemory::keepColumnWidths(Name, m_lvData->chosenWidths());
}

// A width set in either list is set in the other too.
void FrmMain::shareColumnWidths(EntryListView* list)
{
    if (list == m_lvData)
        list->setChosenWidths(WindowMemory::columnWidths(Name));
    else
        list->setChosenWidths(m_lvData->chosenWidths());
    connect(list, &EntryListView::columnChosen, this, [this, list] {
        for (EntryListView* other : {m_lvData, m_lvData2})
            if (other && other != list)
                other->setChosenWidths(list->chosenWidths());
    });
}

} // namespace rokutama
