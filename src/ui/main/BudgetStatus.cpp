#include "BudgetStatus.h"

#include "BudgetSettings.h"
#include "ledger/Clock.h"
#include "ledger/FiguresCache.h"
#include "ledger/Ledger.h"
#include "ui/Ink.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

int monthKey(const QDate& date)
{
    return date.year() * 100 + date.month();
}

// Red text that reads on the status bar, for a month past its budget.
void colour(QLabel* label, bool past)
{
    QPalette p = label->parentWidget()->palette();
    if (past)
        p.setColor(QPalette::WindowText,
                   Ink::readableOn(QColor(0xc0, 0, 0), p.color(QPalette::Window)));
    label->setPalette(p);
}

} // namespace

BudgetStatus::BudgetStatus(const Ledger& ledger, QLabel* panel, QLabel* notice,
                           const QString& settingsPath, QObject* parent)
    : QObject(parent), m_ledger(ledger), m_panel(panel), m_notice(notice),
      m_noticeTimer(new QTimer(this)), m_settingsPath(settingsPath),
      m_budget(BudgetSettings::read(settingsPath))
{
    m_panel->hide();
    m_notice->hide();
    colour(m_notice, true);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(NoticeTime);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
}

void BudgetStatus::setBudget(const Budget& budget)
{
    m_budget = budget;
    BudgetSettings::write(m_settingsPath, budget);
    m_watch.forget();
    refresh();
    Q_EMIT budgetChanged();
}

MonthSpending BudgetStatus::spendingOf(int year, int month) const
{
    const std::shared_ptr<const YearFigures> figures = FiguresCache::yearOf(m_ledger);
    if (figures->year == year)
        return monthSpending(*figures, month);
    return monthSpending(m_ledger.store(), year, month);
}

void BudgetStatus::refresh()
{
    m_notice->hide();
    const QDate today = Clock::today();
    m_shownMonth = monthKey(today);
    if (!m_budget.isSet()) {
        showPanel({}, false);
        return;
    }
    m_watch.recheck(m_budget, [this](int year, int month) { return spendingOf(year, month); });
    // A diary of another year has no month of today: the calendar shows its months.
    const int year = FiguresCache::yearOf(m_ledger)->year;
    if (year != 0 && year != today.year()) {
        showPanel({}, false);
        return;
    }
    const MonthSpending spent = spendingOf(today.year(), today.month());
    // The loss of the month is in 月計 beside it; the whole line in the tool tip.
    showPanel(budgetShortText(u"今月"_s, spent, m_budget), budgetStanding(spent, m_budget).any());
    m_panel->setToolTip(budgetText(u"今月"_s, spent, m_budget));
}

void BudgetStatus::clockTicked()
{
    if (monthKey(Clock::today()) != m_shownMonth)
        refresh();
}

void BudgetStatus::registered(const QDate& date)
{
    if (!m_budget.isSet() || !date.isValid())
        return;
    const MonthSpending spent = spendingOf(date.year(), date.month());
    const QString notice = budgetNotice(spent, m_budget, m_watch.registered(spent, m_budget));
    if (notice.isEmpty())
        return;
    m_notice->setText(notice);
    m_notice->setAccessibleName(notice);
    m_notice->setToolTip(notice);
    m_notice->show();
    m_notice->raise();
    m_noticeTimer->start();
    // Said by a screen reader at once, as a message box would be, without taking the focus.
    QAccessibleEvent alert(m_notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void BudgetStatus::showPanel(const QString& text, bool past)
{
    const bool changed =
        m_panel->text() != text || m_panel->isVisibleTo(m_panel->parentWidget()) != !text.isEmpty();
    m_panel->setText(text);
    colour(m_panel, past);
    m_panel->setVisible(!text.isEmpty());
    if (changed)
        Q_EMIT panelChanged();
}

} // namespace rokutama
