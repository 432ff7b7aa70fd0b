#pragma once

#include "AnalysisWindow.h"
#include "YearFiles.h"

#include <functional>

class QChart;
class QChartView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace rokutama {

class Prompts;

// 年別集計: one row per year with the year's figures and each month's balance, and a chart of
// the yearly balances, over the data files the user picks, by default every data file in the
// folder of the open one. A file that cannot be read is listed with its reason.
class FrmYears : public AnalysisWindow {
    Q_OBJECT
public:
    FrmYears(const Ledger& ledger, Prompts& prompts, std::function<QString()> dataFile,
             QWidget* owner = nullptr);

    void refresh() override;

    // The files shown: those chosen, or while none were chosen those of the open file's folder.
    QStringList files() const;
    const QList<YearFiles::Year>& years() const { return m_years; }

    // One row a year that was read: the cells' texts (Qt::DisplayRole), right-aligned for
    // figures, red (Qt::ForegroundRole) when negative.
    QTableView* table() const { return m_table; }
    // The files that could not be read, with their reasons; made when there is first one.
    QPlainTextEdit* problems() const { return m_problems; }
    QLabel* filesLabel() const { return m_files; }
    QChart* chart() const { return m_chart; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* folderButton() const { return m_folder; }

    static constexpr int FirstMonthColumn = 17; // 年, ファイル, then the figures

    // The files to show, chosen in a dialog; or, again, those of the open file's folder.
    void chooseFiles();
    void useFilesInFolder();

private:
    void show(const QList<YearFiles::Year>& years);
    void showProblems(const QString& text);
    void drawChart();

    Prompts& m_prompts;
    std::function<QString()> m_dataFile;
    YearFiles m_reader;
    QStringList m_chosen;
    QList<YearFiles::Year> m_years;
    QLabel* m_files;
    QPushButton* m_choose;
    QPushButton* m_folder;
    QTableView* m_table;
    class Rows;
    Rows* m_rows;
    QPlainTextEdit* m_problems = nullptr;
    QSplitter* m_split;
    QChart* m_chart;
    QChartView* m_view;
};

} // namespace rokutama
