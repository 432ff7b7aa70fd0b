#include "YearReport.h"

#include "FiguresModel.h"
#include "FrmCalendar.h"
#include "FrmGraph.h"
#include "ledger/Clock.h"
#include "ledger/FigureTexts.h"
#include "ledger/FiguresCache.h"
#include "ui/Fonts.h"
#include "ui/Ink.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

// The chart as drawn on the page: its size in the window it is drawn in, and how many times
// as many pixels the picture has, so that the print is sharp.
constexpr QSize ChartSize(760, 420);
constexpr int ChartScale = 2;
// Its width on the page, in the document's pixels (1/96 inch): what A4 leaves between the
// margins, with room to spare.
constexpr int ChartWidthOnPage = 620;

const QString ChartUrl = u"rokutama://chart.png"_s;

// The figures shown in the tables of the months, the shops and the models.
constexpr int MonthColumns[] = {FiguresModel::Days,     FiguresModel::Wins,
                                FiguresModel::Losses,   FiguresModel::WinRate,
                                FiguresModel::Invested, FiguresModel::Exchanged,
                                FiguresModel::Balance,  FiguresModel::RecoveryRate};

QString colourName(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// A cell of figures: right-aligned, red for a loss.
QString figureCell(const Figures& f, int column)
{
    const QString text = FiguresModel::text(f, column).toHtmlEscaped();
    if (FiguresModel::isNegative(f, column))
        return u"<td align=\"right\"><font color=\"%1\">%2</font></td>"_s.arg(
            colourName(Ink::readableOn(Qt::red, Qt::white)), text);
    return u"<td align=\"right\">%1</td>"_s.arg(text);
}

QString headerRow(const QString& first, const int* columns, std::size_t count)
{
    QString row = u"<tr bgcolor=\"#e8e8e8\"><th>%1</th>"_s.arg(first.toHtmlEscaped());
    for (std::size_t i = 0; i < count; ++i)
        row += u"<th>%1</th>"_s.arg(FiguresModel::columnTitle(columns[i]).toHtmlEscaped());
    return row + u"</tr>"_s;
}

QString figuresRow(const QString& name, const Figures& f, const int* columns, std::size_t count,
                   bool bold = false)
{
    QString row = u"<tr><td>%1</td>"_s.arg(bold ? u"<b>"_s + name.toHtmlEscaped() + u"</b>"_s
                                                : name.toHtmlEscaped());
    for (std::size_t i = 0; i < count; ++i)
        row += figureCell(f, columns[i]);
    return row + u"</tr>"_s;
}

const QString TableStart =
    u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
    u"style=\"border-collapse: collapse; border-color: #808080;\">"_s;

} // namespace

YearReport::YearReport(const Ledger& ledger, Prompts& prompts, const QString& dataFile)
    : m_figures(FiguresCache::of(ledger)), m_dataFile(dataFile),
      m_document(std::make_unique<QTextDocument>())
{
    m_document->setDefaultFont(Fonts::msPGothic(9));
    if (!isEmpty())
        m_document->addResource(QTextDocument::ImageResource, QUrl(ChartUrl),
                                chartPicture(ledger, prompts));
    m_document->setHtml(html());
}

YearReport::~YearReport() = default;

bool YearReport::isEmpty() const
{
    return m_figures->year.total.days == 0;
}

int YearReport::year() const
{
    return m_figures->year.year;
}

QString YearReport::html() const
{
    const YearFigures& y = m_figures->year;
    QString out = u"<html><body>"_s;
    out += u"<h1 style=\"font-size: 16pt;\">%1年の記録</h1>"_s.arg(y.year);
    QString about;
    if (!m_dataFile.isEmpty())
        about = QFileInfo(m_dataFile).fileName().toHtmlEscaped() + u"　"_s;
    about += u"印刷日 "_s + Clock::today().toString(u"yyyy/MM/dd"_s);
    out += u"<p>%1</p>"_s.arg(about);
    if (isEmpty())
        return out + u"<p>この日記には数えられる記録がありません。</p></body></html>"_s;
    out += u"<p>%1</p>"_s.arg(FigureTexts::summary(y.total).toHtmlEscaped());
    const QString leftOut = FigureTexts::leftOut(y.count);
    if (!leftOut.isEmpty())
        out += u"<p>%1</p>"_s.arg(leftOut.toHtmlEscaped());

    out += u"<h2 style=\"font-size: 12pt;\">月別の集計</h2>"_s + monthsTable();
    out += u"<h2 style=\"font-size: 12pt;\">収支グラフ</h2>"_s;
    out += u"<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>"_s.arg(ChartUrl)
               .arg(ChartWidthOnPage)
               .arg(ChartWidthOnPage * ChartSize.height() / ChartSize.width());

    out += u"<h2 style=\"font-size: 12pt; page-break-before: always;\">統計（店名別）</h2>"_s +
           namedTable(u"店名"_s, m_figures->shops);
    out += u"<h2 style=\"font-size: 12pt;\">統計（機種名別）</h2>"_s +
           namedTable(u"機種名"_s, m_figures->models);
    // Six months to a page.
    out += u"<h2 style=\"font-size: 12pt; page-break-before: always;\">カレンダー（1月〜6月）"
           u"</h2>"_s +
           calendar(1);
    out += u"<h2 style=\"font-size: 12pt; page-break-before: always;\">カレンダー（7月〜12月）"
           u"</h2>"_s +
           calendar(7);
    return out + u"</body></html>"_s;
}

QString YearReport::monthsTable() const
{
    const YearFigures& y = m_figures->year;
    constexpr std::size_t n = std::size(MonthColumns);
    QString out = TableStart + headerRow(u"月"_s, MonthColumns, n);
    // The balance of each month is its 月計, and the year's its 年計, as the main window shows.
    for (int m = 0; m < 12; ++m)
        out += figuresRow(u"%1月"_s.arg(m + 1), y.months[m], MonthColumns, n);
    out += figuresRow(u"年計"_s, y.total, MonthColumns, n, true);
    return out + u"</table>"_s;
}

QString YearReport::namedTable(const QString& nameTitle, const QList<NamedFigures>& named) const
{
    constexpr std::size_t n = std::size(MonthColumns);
    QString out = TableStart + headerRow(nameTitle, MonthColumns, n);
    for (const NamedFigures& row : named)
        out +=
            figuresRow(row.name.isEmpty() ? u"（なし）"_s : row.name, row.figures, MonthColumns, n);
    return out + u"</table>"_s;
}

QString YearReport::calendar(int firstMonth) const
{
    // Two months side by side, three rows of them.
    QString out = u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">"_s;
    for (int m = firstMonth; m < firstMonth + 6; m += 2)
        out += u"<tr><td width=\"50%\" valign=\"top\">%1</td><td width=\"50%\" "
               u"valign=\"top\">%2</td></tr>"_s.arg(monthCalendar(m), monthCalendar(m + 1));
    return out + u"</table>"_s;
}

QString YearReport::monthCalendar(int month) const
{
    const YearFigures& y = m_figures->year;
    qint64 largest = 0;
    QHash<int, qint64> balances; // day of the month -> balance
    for (const DayTotal& d : y.days) {
        largest = std::max(largest, static_cast<qint64>(std::llabs(d.balance)));
        if (int(d.dateKey / 100 % 100) == month)
            balances.insert(int(d.dateKey % 100), d.balance);
    }
    const Figures& f = y.months[month - 1];
    QString out = u"<p><b>%1月</b>　%2日　月計 %3円</p>"_s.arg(month).arg(f.days).arg(
        FigureTexts::money(f.balance));
    out += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\" "
           u"style=\"border-collapse: collapse; border-color: #a0a0a0; font-size: 7pt;\">"_s;
    const QString weekdays[7] = {u"日"_s, u"月"_s, u"火"_s, u"水"_s, u"木"_s, u"金"_s, u"土"_s};
    out += u"<tr bgcolor=\"#e8e8e8\">"_s;
    for (const QString& w : weekdays)
        out += u"<th width=\"14%\">%1</th>"_s.arg(w);
    out += u"</tr>"_s;
    const QDate first(y.year, month, 1);
    const int lead = first.dayOfWeek() % 7; // Sunday first
    const int days = first.daysInMonth();
    for (int cell = 0; cell < lead + days || cell % 7 != 0; ++cell) {
        if (cell % 7 == 0)
            out += u"<tr>"_s;
        const int day = cell - lead + 1;
        if (day < 1 || day > days) {
            out += u"<td></td>"_s;
        } else if (const auto it = balances.constFind(day); it != balances.constEnd()) {
            const QColor back = FrmCalendar::tint(*it, largest);
            const QColor ink = Ink::readableOn(Qt::black, back.isValid() ? back : Qt::white);
            out += u"<td align=\"right\" style=\"white-space: nowrap;\"%1><font "
                   u"color=\"%2\">%3<br>%4</font></td>"_s.arg(
                       back.isValid() ? u" bgcolor=\"%1\""_s.arg(colourName(back)) : QString(),
                       colourName(ink), QString::number(day), FigureTexts::money(*it));
        } else {
            out +=
                u"<td align=\"right\"><font color=\"#606060\">%1<br>&nbsp;</font></td>"_s.arg(day);
        }
        if (cell % 7 == 6)
            out += u"</tr>"_s;
    }
    return out + u"</table>"_s;
}

QImage YearReport::chartPicture(const Ledger& ledger, Prompts& prompts)
{
    // The chart of 収支グラフ, drawn by a window that is never shown.
    FrmGraph graph(ledger, prompts);
    graph.resize(ChartSize.width(), ChartSize.height() + 80);
    graph.refresh();
    QChart* chart = graph.chart();
    const QRectF source(chart->scenePos(), chart->size());
    QImage image((chart->size() * ChartScale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ChartScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    graph.view()->scene()->render(&painter, QRectF(QPointF(), chart->size()), source);
    return image;
}

void YearReport::print(QPagedPaintDevice* device) const
{
    m_document->print(device);
}

bool YearReport::print(QPrinter* printer, QString& why) const
{
    // The document paints with a painter of its own, and stops at once when it cannot begin:
    // a printer that another painter holds is told apart before, one whose painter could not
    // begin (a file that cannot be opened) or whose job failed is left in error after.
    if (printer->paintingActive()) {
        why = u"ほかの印刷が終わっていません。"_s;
        return false;
    }
    print(static_cast<QPagedPaintDevice*>(printer));
    const QPrinter::PrinterState state = printer->printerState();
    return state != QPrinter::Error && state != QPrinter::Aborted;
}

bool YearReport::writePdf(const QString& path, QString& why) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(u"%1年の記録"_s.arg(year()));
        writer.setCreator(u"ロクタマ"_s);
        writer.setResolution(300);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        print(&writer);
    }
    if (file.error() != QFileDevice::NoError || file.pos() == 0) {
        why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
}

} // namespace rokutama
