#pragma once

#include "AnalysisWindow.h"
#include "ledger/Figures.h"

#include <QList>

#include <functional>

class QCategoryAxis;
class QComboBox;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QLabel;
class QPushButton;
class QRadioButton;

namespace rokutama {

class GraphBars;
class Prompts;

// 収支グラフ: the balance of each day played (or each month) as bars, blue for a win and red for
// a loss, and the running total as a line over the same axis of dates, with a grid line at
// each month. Pointing at a bar or a point shows its date and amounts; 画像として保存 writes
// the chart as a PNG picture, at its size on the screen or twice or three times that, or as
// an SVG drawing, starting in the data file's folder. Only the days (at most 366) are drawn,
// never the entries.
class FrmGraph : public AnalysisWindow {
    Q_OBJECT
public:
    // `dataFile` gives the open data file's path, or the empty text.
    FrmGraph(const Ledger& ledger, Prompts& prompts, QWidget* owner = nullptr,
             std::function<QString()> dataFile = {});

    void refresh() override;

    // One bar: a day played, or a month.
    struct Bar {
        double left = 0, right = 0; // on the date axis: days from January 1st, or months
        qint64 invested = 0, exchanged = 0, balance = 0;
        qint64 running = 0;  // the running total at its end
        quint32 dateKey = 0; // its day as yyyymmdd; 0 for a month
    };
    bool perMonth() const { return m_perMonth; }
    void setPerMonth(bool perMonth);
    const QList<Bar>& bars() const { return m_bars; }
    // What pointing at position x of the date axis shows; empty away from every bar.
    QString pointText(double x) const;
    QString shownPointText() const;
    QChart* chart() const { return m_chart; }
    QChartView* view() const { return m_view; }
    // The bars as drawn on the chart, and the running total's line: made by the first refresh.
    const GraphBars* barItem() const { return m_barItem; }
    QLineSeries* runningLine() const { return m_line; }
    QPushButton* saveButton() const { return m_save; }
    // How many times the chart's size on the screen a PNG picture is saved at: 1, 2 or 3.
    QComboBox* saveScaleBox() const { return m_saveScale; }
    QLabel* leftOutLabel() const { return m_leftOut; }

    // Asks for a file, then saves the chart there at the scale chosen.
    void saveImage();
    // Writes the chart to `path`: an SVG drawing when its suffix is "svg", else a PNG picture
    // `scale` times its size on the screen. False when the file could not be written.
    bool saveChart(const QString& path, int scale) const;

private:
    void fitChart();
    void makeChart();
    void makeBars();
    void draw();
    void pointed(double x, bool inside);

    Prompts& m_prompts;
    std::function<QString()> m_dataFile;
    YearFigures m_figures;
    bool m_perMonth = false;
    QList<Bar> m_bars;
    QChart* m_chart;
    QCategoryAxis* m_dates = nullptr;
    QValueAxis* m_amounts = nullptr;
    QValueAxis* m_totals = nullptr;
    GraphBars* m_barItem = nullptr;
    QLineSeries* m_line = nullptr;
    QList<double> m_dateEnds; // where each month ends on the date axis, as drawn
    QChartView* m_view;
    QRadioButton* m_byDay;
    QRadioButton* m_byMonth;
    QComboBox* m_saveScale;
    QPushButton* m_save;
    QLabel* m_point;
    QLabel* m_leftOut;
};

} // namespace rokutama
