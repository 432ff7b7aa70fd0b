#include "FrmStats.h"

#include "ColumnWidths.h"
#include "FiguresModel.h"
#include "OneLineDelegate.h"
#include "ledger/FigureTexts.h"
#include "ledger/FiguresCache.h"
#include "ledger/Ledger.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

// The year's line, whose text the mouse can select to copy it. A label with selectable text
// keeps it in a text document, which lays it out and paints it at several times the cost of a
// plain label, for the same pixels: the line becomes selectable when the mouse first comes
// over it.
class YearLine : public QLabel {
public:
    explicit YearLine(QWidget* parent) : QLabel(parent) {}

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
            if (textInteractionFlags() != Qt::TextSelectableByMouse)
                setTextInteractionFlags(Qt::TextSelectableByMouse);
            break;
        default:
            break;
        }
        return QLabel::event(event);
    }
};

} // namespace

FrmStats::FrmStats(const Ledger& ledger, QWidget* owner) : AnalysisWindow(ledger, owner)
{
    setObjectName(u"FrmStats"_s);
    setWindowTitle(u"統計"_s);
    resize(980, 520);

    auto* layout = new QVBoxLayout(this);
    m_year = new YearLine(this);
    m_year->setObjectName(u"LblYear"_s);
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(u"LblLeftOut"_s);
    // No name of its own: what it says ("…は数えていません。") is its name.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"TabStats"_s);
    // Each page is a table with its own frame: the pages are not framed again. Qt hands the
    // blending of a large frame's translucent lines to another thread and waits for it, about
    // half a millisecond of opening the window.
    m_tabs->setDocumentMode(true);
    m_tabs->setAccessibleName(u"統計の種類"_s);
    layout->addWidget(m_year);
    layout->addWidget(m_leftOut);
    layout->addWidget(m_tabs, 1);

    static const QString captions[4] = {u"店別"_s, u"機種別"_s, u"曜日別"_s, u"月別"_s};
    static const QString nameHeaders[4] = {u"店名"_s, u"機種"_s, u"曜日"_s, u"月"_s};
    for (int t = 0; t < 4; ++t) {
        m_models[t] = new FiguresModel(nameHeaders[t], this);
        // The tab's page holds its table once the tab is first shown (makeTable): making the
        // four tables and their headers is much of the cost of opening the window.
        auto* page = new QWidget(m_tabs);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pages[t] = page;
        m_tabs->addTab(page, captions[t]);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { fitColumns(); });
    // The first tab, shown first, has its table made with the window: while the window is
    // made, the figures it shows are worked out on other threads.
    makeTable(Shops);
}

QTableView* FrmStats::table(Tab tab)
{
    return m_views[tab] ? m_views[tab] : makeTable(tab);
}

QTableView* FrmStats::makeTable(Tab t)
{
    static const QString captions[4] = {u"店別"_s, u"機種別"_s, u"曜日別"_s, u"月別"_s};
    auto* view = new FigureTable(m_pages[t]);
    view->setHorizontalHeader(new CaptionHeader(Qt::Horizontal, view));
    view->setObjectName(u"LvStats%1"_s.arg(int(t)));
    view->setAccessibleName(captions[t] + u"の統計"_s);
    // The table sorts a view of the figures, made with the table.
    auto* proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(m_models[t]);
    proxy->setSortRole(Qt::UserRole);
    proxy->sort(FiguresModel::Name, Qt::AscendingOrder);
    view->setItemDelegate(new OneLineDelegate(view));
    // Sorted and set up before it is given its rows: each change of the header after would
    // have it measure its captions again.
    view->horizontalHeader()->setSortIndicator(FiguresModel::Name, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Every row is one line of the same font: the rows need not be measured.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns fit their texts when the table is filled (fitColumns), not at every layout.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setModel(proxy);
    auto* copy = new QAction(u"コピー"_s, view);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &FrmStats::copySelection);
    view->addAction(copy);
    m_pages[t]->layout()->addWidget(view);
    // A child added to a page already shown waits for the event loop to show itself.
    view->show();
    m_views[t] = view;
    m_fitted[t] = false;
    return view;
}

void FrmStats::fitColumns()
{
    const int t = m_tabs->currentIndex();
    if (t < 0)
        return;
    QTableView* view = table(Tab(t));
    if (m_fitted[std::size_t(t)])
        return;
    m_fitted[std::size_t(t)] = true;
    fitColumnsToTexts(view);
}

void FrmStats::refresh()
{
    const std::shared_ptr<const DiaryFigures> figures = FiguresCache::of(ledger());
    const YearFigures& y = figures->year;
    m_year->setText(u"%1年　"_s.arg(y.year) + FigureTexts::summary(y.total));
    m_year->setAccessibleName(m_year->text());
    m_leftOut->setText(FigureTexts::leftOut(y.count));
    m_leftOut->setVisible(!m_leftOut->text().isEmpty());

    const auto named = [](const QList<NamedFigures>& list) {
        QList<FiguresModel::Row> rows;
        rows.reserve(list.size());
        for (const NamedFigures& n : list)
            rows.append({n.name.isEmpty() ? u"（なし）"_s : n.name, n.figures});
        return rows;
    };
    m_models[Shops]->setRows(named(figures->shops));
    m_models[Models]->setRows(named(figures->models));

    static const QString weekdays[7] = {u"日"_s, u"月"_s, u"火"_s, u"水"_s,
                                        u"木"_s, u"金"_s, u"土"_s};
    QList<FiguresModel::Row> days, months;
    for (std::size_t w = 0; w < 7; ++w)
        days.append({weekdays[w], y.weekdays[w]});
    for (std::size_t m = 0; m < 12; ++m)
        months.append({u"%1月"_s.arg(m + 1), y.months[m]});
    m_models[Weekdays]->setRows(days);
    m_models[Months]->setRows(months);
    m_fitted.fill(false);
    fitColumns();
}

QString FrmStats::selectedRowsText(Tab tab) const
{
    const QTableView* view = m_views[tab];
    if (!view)
        return {};
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return {};
    const QAbstractItemModel* model = view->model();
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->headerData(c, Qt::Horizontal).toString();
    lines << cells.join(u'\t');
    for (int row : rows) {
        cells.clear();
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(row, c).data().toString();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void FrmStats::copySelection()
{
    const QString text = selectedRowsText(Tab(m_tabs->currentIndex()));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

} // namespace rokutama
