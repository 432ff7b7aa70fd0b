#pragma once

#include "AnalysisWindow.h"

#include <array>

class QLabel;
class QTabWidget;
class QTableView;

namespace rokutama {

class FiguresModel;

// 統計: the figures of the year by shop, model, weekday and month, each a sortable table, with
// the year's figures on top. Ctrl+C copies the selected rows as tab-separated text.
class FrmStats : public AnalysisWindow {
    Q_OBJECT
public:
    enum Tab { Shops, Models, Weekdays, Months };

    FrmStats(const Ledger& ledger, QWidget* owner = nullptr);

    void refresh() override;

    QLabel* yearLabel() const { return m_year; }
    QLabel* leftOutLabel() const { return m_leftOut; }
    QTabWidget* tabs() const { return m_tabs; }
    // The table of a tab; made when its tab is first shown, or here when asked before.
    QTableView* table(Tab tab);
    FiguresModel* model(Tab tab) const { return m_models[tab]; }

    // The selected rows of a table, in the order shown, as tab-separated lines after a line
    // of the column titles.
    QString selectedRowsText(Tab tab) const;
    void copySelection();

private:
    QTableView* makeTable(Tab tab);
    // Makes the table of the tab shown and fits its columns to their texts, once after each
    // refresh: the tables of the other tabs wait until they are first shown.
    void fitColumns();

    QLabel* m_year;
    QLabel* m_leftOut;
    QTabWidget* m_tabs;
    std::array<QWidget*, 4> m_pages{};
    std::array<QTableView*, 4> m_views{};
    std::array<FiguresModel*, 4> m_models{};
    std::array<bool, 4> m_fitted{};
};

} // namespace rokutama
