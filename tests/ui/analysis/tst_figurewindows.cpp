// The windows that show the year, each on its own over a small diary, offscreen.
#include "ledger/LedgerFixture.h"
#include "storage/DataFile.h"
#include "ui/Ink.h"
#include "ui/TestPrompts.h"
#include "ui/analysis/FiguresModel.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/analysis/FrmGraph.h"
#include "ui/analysis/FrmStats.h"
#include "ui/analysis/FrmYears.h"
#include "ui/analysis/GraphBars.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

// A loss is written in red, in a shade that reads on the table (pure red has 4.0:1 on white).
bool readableRed(const QColor& c)
{
    return c.red() > 0 && c.green() == 0 && c.blue() == 0 &&
           Ink::contrast(c, QGuiApplication::palette().color(QPalette::Base)) >=
               Ink::MinimumContrast;
}

PlayRecord entry(const QString& ymd, const QString& shop, const QString& model,
                 const QString& toshi, const QString& kokan)
{
    PlayRecord r = makeEntry(ymd, toshi, kokan);
    r.field(Tenmei) = shop;
    r.field(Kishu) = model;
    return r;
}

// 2000: 01/05 two entries (+5000 at A, -5000 at B: a draw), 01/06 +6000, 01/08 -1000,
// 02/01 +2500 at B, 02/03 -4000 at B, and one entry whose investment is not a number.
LedgerStore smallYear()
{
    return storeOf({
        entry(u"00/01/05"_s, u"A"_s, u"X"_s, u"10000"_s, u"15000"_s),
        entry(u"00/01/05"_s, u"B"_s, u"Y"_s, u"5000"_s, u"0"_s),
        entry(u"00/01/06"_s, u"A"_s, u"Y"_s, u"3000"_s, u"9000"_s),
        entry(u"00/01/08"_s, u"A"_s, u"X"_s, u"2000"_s, u"1000"_s),
        entry(u"00/01/09"_s, u"B"_s, u"X"_s, u"abc"_s, u"500"_s),
        entry(u"00/02/01"_s, u"B"_s, u"X"_s, u"0"_s, u"2500"_s),
        entry(u"00/02/03"_s, u"B"_s, u"Y"_s, u"4000"_s, u"0"_s),
    });
}

QStringList columnTexts(const QAbstractItemModel* model, int column)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

} // namespace

class TestFigureWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statsTablesShowTheFigures();
    void statsSortByValueAndCopyRows();
    void statsColumnsFitTheirTexts();
    void calendarShowsDaysOfTheMonth();
    void calendarStepsAndPicksDays();
    void calendarTintDeepensWithTheAmount_data();
    void calendarTintDeepensWithTheAmount();
    void graphDrawsDaysOrMonths();
    void graphOfAYearKeepsEveryBar();
    void graphSavesAPicture();
    void yearsReadEveryDataFileOfTheFolder();
    void yearsListFilesThatCannotBeRead();
    void yearsChartHasABarForEveryFile();
    void windowsShowAnEmptyDiary();
};

void TestFigureWindows::statsTablesShowTheFigures()
{
    Ledger ledger;
    ledger.replace(smallYear());
    FrmStats w(ledger);
    w.refresh();
    QCOMPARE(w.yearLabel()->text(),
             u"2000年　日数 5日（6件）　2勝2敗1分　勝率 40.0%　投資 24,000円　回収 27,500円　"
             "収支 3,500円　回収率 114.6%"_s);
    QCOMPARE(w.leftOutLabel()->text(), u"投資・交換が数字でない 1 件は数えていません。"_s);
    // The year's line can be selected with the mouse, from when the mouse comes over it.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w.yearLabel(), &enter);
    QVERIFY(w.yearLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(w.tabs()->count(), 4);
    QCOMPARE(w.tabs()->tabText(3), u"月別"_s);

    const QAbstractItemModel* shops = w.table(FrmStats::Shops)->model();
    QCOMPARE(columnTexts(shops, FiguresModel::Name), (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(columnTexts(shops, FiguresModel::Balance), (QStringList{u"10,000"_s, u"-6,500"_s}));
    QCOMPARE(columnTexts(shops, FiguresModel::RecoveryRate),
             (QStringList{u"166.7%"_s, u"27.8%"_s}));
    QCOMPARE(columnTexts(shops, FiguresModel::WorstDay),
             (QStringList{u"-1,000 (2000/01/08)"_s, u"-5,000 (2000/01/05)"_s}));
    const QModelIndex loss = shops->index(1, FiguresModel::Balance);
    QVERIFY(readableRed(loss.data(Qt::ForegroundRole).value<QBrush>().color()));
    QVERIFY(!shops->index(0, FiguresModel::Balance).data(Qt::ForegroundRole).isValid());
    QCOMPARE(loss.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    const QAbstractItemModel* months = w.table(FrmStats::Months)->model();
    QCOMPARE(months->rowCount(), 12);
    QCOMPARE(months->index(0, FiguresModel::Balance).data().toString(), u"5,000"_s);
    QCOMPARE(months->index(2, FiguresModel::RecoveryRate).data().toString(), u"－"_s);
    QCOMPARE(months->index(2, FiguresModel::Days).data().toString(), u"0"_s);
    const QAbstractItemModel* weekdays = w.table(FrmStats::Weekdays)->model();
    QCOMPARE(columnTexts(weekdays, FiguresModel::Name).join(QString()), u"日月火水木金土"_s);
    QCOMPARE(weekdays->index(3, FiguresModel::Draws).data().toString(), u"1"_s); // 01/05, Wed
}

void TestFigureWindows::statsSortByValueAndCopyRows()
{
    Ledger ledger;
    ledger.replace(smallYear());
    FrmStats w(ledger);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView* months = w.table(FrmStats::Months);
    // A table opens sorted by its names, its header showing so, and sorts by a column whose
    // title is clicked.
    QHeaderView* header = months->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), int(FiguresModel::Name));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    w.tabs()->setCurrentIndex(FrmStats::Months);
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(FiguresModel::Balance) + 4, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), int(FiguresModel::Balance));
    const QStringList byBalance = columnTexts(months->model(), FiguresModel::Name);
    QCOMPARE(header->sortIndicatorOrder() == Qt::DescendingOrder ? byBalance.constLast()
                                                                 : byBalance.constFirst(),
             u"2月"_s);
    // By the amount, not by its text: "-1,000" < "2,500" < "5,000" would not hold as text
    // for 10,000.
    months->sortByColumn(FiguresModel::Balance, Qt::DescendingOrder);
    QCOMPARE(columnTexts(months->model(), FiguresModel::Name).mid(0, 3),
             (QStringList{u"1月"_s, u"3月"_s, u"4月"_s}));
    QCOMPARE(columnTexts(months->model(), FiguresModel::Name).constLast(), u"2月"_s);
    months->sortByColumn(FiguresModel::Name, Qt::AscendingOrder);
    QCOMPARE(columnTexts(months->model(), FiguresModel::Name).at(9), u"10月"_s);

    w.tabs()->setCurrentIndex(FrmStats::Months);
    months->selectRow(0);
    months->setFocus();
    QTest::keyClick(months, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 3); // titles, the row, the end of the last line
    QCOMPARE(lines[0].split(u'\t').mid(0, 3), (QStringList{u"月"_s, u"日数"_s, u"件数"_s}));
    QCOMPARE(lines[1], u"1月\t3\t4\t1\t1\t1\t33.3%\t20,000\t25,000\t5,000\t125.0%\t1,667\t"
                       "6,000 (2000/01/06)\t-1,000 (2000/01/08)\t1\t1"_s);
}

void TestFigureWindows::statsColumnsFitTheirTexts()
{
    Ledger ledger;
    ledger.replace(smallYear());
    FrmStats w(ledger);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each column as wide as Qt's own fitting to the contents makes it, header included: the
    // widths are measured from the font, and a text measured short would be cut or wrapped.
    const auto fitted = [&](FrmStats::Tab tab) {
        QTableView* view = w.table(tab);
        QList<int> widths;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            widths << view->columnWidth(c);
        view->resizeColumnsToContents();
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (widths[c] != view->columnWidth(c)) {
                qWarning() << "column" << c << "is" << widths[c] << "wide, its texts take"
                           << view->columnWidth(c);
                return false;
            }
        }
        return true;
    };
    QVERIFY(fitted(FrmStats::Shops));
    // A table is fitted when it is first shown.
    w.tabs()->setCurrentIndex(FrmStats::Models);
    QVERIFY(fitted(FrmStats::Models));
    // A longer name after a change of the diary.
    ledger.insertEntry(
        entry(u"00/03/01"_s, u"A"_s, u"とても長い機種の名前のパチンコ台"_s, u"1000"_s, u"0"_s));
    w.refresh();
    QVERIFY(fitted(FrmStats::Models));
    w.tabs()->setCurrentIndex(FrmStats::Shops);
    QVERIFY(fitted(FrmStats::Shops));
}

void TestFigureWindows::calendarShowsDaysOfTheMonth()
{
    Ledger ledger;
    ledger.replace(smallYear());
    FrmCalendar w(ledger, {});
    w.refresh();
    // It opens on the month of the last day played.
    QCOMPARE(w.month(), 2);
    QCOMPARE(w.monthBox()->currentText(), u"2000年2月"_s);
    w.showMonth(1);
    // January 2000 began on a Saturday: the first row holds only the 1st.
    QCOMPARE(w.dateAt(0, 6), QDate(2000, 1, 1));
    QVERIFY(!w.dateAt(0, 5).isValid());
    QCOMPARE(w.grid()->item(1, 3)->text(), u"5\n0円"_s); // a draw
    QCOMPARE(w.grid()->item(1, 4)->text(), u"6\n6,000円"_s);
    QCOMPARE(w.grid()->item(1, 6)->text(), u"8\n-1,000円"_s);
    QCOMPARE(w.grid()->item(1, 5)->text(), u"7"_s); // not played
    QCOMPARE(w.grid()->item(1, 4)->data(Qt::AccessibleTextRole).toString(), u"1月6日 6,000円"_s);
    QCOMPARE(w.grid()->item(1, 4)->background().color(), FrmCalendar::tint(6000, 6000));
    QCOMPARE(w.grid()->item(1, 6)->background().color(), FrmCalendar::tint(-1000, 6000));
    QCOMPARE(w.grid()->item(1, 3)->background().style(), Qt::NoBrush);
    QCOMPARE(w.monthTotalLabel()->text(),
             u"1月の収支 5,000円　勝率 33.3%（1勝1敗1分）　回収率 125.0%"_s);
    QCOMPARE(w.leftOutLabel()->text(), u"投資・交換が数字でない 1 件は数えていません。"_s);
}

void TestFigureWindows::calendarStepsAndPicksDays()
{
    Ledger ledger;
    ledger.replace(smallYear());
    QList<QDate> picked;
    FrmCalendar w(ledger, [&](const QDate& d) {
        picked << d;
        return 1;
    });
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.previousButton(), Qt::LeftButton);
    QCOMPARE(w.month(), 1);
    QVERIFY(!w.previousButton()->isEnabled());
    w.monthBox()->setCurrentIndex(11);
    QCOMPARE(w.month(), 12);
    QVERIFY(!w.nextButton()->isEnabled());
    w.showMonth(1);
    // The month chosen stays when the diary changes.
    ledger.insertEntry(entry(u"00/03/10"_s, u"A"_s, u"X"_s, u"0"_s, u"100"_s));
    w.refresh();
    QCOMPARE(w.month(), 1);

    const auto doubleClick = [&](int row, int column) {
        QTableWidget* g = w.grid();
        const QPoint at = g->visualItemRect(g->item(row, column)).center();
        // A view takes a double click on the cell it was pressed on, as a real one comes.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(1, 4);
    doubleClick(0, 0); // not a day of the month
    QCOMPARE(picked, (QList<QDate>{QDate(2000, 1, 6)}));
}

void TestFigureWindows::calendarTintDeepensWithTheAmount_data()
{
    QTest::addColumn<qint64>("smaller");
    QTest::addColumn<qint64>("larger");
    QTest::newRow("wins") << qint64(1000) << qint64(50000);
    QTest::newRow("losses") << qint64(-1000) << qint64(-50000);
}

void TestFigureWindows::calendarTintDeepensWithTheAmount()
{
    QFETCH(qint64, smaller);
    QFETCH(qint64, larger);
    const QColor light = FrmCalendar::tint(smaller, 50000);
    const QColor deep = FrmCalendar::tint(larger, 50000);
    QVERIFY(deep.lightness() < light.lightness());
    if (smaller > 0)
        QVERIFY(deep.blue() > deep.red());
    else
        QVERIFY(deep.red() > deep.blue());
    QVERIFY(!FrmCalendar::tint(0, 50000).isValid());
}

void TestFigureWindows::graphDrawsDaysOrMonths()
{
    Ledger ledger;
    ledger.replace(smallYear());
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    QCOMPARE(w.bars().size(), 5); // days played, not entries
    QCOMPARE(w.bars().at(1).running, 6000);
    QCOMPARE(w.bars().at(0).left, 4.0); // January 5th
    // Two wins and two losses drawn (the draw is no bar), the running total a point a day.
    const QList<GraphBars::Shown> shown = w.barItem()->shown();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const auto& b) { return b.win; }), 2);
    QCOMPARE(w.runningLine()->count(), 5);
    QCOMPARE(w.pointText(5.5),
             u"2000/01/06　投資 3,000円　回収 9,000円　収支 6,000円　累計 6,000円"_s);
    QCOMPARE(w.pointText(6.5), QString()); // January 7th was not played
    Q_EMIT w.runningLine()->hovered(QPointF(7.5, 5500), true);
    QVERIFY(w.shownPointText().startsWith(u"2000/01/08"_s));

    w.setPerMonth(true);
    QCOMPARE(w.bars().size(), 2);
    QCOMPARE(w.pointText(1.5),
             u"2000年2月　投資 4,000円　回収 2,500円　収支 -1,500円　累計 3,500円"_s);
    QCOMPARE(w.runningLine()->count(), 2);
}

void TestFigureWindows::graphOfAYearKeepsEveryBar()
{
    // 100 days in a row, a win then two losses: every bar is drawn, and the legend names each
    // kind once.
    QList<PlayRecord> records;
    for (int d = 0; d < 100; ++d)
        records.append(entry(QDate(2000, 1, 1).addDays(d).toString(u"yy/MM/dd"_s), u"A"_s, u"X"_s,
                             u"1000"_s, d % 3 == 0 ? u"3000"_s : u"0"_s));
    Ledger ledger;
    ledger.replace(storeOf(records));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.bars().size(), 100);
    QStringList legend;
    for (QAbstractSeries* series : w.chart()->series()) {
        for (QLegendMarker* marker : w.chart()->legend()->markers(series)) {
            if (marker->isVisible())
                legend << marker->label();
        }
    }
    const QList<GraphBars::Shown> shown = w.barItem()->shown();
    QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const auto& b) { return b.win; }), 34);
    QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const auto& b) { return !b.win; }), 66);
    QCOMPARE(legend, (QStringList{u"勝ち"_s, u"負け（赤字）"_s, u"累計"_s}));
}

void TestFigureWindows::graphSavesAPicture()
{
    Ledger ledger;
    ledger.replace(smallYear());
    TestPrompts prompts;
    QTemporaryDir dir;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    prompts.fileNames.enqueue(dir.filePath(u"chart"_s));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(prompts.fileDialogs.size(), 1);
    QVERIFY(prompts.fileDialogs[0].save);
    QCOMPARE(prompts.fileDialogs[0].request.name, u"収支グラフ2000.png"_s);
    QFile png(dir.filePath(u"chart.png"_s));
    QVERIFY(png.open(QIODevice::ReadOnly));
    QCOMPARE(png.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    QVERIFY(prompts.messages.isEmpty());

    // A place that cannot be written is said.
    prompts.fileNames.enqueue(dir.filePath(u"no-such-folder/chart.png"_s));
    w.saveImage();
    QCOMPARE(prompts.messageTexts(), QStringList{u"画像を保存できませんでした。"_s});
    // Cancelling the dialog writes nothing and says nothing.
    w.saveImage();
    QCOMPARE(prompts.messages.size(), 1);
}

void TestFigureWindows::yearsReadEveryDataFileOfTheFolder()
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QList<PlayRecord>& records) {
        QVERIFY(DataFile::write(dir.filePath(name), storeOf(records)).status ==
                WriteResult::Status::Written);
    };
    write(u"1999.dat"_s, {entry(u"99/03/01"_s, u"A"_s, u"X"_s, u"1000"_s, u"0"_s)});
    // A data file is known by its header, whatever its name.
    write(u"old-year.txt"_s, {entry(u"98/05/01"_s, u"A"_s, u"X"_s, u"0"_s, u"3000"_s)});
    write(u"2000.dat"_s, {entry(u"00/01/01"_s, u"A"_s, u"X"_s, u"0"_s, u"1"_s)});
    QFile other(dir.filePath(u"notes.dat"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("\"something else\"\r\n");
    other.close();

    // The open diary is 2000.dat as it stands in memory, not as saved.
    Ledger ledger;
    ledger.replace(smallYear());
    TestPrompts prompts;
    const QString open = dir.filePath(u"2000.dat"_s);
    FrmYears w(ledger, prompts, [&] { return open; });
    w.refresh();
    QCOMPARE(w.years().size(), 3);
    const QAbstractItemModel* t = w.table()->model();
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return t->index(row, column).data(role);
    };
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(cell(0, 0).toString(), u"1998"_s);
    QCOMPARE(cell(0, 1).toString(), u"old-year.txt"_s);
    QCOMPARE(cell(1, 1 + FiguresModel::Balance).toString(), u"-1,000"_s);
    QVERIFY(readableRed(
        cell(1, 1 + FiguresModel::Balance, Qt::ForegroundRole).value<QBrush>().color()));
    QVERIFY(!cell(2, 1 + FiguresModel::Balance, Qt::ForegroundRole).isValid());
    QCOMPARE(cell(2, 1 + FiguresModel::Balance, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(cell(2, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Rows are selected, never edited or checked.
    QCOMPARE(t->flags(t->index(2, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(cell(2, 1).toString(), u"2000.dat（開いている日記）"_s);
    QCOMPARE(cell(2, 1 + FiguresModel::Balance).toString(), u"3,500"_s);
    QCOMPARE(cell(2, FrmYears::FirstMonthColumn).toString(), u"5,000"_s);
    QCOMPARE(cell(2, FrmYears::FirstMonthColumn + 1).toString(), u"-1,500"_s);
    QCOMPARE(cell(2, FrmYears::FirstMonthColumn + 2).toString(), QString()); // not played
    QCOMPARE(t->columnCount(), FrmYears::FirstMonthColumn + 12);
    QCOMPARE(t->headerData(FrmYears::FirstMonthColumn, Qt::Horizontal).toString(), u"1月"_s);
    QVERIFY(!w.problems() || w.problems()->isHidden());
    QCOMPARE(w.chart()->series().size(), 1);

    // A change of the open diary shows at once.
    ledger.insertEntry(entry(u"00/03/10"_s, u"A"_s, u"X"_s, u"0"_s, u"100"_s));
    w.refresh();
    QCOMPARE(t->index(2, 1 + FiguresModel::Balance).data().toString(), u"3,600"_s);
}

void TestFigureWindows::yearsListFilesThatCannotBeRead()
{
    QTemporaryDir dir;
    QFile other(dir.filePath(u"notes.dat"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("\"something else\"\r\n");
    other.close();
    QVERIFY(DataFile::write(dir.filePath(u"1999.dat"_s),
                            storeOf({entry(u"99/03/01"_s, u"A"_s, u"X"_s, u"1000"_s, u"0"_s)}))
                .status == WriteResult::Status::Written);
    Ledger ledger;
    TestPrompts prompts;
    FrmYears w(ledger, prompts, [] { return QString(); });
    w.refresh();
    QCOMPARE(w.table()->model()->rowCount(), 0);
    QCOMPARE(w.filesLabel()->text(),
             u"データファイルが開かれていません。ファイルを選んでください。"_s);

    prompts.fileNameLists.enqueue(
        {dir.filePath(u"notes.dat"_s), dir.filePath(u"gone.dat"_s), dir.filePath(u"1999.dat"_s)});
    QTest::mouseClick(w.chooseButton(), Qt::LeftButton);
    QCOMPARE(w.filesLabel()->text(), u"選んだファイル 3 件"_s);
    QCOMPARE(w.table()->model()->rowCount(), 1);
    QCOMPARE(w.table()->model()->index(0, 0).data().toString(), u"1999"_s);
    QCOMPARE(
        w.problems()->toPlainText(),
        u"notes.dat：ロクタマのデータファイルではありません。\ngone.dat：ファイルを開けません。"_s);
    QVERIFY(!w.problems()->isHidden());
    // Back to the open file's folder: without an open file, nothing.
    w.useFilesInFolder();
    QCOMPARE(w.table()->model()->rowCount(), 0);
    QVERIFY(w.problems()->isHidden());
}

void TestFigureWindows::yearsChartHasABarForEveryFile()
{
    // Two files of 1999 (one a copy under another name) and one of 2000.
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QString& out) {
        QVERIFY(DataFile::write(dir.filePath(name),
                                storeOf({entry(u"99/03/01"_s, u"A"_s, u"X"_s, u"1000"_s, out)}))
                    .status == WriteResult::Status::Written);
    };
    write(u"1999.dat"_s, u"0"_s);
    write(u"1999 <copy> & more.dat"_s, u"4000"_s);
    const QList<PlayRecord> open2000 = {entry(u"00/01/01"_s, u"A"_s, u"X"_s, u"0"_s, u"500"_s)};
    QVERIFY(DataFile::write(dir.filePath(u"2000.dat"_s), storeOf(open2000)).status ==
            WriteResult::Status::Written);
    Ledger ledger;
    ledger.replace(storeOf(open2000));
    TestPrompts prompts;
    const QString open = dir.filePath(u"2000.dat"_s);
    FrmYears w(ledger, prompts, [&] { return open; });
    w.refresh();
    const QAbstractItemModel* t = w.table()->model();
    QCOMPARE(t->rowCount(), 3);

    auto* axis = qobject_cast<QBarCategoryAxis*>(w.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    auto* series = qobject_cast<QStackedBarSeries*>(w.chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(axis->count(), t->rowCount());
    const QList<QBarSet*> sets = series->barSets();
    QCOMPARE(sets.size(), 2);
    for (int row = 0; row < t->rowCount(); ++row) {
        const QString file = t->index(row, 1).data().toString();
        const QString year = t->index(row, 0).data().toString() + u"年"_s;
        const QString caption = axis->at(row);
        if (year == u"1999年"_s) // the file's name too, as rich text
            QCOMPARE(caption, year + u"<br>"_s + file.toHtmlEscaped());
        else
            QCOMPARE(caption, year);
        // The bar is the row's balance, in the set of its sign.
        const double balance = sets[0]->at(row) + sets[1]->at(row);
        QCOMPARE(QLocale(QLocale::C).toString(balance, 'f', 0),
                 t->index(row, 1 + FiguresModel::Balance).data().toString().remove(u','));
    }
}

void TestFigureWindows::windowsShowAnEmptyDiary()
{
    Ledger ledger;
    TestPrompts prompts;
    FrmGraph graph(ledger, prompts);
    graph.refresh();
    QVERIFY(graph.bars().isEmpty());
    FrmStats stats(ledger);
    stats.refresh();
    QCOMPARE(stats.table(FrmStats::Shops)->model()->rowCount(), 0);
    QCOMPARE(stats.table(FrmStats::Months)->model()->index(0, FiguresModel::WinRate).data(),
             QVariant(u"－"_s));
    FrmCalendar calendar(ledger, {});
    calendar.refresh();
    QCOMPARE(calendar.month(), 1);
    QVERIFY(calendar.leftOutLabel()->isHidden());
}

QTEST_MAIN(TestFigureWindows)
#include "tst_figurewindows.moc"
