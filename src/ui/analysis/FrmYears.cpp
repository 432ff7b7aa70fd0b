#include "FrmYears.h"

#include "ColumnWidths.h"
#include "FiguresModel.h"
#include "NewChart.h"
#include "OneLineDelegate.h"
#include "ledger/FigureTexts.h"
#include "ledger/FiguresCache.h"
#include "ledger/Ledger.h"
#include "ui/Ink.h"
#include "ui/Prompts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rokutama {

// The table's cells, as the items of a table widget would hold them, without an item for each
// cell and each caption.
class FrmYears::Rows : public QAbstractTableModel {
public:
    struct Cell {
        QString text;
        bool number = false;
        bool negative = false;
    };

    Rows(QStringList captions, QObject* parent)
        : QAbstractTableModel(parent), m_captions(std::move(captions))
    {
    }

    void setRows(QList<QList<Cell>> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const QList<Cell>& row = m_rows[index.row()];
        if (index.column() >= row.size())
            return {};
        const Cell& cell = row[index.column()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cell.text;
        case Qt::TextAlignmentRole:
            return int(cell.number ? Qt::AlignRight | Qt::AlignVCenter
                                   : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return cell.negative ? QVariant(QBrush(Ink::readableOn(
                                       Qt::red, QGuiApplication::palette().color(QPalette::Base))))
                                 : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_captions.size())
            return m_captions[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Read only: a row is selected, never edited, checked or dragged, and a screen reader
        // says so.
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }

private:
    QStringList m_captions;
    QList<QList<Cell>> m_rows;
};

FrmYears::FrmYears(const Ledger& ledger, Prompts& prompts, std::function<QString()> dataFile,
                   QWidget* owner)
    : AnalysisWindow(ledger, owner), m_prompts(prompts), m_dataFile(std::move(dataFile))
{
    setObjectName(u"FrmYears"_s);
    setWindowTitle(u"年別集計"_s);
    resize(1000, 600);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_files = new QLabel(this);
    m_files->setObjectName(u"LblFiles"_s);
    m_choose = new QPushButton(u"ファイルを選ぶ(&F)..."_s, this);
    m_choose->setObjectName(u"CmdChoose"_s);
    m_choose->setAccessibleName(u"ファイルを選ぶ"_s);
    m_folder = new QPushButton(u"フォルダのファイル(&D)"_s, this);
    m_folder->setObjectName(u"CmdFolder"_s);
    m_folder->setAccessibleName(u"開いているファイルのフォルダのファイル"_s);
    bar->addWidget(m_files, 1);
    bar->addWidget(m_choose);
    bar->addWidget(m_folder);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_split = split;
    m_table = new FigureTable(split);
    m_table->setObjectName(u"TblYears"_s);
    m_table->setAccessibleName(u"年ごとの集計"_s);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setItemDelegate(new OneLineDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalHeader(new CaptionHeader(Qt::Horizontal, m_table));
    m_table->verticalHeader()->hide();
    QStringList headers{u"年"_s, u"ファイル"_s};
    for (int c = FiguresModel::Days; c < FiguresModel::ColumnCount; ++c)
        headers << FiguresModel::columnTitle(c);
    for (int m = 1; m <= 12; ++m)
        headers << u"%1月"_s.arg(m);
    // Its columns are there, with their captions, before the table is given them.
    m_rows = new Rows(headers, m_table);
    m_table->setModel(m_rows);
    m_chart = newChart(font());
    m_view = new QChartView(m_chart, split);
    m_view->setObjectName(u"ChartYears"_s);
    m_view->setAccessibleName(u"年ごとの収支のグラフ"_s);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->viewport()->setAccessibleName(m_view->accessibleName());
    // Polished while it is still empty, the chart takes a size of its own at once instead of
    // being laid out at it with what it shows.
    QCoreApplication::sendPostedEvents(m_view->scene(), QEvent::MetaCall);
    split->addWidget(m_table);
    split->addWidget(m_view);
    m_view->setMinimumHeight(240);
    split->setSizes({180, 320});
    layout->addWidget(split, 1);

    connect(m_choose, &QPushButton::clicked, this, &FrmYears::chooseFiles);
    connect(m_folder, &QPushButton::clicked, this, &FrmYears::useFilesInFolder);
}

QStringList FrmYears::files() const
{
    if (!m_chosen.isEmpty())
        return m_chosen;
    const QString open = m_dataFile ? m_dataFile() : QString();
    if (open.isEmpty())
        return {};
    QStringList found = YearFiles::dataFilesIn(QFileInfo(open).absolutePath());
    // The open diary counts even when its file is not yet saved as a data file.
    const QString canonical = QFileInfo(open).canonicalFilePath();
    bool listed = false;
    for (const QString& f : std::as_const(found))
        listed = listed || QFileInfo(f).canonicalFilePath() == canonical;
    if (!listed && !canonical.isEmpty())
        found.append(open);
    return found;
}

void FrmYears::refresh()
{
    const QString open = m_dataFile ? m_dataFile() : QString();
    const QStringList paths = files();
    if (m_chosen.isEmpty())
        m_files->setText(open.isEmpty()
                             ? u"データファイルが開かれていません。ファイルを選んでください。"_s
                             : u"%1 のデータファイル %2 件"_s.arg(QFileInfo(open).absolutePath())
                                   .arg(paths.size()));
    else
        m_files->setText(u"選んだファイル %1 件"_s.arg(paths.size()));
    m_files->setAccessibleName(m_files->text());
    show(m_reader.load(paths, open, *FiguresCache::yearOf(ledger())));
}

void FrmYears::show(const QList<YearFiles::Year>& years)
{
    m_years = years;
    QStringList problems;
    QList<QList<Rows::Cell>> rows;
    for (const YearFiles::Year& y : years) {
        const QString name = QFileInfo(y.path).fileName();
        if (!y.problem.isEmpty())
            problems << name + u"："_s + y.problem;
        if (!y.figures)
            continue;
        const Figures& f = y.figures->total;
        QList<Rows::Cell>& row = rows.emplace_back();
        row.reserve(FirstMonthColumn + 12);
        row.append({y.figures->year ? QString::number(y.figures->year) : u"－"_s, true, false});
        row.append({y.open ? name + u"（開いている日記）"_s : name, false, false});
        for (int c = FiguresModel::Days; c < FiguresModel::ColumnCount; ++c)
            row.append({FiguresModel::text(f, c), true, FiguresModel::isNegative(f, c)});
        for (int m = 0; m < 12; ++m) {
            const Figures& mf = y.figures->months[static_cast<std::size_t>(m)];
            row.append(
                {mf.days ? FigureTexts::money(mf.balance) : QString(), true, mf.balance < 0});
        }
    }
    m_rows->setRows(std::move(rows));
    fitColumnsToTexts(m_table);
    showProblems(problems.join(u'\n'));
    drawChart();
}

void FrmYears::showProblems(const QString& text)
{
    // The pane of the files that could not be read is made the first time there is one: most
    // folders have none.
    if (!m_problems) {
        if (text.isEmpty())
            return;
        m_problems = new QPlainTextEdit;
        m_problems->setObjectName(u"TxtProblems"_s);
        m_problems->setAccessibleName(u"読めなかったファイル"_s);
        m_problems->setReadOnly(true);
        m_problems->setPlainText(text);
        // Between the table and the chart, taking its height from the chart.
        QList<int> sizes = m_split->sizes();
        const bool laidOut = sizes.size() == 2 && sizes[0] + sizes[1] > 0;
        m_split->insertWidget(1, m_problems);
        m_split->setSizes(laidOut ? QList<int>{sizes[0], 60, std::max(0, sizes[1] - 60)}
                                  : QList<int>{180, 60, 320});
        return;
    }
    m_problems->setPlainText(text);
    if (m_problems->isHidden() != text.isEmpty()) {
        m_problems->setVisible(!text.isEmpty());
        // The splitter drops the handle of a hidden pane when it next lays its panes out,
        // after it has first laid them out with it: the table and the chart would be laid out
        // twice, at two sizes, when the window opens.
        m_split->refresh();
    }
}

void FrmYears::drawChart()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;
    auto* wins = new QBarSet(u"勝ち越し"_s);
    auto* losses = new QBarSet(u"負け越し（赤字）"_s);
    wins->setColor(QColor(0x1e, 0x5a, 0xdc));
    losses->setColor(QColor(0xdc, 0x1e, 0x1e));
    // A bar for every row of the table. The axis keeps one of equal captions only, so a year
    // that two files hold (a copy of a diary, say) is captioned with each file's name too.
    const auto yearOf = [](const YearFiles::Year& y) {
        return y.figures->year ? u"%1年"_s.arg(y.figures->year) : u"－"_s;
    };
    QHash<QString, int> files;
    for (const YearFiles::Year& y : std::as_const(m_years))
        if (y.figures)
            ++files[yearOf(y)];
    QStringList years;
    double low = 0, high = 0;
    for (const YearFiles::Year& y : std::as_const(m_years)) {
        if (!y.figures)
            continue;
        const double b = static_cast<double>(y.figures->total.balance);
        const QString year = yearOf(y);
        // Captions are rich text.
        years << (files.value(year) > 1
                      ? year + u"<br>"_s + QFileInfo(y.path).fileName().toHtmlEscaped()
                      : year);
        *wins << (b > 0 ? b : 0);
        *losses << (b < 0 ? b : 0);
        low = std::min(low, b);
        high = std::max(high, b);
    }
    auto* series = new QStackedBarSeries;
    series->append(wins);
    series->append(losses);
    m_chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(years);
    axisX->setLabelsFont(font());
    auto* axisY = new QValueAxis;
    axisY->setTitleText(u"年の収支（円）"_s);
    axisY->setLabelFormat(u"%.0f"_s);
    axisY->setRange(low, std::max(high, low + 1));
    axisY->applyNiceNumbers();
    axisY->setLabelsFont(font());
    axisY->setTitleFont(font());
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    m_chart->setTitle(u"年ごとの収支"_s);
    // The scene polishes the new items a pass of the event loop after they join it, and the
    // legend then asks for the chart to be laid out again. Before the window first shows,
    // polished now, they ask before the chart is laid out at its size, which it then is once.
    if (!isVisible())
        QCoreApplication::sendPostedEvents(m_view->scene(), QEvent::MetaCall);
}

void FrmYears::chooseFiles()
{
    Prompts::FileRequest request;
    request.title = u"集計するデータファイル"_s;
    request.filter = u"ロクタマファイル(*.dat);;すべてのファイル(*)"_s;
    const QString open = m_dataFile ? m_dataFile() : QString();
    if (!open.isEmpty())
        request.folder = QFileInfo(open).absolutePath();
    const QStringList chosen = m_prompts.openFileNames(this, request);
    if (chosen.isEmpty())
        return;
    m_chosen = chosen;
    refresh();
}

void FrmYears::useFilesInFolder()
{
    m_chosen.clear();
    refresh();
}

} // namespace rokutama
