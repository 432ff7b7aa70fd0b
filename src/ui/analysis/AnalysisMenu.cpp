#include "AnalysisMenu.h"

#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace rokutama {

AnalysisMenu::AnalysisMenu(QMenu* menu, QWidget* owner, Context context)
    : QObject(menu), m_owner(owner), m_context(std::move(context))
{
    menu->addSeparator();
    const QString captions[4] = {u"収支グラフ(&G)"_s, u"カレンダー(&C)"_s, u"統計(&T)"_s,
                                 u"年別集計(&Y)"_s};
    const char* names[4] = {"mnuGraph", "mnuCalendar", "mnuStats", "mnuYears"};
    for (int i = 0; i < 4; ++i) {
        m_actions[i] = menu->addAction(captions[i]);
        m_actions[i]->setObjectName(QLatin1String(names[i]));
        connect(m_actions[i], &QAction::triggered, this, [this, i] { open(Item(i)); });
    }
}

AnalysisWindow* AnalysisMenu::open(Item item)
{
    AnalysisWindow* w = m_windows[item];
    if (!w) {
        QString why;
        w = makeAnalysisWindow(item, m_owner, m_context, why);
        if (!w) {
            m_context.prompts.ok(m_owner, u"この画面を開けませんでした。\n"_s + why,
                                 MessageTitles::error(), Prompts::Icon::Exclamation);
            return nullptr;
        }
        m_windows[item] = w;
        w->refresh();
    }
    w->show();
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}

void AnalysisMenu::print(Print way)
{
    QString why;
    if (!printAnalysisYear(way, m_owner, m_context, why))
        m_context.prompts.ok(m_owner, u"印刷できませんでした。\n"_s + why, MessageTitles::error(),
                             Prompts::Icon::Exclamation);
}

void AnalysisMenu::closeAll()
{
    for (const QPointer<AnalysisWindow>& w : m_windows)
        if (w)
            w->close();
}

void AnalysisMenu::diaryChanged()
{
    for (const QPointer<AnalysisWindow>& w : m_windows)
        if (w)
            w->refresh();
}

} // namespace rokutama
