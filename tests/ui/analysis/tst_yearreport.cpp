// ﾌｧｲﾙ → 印刷 and ﾌｧｲﾙ → PDFに書き出し: the year's report, read back from the PDF as a reader
// of it reads it, holds the totals the main window shows; a file that cannot be written, an
// empty diary and a cancelled dialog each end as they should; the preview opens with pages;
// a printer that fails is said once, and one that works gets the pages.
#include "ui/analysis/YearPrinting.h"
#include "ui/analysis/YearReport.h"
#include "ui/main/MainWindowFixture.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestYearReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfHoldsTheTotalsTheWindowShows();
    void pdfHoldsTheFiguresByShopAndTheCalendar();
    void pdfThatCannotBeWrittenSaysSo_data();
    void pdfThatCannotBeWrittenSaysSo();
    void nothingToPrint_data();
    void nothingToPrint();
    void previewOpensWithPages();
    void printerThatWorksGetsThePages();
    void printerThatFailsSaysSo_data();
    void printerThatFailsSaysSo();
    void previewPrintsAsThePrintButtonDoes_data();
    void previewPrintsAsThePrintButtonDoes();
};

namespace {

// A year of entries over several months: January evens out to 0, March is a loss, July has a
// total of seven digits, months without an entry have none.
QByteArray yearBytes()
{
    struct Row {
        const char *date, *shop, *invested, *exchanged, *model;
    };
    const Row rows[] = {
        {"00/01/05", "ABC", "5000", "12000", "XYZ"}, {"00/01/20", "DEF", "10000", "3000", "UVW"},
        {"00/02/27", "ABC", "5000", "12000", "XYZ"}, {"00/03/03", "ABC", "20000", "0", "UVW"},
        {"00/03/04", "DEF", "1500", "1000", "XYZ"},  {"00/07/07", "GHI", "30000", "1234567", "RST"},
        {"00/12/31", "ABC", "0", "500", "XYZ"},
    };
    QByteArray out = '"' + Sjis::header + "\"\r\n";
    qint64 running = 0;
    for (const Row& r : rows) {
        const qint64 balance =
            QByteArray(r.exchanged).toLongLong() - QByteArray(r.invested).toLongLong();
        running += balance;
        out +=
            u"\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\",\"\",\"%7\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"_s
                .arg(QLatin1String(r.date), QLatin1String(r.shop), QLatin1String(r.invested),
                     QLatin1String(r.exchanged), QString::number(balance),
                     QLocale(QLocale::Japanese).toString(running), QLatin1String(r.model))
                .toLatin1();
    }
    return out;
}

FrmMain& startWithYear(MainWindowFixture& f)
{
    f.writeFile(u"2000.dat"_s, yearBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    return f.start();
}

// The text of a PDF as pdftotext lays it out, pages ending in a form feed. Noto Sans CJK draws
// some ideographs (月, 日) with the glyph of their Kangxi radical (⽉, ⽇), and the PDF's text
// gives the radical back: read as a search does, widths and such forms set aside (NFKC).
QString pdfText(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (tool.isEmpty())
        qFatal("pdftotext is missing: scripts/setup.sh installs poppler-utils");
    QProcess p;
    p.start(tool, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!p.waitForFinished(60'000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The words of the first line of `text` whose first word is `first`.
QStringList rowOf(const QString& text, const QString& first)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QString& line : text.split(u'\n')) {
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first() == first)
            return words;
    }
    return {};
}

// Where the balance stands in a row of the months' table and of the shops' table: after the
// name, 日数, 勝ち, 負け, 勝率, 投資合計 and 回収合計.
constexpr int BalanceWord = 7;

QString shownAmount(const QLabel* label)
{
    QString text = label->text();
    text.chop(text.endsWith(u'円') ? 1 : 0);
    return text;
}

} // namespace

void TestYearReport::pdfHoldsTheTotalsTheWindowShows()
{
    MainWindowFixture f;
    FrmMain& frm = startWithYear(f);
    const QString pdf = f.path(u"2000.pdf"_s);
    f.prompts.fileNames.enqueue(pdf);
    f.trigger("mnuPdf");
    QCOMPARE(f.prompts.messageTexts(), QStringList());
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    // The dialog offers a name beside the diary.
    QCOMPARE(f.prompts.fileDialogs[0].request.name, u"2000.pdf"_s);
    QVERIFY(f.prompts.fileDialogs[0].save);

    const QString text = pdfText(pdf);
    QVERIFY2(text.count(u'\f') >= 1, "no page");
    QVERIFY(text.contains(u"2000年の記録"_s));
    for (int m = 0; m < 12; ++m) {
        const QString month = u"%1月"_s.arg(m + 1);
        // A month without an entry has no total in the window, and 0 in the report.
        QString shown = shownAmount(frm.totals().monthTotalLabel(m));
        if (shown.isEmpty())
            shown = u"0"_s;
        const QStringList row = rowOf(text, month);
        QVERIFY2(row.size() > BalanceWord, qPrintable(month + u": "_s + row.join(u' ')));
        QCOMPARE(row[BalanceWord], shown);
    }
    const QString year = shownAmount(frm.totals().yearTotalLabel());
    QCOMPARE(year, u"1,191,567"_s);
    const QStringList row = rowOf(text, u"年計"_s);
    QVERIFY2(row.size() > BalanceWord, qPrintable(row.join(u' ')));
    QCOMPARE(row[BalanceWord], year);
}

void TestYearReport::pdfHoldsTheFiguresByShopAndTheCalendar()
{
    MainWindowFixture f;
    startWithYear(f);
    const QString pdf = f.path(u"report.pdf"_s);
    f.prompts.fileNames.enqueue(pdf);
    f.trigger("mnuPdf");
    const QString text = pdfText(pdf);
    // The chart, the figures and the calendar each begin a page of their own.
    QVERIFY2(text.count(u'\f') >= 3, qPrintable(text));
    // 統計 by shop: ABC played on four days, 01/05, 02/27 and 12/31 won, 03/03 lost.
    const QStringList abc = rowOf(text, u"ABC"_s);
    QCOMPARE(abc.mid(0, 4), (QStringList{u"ABC"_s, u"4"_s, u"3"_s, u"1"_s}));
    QCOMPARE(abc.value(BalanceWord), u"-5,500"_s);
    QCOMPARE(rowOf(text, u"RST"_s).value(BalanceWord), u"1,204,567"_s);
    // The calendar: each month's heading with its total, and each day played with its own
    // balance (3 and 4 March apart, July's one day beside its month's total).
    const QString calendar = text.mid(text.indexOf(u"カレンダー"_s));
    QVERIFY2(calendar.contains(u"3月 2日 月計 -20,500円"_s), qPrintable(calendar));
    QVERIFY2(calendar.contains(u"7月 1日 月計 1,204,567円"_s), qPrintable(calendar));
    QCOMPARE(calendar.count(u"1,204,567"_s), 2);
    static const QRegularExpression marchDays(u"\\s-20,000\\s+-500\\s"_s);
    QVERIFY2(calendar.contains(marchDays), qPrintable(calendar));
}

void TestYearReport::pdfThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("in a folder that is not there") << u"no-such-folder/2000.pdf"_s;
    QTest::newRow("the name of a folder") << u"folder.pdf"_s;
}

void TestYearReport::pdfThatCannotBeWrittenSaysSo()
{
    QFETCH(QString, name);
    MainWindowFixture f;
    startWithYear(f);
    QVERIFY(QDir(f.dir.path()).mkdir(u"folder.pdf"_s));
    const QString path = f.path(name);
    f.prompts.fileNames.enqueue(path);
    f.trigger("mnuPdf");
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY2(f.prompts.messages[0].text.startsWith(u"PDFファイルに書き出せませんでした。\n"_s +
                                                   QDir::toNativeSeparators(path)),
             qPrintable(f.prompts.messages[0].text));
    QCOMPARE(f.prompts.messages[0].icon, Prompts::Icon::Exclamation);
    QVERIFY(!QFileInfo(path).isFile());
}

void TestYearReport::nothingToPrint_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("emptyDiary");
    QTest::newRow("empty diary, print") << u"mnuPrint"_s << true;
    QTest::newRow("empty diary, pdf") << u"mnuPdf"_s << true;
    QTest::newRow("pdf dialog cancelled") << u"mnuPdf"_s << false;
}

void TestYearReport::nothingToPrint()
{
    QFETCH(QString, action);
    QFETCH(bool, emptyDiary);
    MainWindowFixture f;
    if (emptyDiary)
        f.start();
    else
        startWithYear(f);
    f.trigger(action.toLatin1().constData());
    // Nothing is left open and no file is written.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QDir(f.dir.path()).entryList({u"*.pdf"_s}), QStringList());
    if (emptyDiary) {
        QCOMPARE(f.prompts.messageTexts(), QStringList{u"印刷する記録がありません。"_s});
        QCOMPARE(f.prompts.fileDialogs.size(), 0);
    } else {
        QCOMPARE(f.prompts.messageTexts(), QStringList());
        QCOMPARE(f.prompts.fileDialogs.size(), 1);
    }
}

void TestYearReport::previewOpensWithPages()
{
    MainWindowFixture f;
    startWithYear(f);
    int pages = -1;
    QString title;
    // The preview is modal: it is looked at, then closed, from within.
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) {
            if (waited.elapsed() > 20'000)
                poll.stop();
            return;
        }
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        if (widget && widget->pageCount() == 0 && waited.elapsed() < 20'000)
            return;
        pages = widget ? widget->pageCount() : -1;
        title = preview->windowTitle();
        poll.stop();
        preview->reject();
    });
    poll.start(50);
    f.trigger("mnuPrint");
    QCOMPARE(title, u"印刷プレビュー"_s);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(f.prompts.messageTexts(), QStringList());
}

namespace {

// A printer that writes a PDF file at `path`, as the print dialog leaves it for printing to
// a file.
void printToFile(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

const QString LookAtTheFolder = u"フォルダーがあるか、書き込めるかを確かめてください。"_s;

// The one message that a print to `path` failed, with what the player is to look at.
void checkPrintToFileFailed(const TestPrompts& prompts, const QString& path,
                            const QString& lookAt = LookAtTheFolder)
{
    QCOMPARE(prompts.messages.size(), 1);
    const TestPrompts::Message& m = prompts.messages[0];
    QCOMPARE(m.text, u"PDFファイルに印刷できませんでした。\n"_s + QDir::toNativeSeparators(path) +
                         u"\n\n"_s + lookAt);
    QCOMPARE(m.title, u"ｴﾗｰ確認"_s);
    QCOMPARE(m.icon, Prompts::Icon::Exclamation);
}

} // namespace

void TestYearReport::printerThatWorksGetsThePages()
{
    MainWindowFixture f;
    FrmMain& frm = startWithYear(f);
    const YearReport report(frm.ledger(), f.prompts);
    QPrinter printer(QPrinter::HighResolution);
    const QString path = f.path(u"printed.pdf"_s);
    printToFile(printer, path);
    QVERIFY(printReport(report, &printer, &frm, f.prompts));
    QCOMPARE(f.prompts.messageTexts(), QStringList());
    const QString text = pdfText(path);
    QVERIFY2(text.count(u'\f') >= 3, qPrintable(text));
    QVERIFY(text.contains(u"2000年の記録"_s));
    QCOMPARE(rowOf(text, u"年計"_s).value(BalanceWord), u"1,191,567"_s);
}

void TestYearReport::printerThatFailsSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held"); // another painter is at work on the printer
    QTest::newRow("file in a folder that is not there") << u"no-such-folder/2000.pdf"_s << false;
    QTest::newRow("file under a regular file") << u"plain/2000.pdf"_s << false;
    QTest::newRow("printer another painter holds") << u"held.pdf"_s << true;
}

void TestYearReport::printerThatFailsSaysSo()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    MainWindowFixture f;
    FrmMain& frm = startWithYear(f);
    f.writeFile(u"plain"_s, "not a folder");
    const YearReport report(frm.ledger(), f.prompts);
    QPrinter printer(QPrinter::HighResolution);
    const QString path = f.path(name);
    printToFile(printer, path);
    QPainter holder;
    if (held)
        QVERIFY(holder.begin(&printer));
    QVERIFY(!printReport(report, &printer, &frm, f.prompts));
    checkPrintToFileFailed(f.prompts, path,
                           held ? u"ほかの印刷が終わっていません。"_s : LookAtTheFolder);
    if (held) {
        holder.end();
        // What was written is the holder's page alone: the report did not slip in.
        QVERIFY(!pdfText(path).contains(u"2000年の記録"_s));
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

void TestYearReport::previewPrintsAsThePrintButtonDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("button"); // through the print button and the print dialog
    QTest::addColumn<bool>("fails");
    QTest::newRow("print button, to a file") << u"printed.pdf"_s << true << false;
    // The print dialog looks at the file itself before it lets the preview print: a file
    // that turns out not to be writable when the preview prints is given to the preview here.
    QTest::newRow("to a file in a folder that is not there")
        << u"no-such-folder/2000.pdf"_s << false << true;
}

void TestYearReport::previewPrintsAsThePrintButtonDoes()
{
    QFETCH(QString, name);
    QFETCH(bool, button);
    QFETCH(bool, fails);
    MainWindowFixture f;
    startWithYear(f);
    const QString path = f.path(name);
    bool printed = false;
    // The preview and the print dialog are modal: they are answered from within. The print
    // button asks the print dialog where to print (the printer's file, set here beforehand),
    // then has the preview print on its printer.
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (waited.elapsed() > 20'000) {
            poll.stop();
            if (modal)
                modal->close();
            return;
        }
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            printed = true;
            dialog->accept();
            return;
        }
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (!preview || preview->property("asked").toBool())
            return;
        preview->setProperty("asked", true);
        printToFile(*preview->printer(), path);
        if (button) {
            const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* a : preview->findChildren<QAction*>())
                if (a->text() == print)
                    QTimer::singleShot(0, a, &QAction::trigger);
        } else if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
            widget->print();
            printed = true;
            preview->accept();
        }
    });
    poll.start(50);
    f.trigger("mnuPrint");
    poll.stop();
    QVERIFY(printed);
    QVERIFY(!QApplication::activeModalWidget());
    if (fails) {
        // Said once, however many pages the report has.
        checkPrintToFileFailed(f.prompts, path);
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QCOMPARE(f.prompts.messageTexts(), QStringList());
        const QString text = pdfText(path);
        QVERIFY2(text.count(u'\f') >= 3, qPrintable(text));
        QVERIFY(text.contains(u"2000年の記録"_s));
    }
}

QTEST_MAIN(TestYearReport)
#include "tst_yearreport.moc"
