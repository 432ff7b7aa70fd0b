#include "FrmCalendar.h"

#include "ledger/Clock.h"
#include "ledger/FigureTexts.h"
#include "ledger/FiguresCache.h"
#include "ledger/Ledger.h"
#include "ledger/Money.h"
#include "ui/Ink.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace rokutama {

FrmCalendar::FrmCalendar(const Ledger& ledger, std::function<int(const QDate&)> selectDay,
                         QWidget* owner, std::function<Budget()> budget)
    : AnalysisWindow(ledger, owner), m_selectDay(std::move(selectDay)), m_budget(std::move(budget))
{
    setObjectName(u"FrmCalendar"_s);
    setWindowTitle(u"カレンダー"_s);
    resize(640, 520);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_prev = new QPushButton(u"◀ 前の月"_s, this);
    m_prev->setObjectName(u"CmdPrev"_s);
    m_prev->setAccessibleName(u"前の月"_s);
    m_months = new QComboBox(this);
    m_months->setObjectName(u"CmbMonth"_s);
    m_months->setAccessibleName(u"月"_s);
    m_next = new QPushButton(u"次の月 ▶"_s, this);
    m_next->setObjectName(u"CmdNext"_s);
    m_next->setAccessibleName(u"次の月"_s);
    bar->addWidget(m_prev);
    bar->addStretch();
    bar->addWidget(m_months);
    bar->addStretch();
    bar->addWidget(m_next);
    layout->addLayout(bar);

    m_grid = new QTableWidget(6, 7, this);
    m_grid->setObjectName(u"GrdCalendar"_s);
    m_grid->setAccessibleName(u"カレンダー"_s);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    static const QString weekdays[7] = {u"日"_s, u"月"_s, u"火"_s, u"水"_s,
                                        u"木"_s, u"金"_s, u"土"_s};
    for (int c = 0; c < 7; ++c)
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(weekdays[c]));
    colourWeekdays();
    layout->addWidget(m_grid, 1);

    m_total = new QLabel(this);
    m_total->setObjectName(u"LblMonth"_s);
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(u"LblLeftOut"_s);
    // No name of its own: what it says ("…は数えていません。") is its name.
    m_budgetLine = new QLabel(this);
    m_budgetLine->setObjectName(u"LblBudget"_s);
    m_budgetLine->hide();
    layout->addWidget(m_total);
    layout->addWidget(m_budgetLine);
    layout->addWidget(m_leftOut);

    for (int m = 1; m <= 12; ++m)
        m_months->addItem(u"%1月"_s.arg(m));
    connect(m_months, &QComboBox::currentIndexChanged, this,
            [this](int index) { showMonth(index + 1); });
    connect(m_prev, &QPushButton::clicked, this, [this] { showMonth(m_month - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showMonth(m_month + 1); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &FrmCalendar::dayDoubleClicked);
}

void FrmCalendar::refresh()
{
    m_figures = *FiguresCache::yearOf(ledger());
    m_year = m_figures.year != 0 ? m_figures.year : Clock::today().year();
    m_leftOut->setText(FigureTexts::leftOut(m_figures.count));
    m_leftOut->setVisible(!m_leftOut->text().isEmpty());
    for (int m = 1; m <= 12; ++m)
        m_months->setItemText(m - 1, u"%1年%2月"_s.arg(m_year).arg(m));
    // First the month of the last day played; after that the month the user chose.
    int month = m_month;
    if (month == 0)
        month = m_figures.days.isEmpty() ? 1 : m_figures.days.constLast().date().month();
    m_month = 0;
    showMonth(month);
}

void FrmCalendar::showMonth(int month)
{
    month = std::clamp(month, 1, 12);
    if (month == m_month)
        return;
    m_month = month;
    const QSignalBlocker block(m_months);
    m_months->setCurrentIndex(month - 1);
    m_prev->setEnabled(month > 1);
    m_next->setEnabled(month < 12);
    fill();
}

QDate FrmCalendar::dateAt(int row, int column) const
{
    const QDate first(m_year, m_month, 1);
    const int offset = first.dayOfWeek() % 7; // Sunday first
    const int day = row * 7 + column - offset + 1;
    if (day < 1 || day > first.daysInMonth())
        return {};
    return QDate(m_year, m_month, day);
}

void FrmCalendar::changeEvent(QEvent* event)
{
    AnalysisWindow::changeEvent(event);
    // The colours are picked for the palette's: a desktop that turns dark has them picked anew.
    if (event->type() == QEvent::PaletteChange) {
        colourWeekdays();
        if (m_month != 0)
            fill();
    }
}

// Sunday red and Saturday blue, in shades that read on the header.
void FrmCalendar::colourWeekdays()
{
    const QColor header = m_grid->horizontalHeader()->palette().color(QPalette::Button);
    m_grid->horizontalHeaderItem(0)->setForeground(Ink::readableOn(Qt::red, header));
    m_grid->horizontalHeaderItem(6)->setForeground(Ink::readableOn(Qt::blue, header));
}

QColor FrmCalendar::tint(qint64 balance, qint64 largest, const QColor& base)
{
    if (balance == 0 || largest <= 0)
        return {};
    const double share =
        std::min(1.0, static_cast<double>(std::llabs(balance)) / static_cast<double>(largest));
    const double depth = 0.15 + 0.55 * share;
    const QColor full = balance > 0 ? QColor(0x1e, 0x5a, 0xdc) : QColor(0xdc, 0x1e, 0x1e);
    const QColor under = base.toRgb();
    const auto mix = [depth](int from, int to) {
        return static_cast<int>(from + (to - from) * depth);
    };
    return QColor(mix(under.red(), full.red()), mix(under.green(), full.green()),
                  mix(under.blue(), full.blue()));
}

void FrmCalendar::fill()
{
    const QColor base = m_grid->palette().color(QPalette::Base);
    const QColor ink = m_grid->palette().color(QPalette::Text);
    qint64 largest = 0;
    for (const DayTotal& d : std::as_const(m_figures.days))
        largest = std::max(largest, static_cast<qint64>(std::llabs(d.balance)));
    const auto first =
        std::lower_bound(m_figures.days.cbegin(), m_figures.days.cend(),
                         static_cast<quint32>(m_year * 10000 + m_month * 100),
                         [](const DayTotal& d, quint32 key) { return d.dateKey < key; });

    auto day = first;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QDate date = dateAt(row, column);
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
            if (date.isValid()) {
                const quint32 key =
                    static_cast<quint32>(date.year() * 10000 + date.month() * 100 + date.day());
                QString text = QString::number(date.day());
                QString spoken = u"%1月%2日"_s.arg(date.month()).arg(date.day());
                if (day != m_figures.days.cend() && day->dateKey == key) {
                    const QString amount = FigureTexts::money(day->balance) + u"円"_s;
                    text += u"\n"_s + amount;
                    spoken += u" "_s + amount;
                    const QColor colour = tint(day->balance, largest, base);
                    if (colour.isValid())
                        item->setBackground(colour);
                    // A loss in dark red, every text in a shade that reads on its tint.
                    item->setForeground(Ink::readableOn(day->balance < 0 ? QColor(0xb0, 0, 0) : ink,
                                                        colour.isValid() ? colour : base));
                    ++day;
                } else {
                    item->setForeground(Ink::readableOn(QColor(0x80, 0x80, 0x80), base));
                }
                item->setText(text);
                item->setData(Qt::AccessibleTextRole, spoken);
            } else {
                item->setFlags(Qt::NoItemFlags);
            }
            m_grid->setItem(row, column, item);
        }
    }

    const Figures& f = m_figures.months[static_cast<std::size_t>(m_month - 1)];
    m_total->setText(u"%1月の収支 %2円　勝率 %3（%4勝%5敗%6分）　回収率 %7"_s.arg(m_month)
                         .arg(FigureTexts::money(f.balance))
                         .arg(FigureTexts::percent(f.winRate()))
                         .arg(f.wins)
                         .arg(f.losses)
                         .arg(f.draws)
                         .arg(FigureTexts::percent(f.recoveryRate())));
    m_total->setAccessibleName(m_total->text());

    // The month against the budget, in red once past it.
    const Budget budget = m_budget ? m_budget() : Budget{};
    MonthSpending spent = monthSpending(m_figures, m_month);
    spent.year = m_year;
    m_budgetLine->setText(budgetText(u"%1月"_s.arg(m_month), spent, budget));
    m_budgetLine->setAccessibleName(m_budgetLine->text());
    m_budgetLine->setVisible(budget.isSet());
    QPalette p = palette();
    if (budgetStanding(spent, budget).any())
        p.setColor(QPalette::WindowText,
                   Ink::readableOn(QColor(0xc0, 0, 0), p.color(QPalette::Window)));
    m_budgetLine->setPalette(p);
}

void FrmCalendar::dayDoubleClicked(int row, int column)
{
    const QDate date = dateAt(row, column);
    if (date.isValid() && m_selectDay)
        m_selectDay(date);
}

} // namespace rokutama
