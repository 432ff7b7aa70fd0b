#pragma once

#include "AnalysisWindow.h"
#include "ledger/Budget.h"
#include "ledger/Figures.h"

#include <QDate>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace rokutama {

// カレンダー: one month of the year at a time; every day played shows its summed balance, its
// cell tinted blue for a win and red for a loss, deeper for larger amounts; the month's total
// and win rate underneath, and, while a budget is set, the month's investment against it.
// Double-clicking a day picks out its entries in the list of all
// entries.
class FrmCalendar : public AnalysisWindow {
    Q_OBJECT
public:
    FrmCalendar(const Ledger& ledger, std::function<int(const QDate&)> selectDay,
                QWidget* owner = nullptr, std::function<Budget()> budget = {});

    void refresh() override;

    // The month shown, 1 to 12, and the year.
    int month() const { return m_month; }
    int year() const { return m_year; }
    void showMonth(int month);

    QTableWidget* grid() const { return m_grid; }
    QLabel* monthTotalLabel() const { return m_total; }
    QLabel* leftOutLabel() const { return m_leftOut; }
    QLabel* budgetLabel() const { return m_budgetLine; }
    QComboBox* monthBox() const { return m_months; }
    QPushButton* previousButton() const { return m_prev; }
    QPushButton* nextButton() const { return m_next; }
    // The day shown in a cell, when it is one of the month's.
    QDate dateAt(int row, int column) const;
    // The tint of a day on the grid's background `base`: blue for a win, red for a loss, the
    // deeper the larger of the year's amounts; no tint for a day not played or drawn.
    static QColor tint(qint64 balance, qint64 largest, const QColor& base = Qt::white);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fill();
    void colourWeekdays();
    void dayDoubleClicked(int row, int column);

    std::function<int(const QDate&)> m_selectDay;
    std::function<Budget()> m_budget;
    YearFigures m_figures;
    int m_year = 0;
    int m_month = 0;
    QPushButton* m_prev;
    QComboBox* m_months;
    QPushButton* m_next;
    QTableWidget* m_grid;
    QLabel* m_total;
    QLabel* m_leftOut;
    QLabel* m_budgetLine;
};

} // namespace rokutama
