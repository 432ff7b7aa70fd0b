#include "FrmGraph.h"

#include "GraphBars.h"
#include "NewChart.h"
#include "ledger/Clock.h"
#include "ledger/FigureTexts.h"
#include "ledger/FiguresCache.h"
#include "ledger/Ledger.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

const QColor WinColour(0x1e, 0x5a, 0xdc);
const QColor LossColour(0xdc, 0x1e, 0x1e);
const QColor LineColour(0x20, 0x20, 0x20);

// An area that draws nothing, only its colour in the legend for the bars of one sign.
QAreaSeries* legendKey(const QString& name, const QColor& colour, QObject* parent)
{
    auto* upper = new QLineSeries(parent);
    auto* lower = new QLineSeries(parent);
    upper->append(0, 0);
    lower->append({QPointF(0, 0), QPointF(0, 0)});
    auto* area = new QAreaSeries(upper, lower);
    area->setName(name);
    area->setColor(colour);
    area->setPen(Qt::NoPen);
    return area;
}

} // namespace

FrmGraph::FrmGraph(const Ledger& ledger, Prompts& prompts, QWidget* owner,
                   std::function<QString()> dataFile)
    : AnalysisWindow(ledger, owner), m_prompts(prompts), m_dataFile(std::move(dataFile))
{
    setObjectName(u"FrmGraph"_s);
    setWindowTitle(u"収支グラフ"_s);
    resize(900, 560);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_byDay = new QRadioButton(u"日別(&D)"_s, this);
    m_byDay->setObjectName(u"OptDay"_s);
    m_byDay->setAccessibleName(u"日別"_s);
    m_byDay->setChecked(true);
    m_byMonth = new QRadioButton(u"月別(&M)"_s, this);
    m_byMonth->setObjectName(u"OptMonth"_s);
    m_byMonth->setAccessibleName(u"月別"_s);
    auto* scaleCaption = new QLabel(u"画像の大きさ(&Z):"_s, this);
    m_saveScale = new QComboBox(this);
    m_saveScale->setObjectName(u"CmbSaveScale"_s);
    m_saveScale->setAccessibleName(u"画像の大きさ"_s);
    m_saveScale->addItem(u"画面と同じ"_s, 1);
    m_saveScale->addItem(u"2倍"_s, 2);
    m_saveScale->addItem(u"3倍"_s, 3);
    scaleCaption->setBuddy(m_saveScale);
    m_save = new QPushButton(u"画像として保存(&S)..."_s, this);
    m_save->setObjectName(u"CmdSave"_s);
    m_save->setAccessibleName(u"画像として保存"_s);
    bar->addWidget(m_byDay);
    bar->addWidget(m_byMonth);
    bar->addStretch();
    bar->addWidget(scaleCaption);
    bar->addWidget(m_saveScale);
    bar->addWidget(m_save);
    layout->addLayout(bar);

    m_chart = newChart(font());
    // The amounts on the axes read as every amount of the program does: "1,000,000".
    m_chart->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_chart->setLocalizeNumbers(true);
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(u"ChartBalance"_s);
    m_view->setAccessibleName(u"収支グラフ"_s);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->viewport()->setAccessibleName(m_view->accessibleName());
    m_view->setMouseTracking(true);
    layout->addWidget(m_view, 1);

    m_point = new QLabel(this);
    m_point->setObjectName(u"LblPoint"_s);
    // No name of its own: the day and amounts it shows are its name.
    m_point->setMinimumHeight(m_point->fontMetrics().height());
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(u"LblLeftOut"_s);
    // No name of its own: what it says ("…は数えていません。") is its name.
    layout->addWidget(m_point);
    layout->addWidget(m_leftOut);

    connect(m_byMonth, &QRadioButton::toggled, this, &FrmGraph::setPerMonth);
    connect(m_save, &QPushButton::clicked, this, &FrmGraph::saveImage);
}

void FrmGraph::fitChart()
{
    // The chart is laid out whenever its size changes and again after every change of what it
    // shows. Given its size while it is still empty and hidden, it is laid out once with what
    // it shows, when it first appears, instead of a second time when the window shows it at
    // its size.
    if (isVisible())
        return;
    // The scene polishes the chart's items a pass of the event loop after they join it, and
    // the legend asks for a new layout when it is polished: polished now, it asks while the
    // chart is still empty.
    QCoreApplication::sendPostedEvents(m_view->scene(), QEvent::MetaCall);
    layout()->activate();
    m_chart->resize(m_view->size());
}

void FrmGraph::makeChart()
{
    // The axes and series are made once and refilled by every drawing.
    m_dates = new QCategoryAxis(m_chart);
    m_dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    m_dates->setGridLineVisible(true);
    m_dates->setLabelsFont(font());
    m_amounts = new QValueAxis(m_chart);
    m_totals = new QValueAxis(m_chart);
    m_totals->setTitleText(u"累計（円）"_s);
    m_totals->setGridLineVisible(false);
    for (QValueAxis* axis : {m_amounts, m_totals}) {
        axis->setLabelFormat(u"%.0f"_s);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setLabelsFont(font());
        axis->setTitleFont(font());
    }
    m_chart->addAxis(m_dates, Qt::AlignBottom);
    m_chart->addAxis(m_amounts, Qt::AlignLeft);
    m_chart->addAxis(m_totals, Qt::AlignRight);
    // The legend's keys of the bars, then the bars themselves, then the running total over them.
    QAreaSeries* wins = legendKey(u"勝ち"_s, WinColour, m_chart);
    QAreaSeries* losses = legendKey(u"負け（赤字）"_s, LossColour, m_chart);
    for (QAreaSeries* key : {wins, losses}) {
        m_chart->addSeries(key);
        key->attachAxis(m_dates);
        key->attachAxis(m_amounts);
    }
    m_barItem = new GraphBars(m_chart, wins, WinColour, LossColour);
    connect(m_barItem, &GraphBars::pointed, this, &FrmGraph::pointed);
    m_line = new QLineSeries(m_chart);
    m_line->setName(u"累計"_s);
    m_line->setColor(LineColour);
    m_chart->addSeries(m_line);
    m_line->attachAxis(m_dates);
    m_line->attachAxis(m_totals);
    connect(m_line, &QLineSeries::hovered, this,
            [this](const QPointF& p, bool state) { pointed(p.x(), state); });
}

void FrmGraph::refresh()
{
    m_figures = *FiguresCache::yearOf(ledger());
    m_leftOut->setText(FigureTexts::leftOut(m_figures.count));
    m_leftOut->setVisible(!m_leftOut->text().isEmpty());
    fitChart();
    makeBars();
    draw();
    // Before the window first shows, the chart is laid out at once with what it shows. Left
    // to the event loop, the legend, whose keys were just made, would be laid out first at the
    // size it had in the empty chart, none at all: each key's name would be cut short a letter
    // at a time, measured anew at each letter, before the chart gave the legend its size.
    if (!isVisible())
        m_chart->layout()->activate();
}

void FrmGraph::setPerMonth(bool perMonth)
{
    if (perMonth == m_perMonth)
        return;
    m_perMonth = perMonth;
    const QSignalBlocker block(m_byMonth);
    m_byMonth->setChecked(perMonth);
    m_byDay->setChecked(!perMonth);
    makeBars();
    draw();
}

void FrmGraph::makeBars()
{
    m_bars.clear();
    qint64 running = 0;
    if (m_perMonth) {
        for (int m = 0; m < 12; ++m) {
            const Figures& f = m_figures.months[static_cast<std::size_t>(m)];
            running += f.balance;
            if (f.days == 0)
                continue;
            m_bars.append({double(m), double(m + 1), f.invested, f.exchanged, f.balance, running});
        }
        return;
    }
    m_bars.reserve(m_figures.days.size());
    for (const DayTotal& d : std::as_const(m_figures.days)) {
        running += d.balance;
        const double left = d.date().dayOfYear() - 1;
        m_bars.append({left, left + 1, d.invested, d.exchanged, d.balance, running, d.dateKey});
    }
}

void FrmGraph::draw()
{
    if (!m_dates)
        makeChart();
    const int year = m_figures.year != 0 ? m_figures.year : Clock::today().year();
    // A label a month, centred on it; a grid line at each month's end.
    QList<double> ends;
    for (int m = 1; m <= 12; ++m)
        ends << (m_perMonth ? m
                            : QDate(year, m, 1).daysInMonth() + QDate(year, m, 1).dayOfYear() - 1);
    if (ends != m_dateEnds) {
        m_dateEnds = ends;
        for (const QString& label : m_dates->categoriesLabels())
            m_dates->remove(label);
        m_dates->setStartValue(0);
        for (int m = 1; m <= 12; ++m)
            m_dates->append(u"%1月"_s.arg(m), ends[m - 1]);
        m_dates->setRange(0, ends.constLast());
    }

    qint64 low = 0, high = 0, runLow = 0, runHigh = 0;
    for (const Bar& b : std::as_const(m_bars)) {
        low = std::min(low, b.balance);
        high = std::max(high, b.balance);
        runLow = std::min(runLow, b.running);
        runHigh = std::max(runHigh, b.running);
    }
    // A little room beyond the tallest bars and the highest and lowest total, so that none of
    // them runs into the edge of the plot as if cut off there.
    const auto leaveRoom = [](qint64& lo, qint64& hi) {
        const qint64 room = (hi - lo) / 20;
        if (hi > 0)
            hi += room;
        if (lo < 0)
            lo -= room;
    };
    leaveRoom(low, high);
    leaveRoom(runLow, runHigh);
    // Both scales put 0 at the same height, so that a bar and the line read against one base.
    const auto zeroShare = [](qint64 lo, qint64 hi) {
        return hi > lo ? double(-lo) / double(hi - lo) : 0.0;
    };
    const double zero = std::max(zeroShare(low, high), zeroShare(runLow, runHigh));
    const auto widen = [zero, zeroShare](qint64& lo, qint64& hi) {
        if (hi <= lo)
            hi = lo + 1;
        if (zero >= 1.0)
            hi = 0;
        else if (zeroShare(lo, hi) < zero)
            lo = -static_cast<qint64>(std::ceil(zero * double(hi) / (1.0 - zero)));
        else if (zero > 0)
            hi = static_cast<qint64>(std::ceil(double(-lo) * (1.0 - zero) / zero));
    };
    widen(low, high);
    widen(runLow, runHigh);
    m_amounts->setTitleText(m_perMonth ? u"月の収支（円）"_s : u"日の収支（円）"_s);
    m_amounts->setRange(double(low), double(std::max<qint64>(high, low + 1)));
    m_totals->setRange(double(runLow), double(std::max<qint64>(runHigh, runLow + 1)));
    for (QValueAxis* axis : {m_amounts, m_totals}) {
        // Ticks at round amounts counted from 0.
        const double span = axis->max() - axis->min();
        double step = std::pow(10.0, std::floor(std::log10(std::max(span / 5, 1.0))));
        for (const double times : {2.0, 2.5, 5.0, 10.0})
            if (span / step > 6)
                step = std::pow(10.0, std::floor(std::log10(std::max(span / 5, 1.0)))) * times;
        axis->setTickInterval(step);
    }

    QList<GraphBars::Value> values;
    values.reserve(m_bars.size());
    QList<QPointF> points;
    points.reserve(m_bars.size());
    for (const Bar& b : std::as_const(m_bars)) {
        values.append({b.left, b.right, double(b.balance)});
        points << QPointF((b.left + b.right) / 2, double(b.running));
    }
    m_barItem->setBars(std::move(values));
    m_line->setPointsVisible(m_bars.size() <= 62);
    m_line->replace(points);

    m_chart->setTitle(u"%1年の収支"_s.arg(year));
    m_point->clear();
}

QString FrmGraph::pointText(double x) const
{
    const auto it = std::find_if(m_bars.cbegin(), m_bars.cend(),
                                 [x](const Bar& b) { return x >= b.left && x < b.right; });
    if (it == m_bars.cend())
        return {};
    // A bar's date is only written when it is pointed at.
    const QString label = it->dateKey != 0
                              ? FigureTexts::date(it->dateKey)
                              : u"%1年%2月"_s.arg(m_figures.year).arg(int(it->left) + 1);
    return u"%1　投資 %2円　回収 %3円　収支 %4円　累計 %5円"_s.arg(
        label, FigureTexts::money(it->invested), FigureTexts::money(it->exchanged),
        FigureTexts::money(it->balance), FigureTexts::money(it->running));
}

QString FrmGraph::shownPointText() const
{
    return m_point->text();
}

void FrmGraph::pointed(double x, bool inside)
{
    const QString text = inside ? pointText(x) : QString();
    m_point->setText(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, m_view);
}

void FrmGraph::saveImage()
{
    Prompts::FileRequest request;
    request.title = u"画像として保存"_s;
    request.filter = u"PNG 画像 (*.png);;SVG 画像 (*.svg)"_s;
    request.defaultSuffix = u"png"_s;
    const QString open = m_dataFile ? m_dataFile() : QString();
    if (!open.isEmpty())
        request.folder = QFileInfo(open).absolutePath();
    request.name =
        u"収支グラフ%1.png"_s.arg(m_figures.year != 0 ? m_figures.year : Clock::today().year());
    QString path = m_prompts.saveFileName(this, request);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".png"_s;
    if (!saveChart(path, m_saveScale->currentData().toInt()))
        m_prompts.ok(this, u"画像を保存できませんでした。"_s, MessageTitles::error(),
                     Prompts::Icon::Exclamation);
}

bool FrmGraph::saveChart(const QString& path, int scale) const
{
    // The chart as its scene paints it: at a larger size it is drawn anew, not enlarged.
    const QRectF source(m_chart->scenePos(), m_chart->size());
    const QSize size = m_chart->size().toSize();
    if (QFileInfo(path).suffix().compare(u"svg"_s, Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(m_chart->title());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        m_view->scene()->render(&painter, QRectF(QPointF(), size), source);
        return painter.end();
    }
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(m_view->palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_view->scene()->render(&painter, QRectF(QPointF(), size), source);
    }
    return image.save(path, "PNG");
}

} // namespace rokutama
