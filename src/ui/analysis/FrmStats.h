#pragma once

#include "AnalysisWindow.h"

#include <array>

class QLabel;
class QSortFilterProxyModel;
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

    QLabel* LblYear() const { return m_year; }
    QLabel* LblLeftOut() const { return m_leftOut; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableView* table(Tab tab) const { return m_views[tab]; }
    FiguresModel* model(Tab tab) const { return m_models[tab]; }

    // The selected rows of a table, in the order shown, as tab-separated lines after a line
    // of the column titles.
    QString selectedRowsText(Tab tab) const;
    void copySelection();

private:
    // Fits the columns of the table shown to their texts, once after each refresh.
    void fitColumns();

    QLabel* m_year;
    QLabel* m_leftOut;
    QTabWidget* m_tabs;
    std::array<QTableView*, 4> m_views{};
    std::array<FiguresModel*, 4> m_models{};
    std::array<QSortFilterProxyModel*, 4> m_proxies{};
    std::array<bool, 4> m_fitted{};
};

} // namespace rokutama
