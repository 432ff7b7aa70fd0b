// The main window's toolbar and the windows opened from its menus.
#include "BudgetStatus.h"
#include "FrmBudget.h"
#include "FrmMain.h"
#include "ledger/Ledger.h"
#include "ui/Prompts.h"
#include "ui/info/FrmHelp.h"
#include "ui/info/FrmVer.h"
#include "ui/tools/FrmBorder.h"
#include "ui/tools/FrmKitai.h"
#include "ui/tools/FrmSyukei1.h"

namespace rokutama {

void FrmMain::toolbarButtonClicked(int index)
{
    switch (index) {
    case 1:
        newDiary();
        break;
    case 2:
        openDiary();
        break;
    case 3:
        save();
        break;
    case 5:
        deleteEntries();
        break;
    case 7:
        askToEnd();
        break;
    default:
        m_prompts.beep();
        break;
    }
}

void FrmMain::showBorderLine()
{
    FrmBorder border(m_prompts, this);
    border.exec();
    const QString hit = border.hitText();
    if (!hit.isEmpty())
        m_lastProbability = hit;
}

void FrmMain::showJackpotChance()
{
    FrmKitai kitai(m_prompts, m_lastProbability, this);
    kitai.exec();
}

void FrmMain::showSummaries()
{
    FrmSyukei1 syukei(m_ledger->store(), m_shops, m_models, this);
    syukei.exec();
}

void FrmMain::editBudget()
{
    FrmBudget budget(m_prompts, m_budget->budget(), this);
    if (budget.exec() == QDialog::Accepted)
        m_budget->setBudget(budget.budget());
}

void FrmMain::showHelp()
{
    if (!m_help)
        m_help = new FrmHelp(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void FrmMain::showAbout()
{
    FrmVer ver(this);
    ver.exec();
}

} // namespace rokutama
