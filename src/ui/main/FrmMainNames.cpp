// 店名・機種名の整理: the window, and applying what the player chose as one undoable change.
#include "DiaryHistory.h"
#include "EntryPanel.h"
#include "FileProgress.h"
#include "FrmMain.h"
#include "ledger/Ledger.h"
#include "ledger/NameTidy.h"
#include "ui/tools/FrmNameTidy.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <functional>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

// The name lists before and after a tidying, on the undo stack beside the entries' change.
class NameListsCommand : public QUndoCommand {
public:
    using Lists = std::pair<QStringList, QStringList>; // shops, models
    NameListsCommand(Lists before, Lists after,
                     std::function<void(const QStringList&, const QStringList&)> set)
        : m_before(std::move(before)), m_after(std::move(after)), m_set(std::move(set))
    {
    }
    void undo() override { m_set(m_before.first, m_before.second); }
    void redo() override { m_set(m_after.first, m_after.second); }

private:
    Lists m_before;
    Lists m_after;
    std::function<void(const QStringList&, const QStringList&)> m_set;
};

} // namespace

void FrmMain::tidyNames()
{
    if (FileProgress::active())
        return; // a read or a save is under way
    FrmNameTidy tidy(m_prompts, m_ledger->store(), m_shops, m_models, this);
    if (tidy.exec() != QDialog::Accepted || !tidy.changed())
        return;
    applyNameTidy(tidy.shopRenames(), tidy.modelRenames(), tidy.shopList(), tidy.modelList());
}

void FrmMain::applyNameTidy(const QHash<QString, QString>& shopRenames,
                            const QHash<QString, QString>& modelRenames, const QStringList& shops,
                            const QStringList& models)
{
    // The entries keep their rows: only their names change, in place.
    DiaryChange change;
    change.rewrites = plannedFieldRewrites(m_ledger->store(), shopRenames, modelRenames);
    for (const FieldRewrite& rewrite : change.rewrites)
        m_ledger->applyRewrite(rewrite, false);

    // One step of 元に戻す: the entries and the lists together.
    const QString what = u"店名・機種名の整理"_s;
    QUndoStack* stack = m_history->stack();
    stack->beginMacro(what);
    m_history->done(std::move(change), what);
    stack->push(new NameListsCommand(
        {m_shops, m_models}, {shops, models},
        [this](const QStringList& s, const QStringList& m) { setNameLists(s, m); }));
    stack->endMacro();
    // An entry taken into the panel before may carry a name that is gone.
    m_loadedRecord.reset();
    afterHistoryStep();
}

void FrmMain::setNameLists(const QStringList& shops, const QStringList& models)
{
    m_shops = shops;
    m_models = models;
    m_panel->setNameLists(m_shops, m_models);
    m_state.saveFlg = SaveFlag::Changed; // the lists are written at the next save
}

} // namespace rokutama
