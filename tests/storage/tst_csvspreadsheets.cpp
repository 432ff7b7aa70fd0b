// Importing the files a real spreadsheet (LibreOffice Calc 7.4) wrote from a diary: into the
// diary they came from they add nothing, into an empty diary they give that diary's entries
// exactly. The files are kept beside the repository (ROKUTAMA_SPREADSHEET_FIXTURES) as the
// spreadsheet wrote them.

#include "storage/CsvFile.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(ROKUTAMA_SPREADSHEET_FIXTURES)).filePath(name);
}

QList<PlayRecord> recordsOf(const LedgerStore& s)
{
    QList<PlayRecord> out;
    for (qsizetype r = 0; r < s.size(); ++r)
        out.append(s.record(r));
    return out;
}

LedgerStore diary()
{
    DataFile::ReadResult r = DataFile::read(fixture(u"diary-2023.dat"_s));
    return std::move(r.entries);
}

} // namespace

class TestCsvSpreadsheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo::exists(fixture(u"diary-2023.dat"_s)))
            QSKIP("The spreadsheet files are not there: ../shared/fixtures/spreadsheet beside "
                  "the repository (ROKUTAMA_SPREADSHEET_FIXTURES) is missing.");
        QCOMPARE(diary().size(), 154);
    }

    // Each file into the diary it came from, and into an empty one (whose year, asked of the
    // player, is 2023, or not known).
    void importFixture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("intoItsDiary");
        QTest::addColumn<int>("year"); // given when the dates lack it and nothing tells it
        QTest::addColumn<bool>("needsYear");
        QTest::addColumn<int>("datesRead"); // rewritten dates read with the ISO date or the year
        QTest::addColumn<int>("undated");
        const QStringList files = {u"diary-2023.dat"_s, u"diary-2023-export.csv"_s,
                                   u"diary-2023-calc-C-locale.csv"_s,
                                   u"diary-2023-calc-ja-locale.csv"_s};
        for (const QString& file : files) {
            const bool ja = file.contains(u"-ja-"_s);
            QTest::addRow("%s into its diary", qPrintable(file))
                << file << true << 0 << ja << (ja ? 154 : 0) << 0;
            QTest::addRow("%s into an empty diary", qPrintable(file))
                << file << false << 2023 << ja << (ja ? 154 : 0) << 0;
        }
        QTest::addRow("ja locale, no year known")
            << u"diary-2023-calc-ja-locale.csv"_s << false << 0 << true << 0 << 154;
    }
    void importFixture()
    {
        QFETCH(QString, file);
        QFETCH(bool, intoItsDiary);
        QFETCH(int, year);
        QFETCH(bool, needsYear);
        QFETCH(int, datesRead);
        QFETCH(int, undated);
        const LedgerStore itsDiary = diary();
        const LedgerStore empty;
        const LedgerStore& into = intoItsDiary ? itsDiary : empty;
        CsvFile::ReadResult found = CsvFile::read(fixture(file));
        QVERIFY(found.ok());
        QCOMPARE(found.badLines, QList<CsvFile::BadLine>());
        QCOMPARE(found.entries.size(), 154);
        QCOMPARE(CsvFile::needsYear(found), needsYear);
        CsvFile::ImportOptions options;
        options.year = intoItsDiary ? CsvFile::diaryYear(into) : year;
        const CsvFile::Import import = CsvFile::prepareImport(std::move(found), into, options);
        QCOMPARE(import.found, 154);
        QCOMPARE(import.datesRead, datesRead);
        QCOMPARE(import.undated.size(), undated);
        QCOMPARE(import.textsFixed, 0);
        if (undated > 0) {
            // Told by line and first items, never added.
            QCOMPARE(import.undated.constFirst().line, 2);
            QVERIFY2(import.undated.constFirst().reason.startsWith(u"1月1日,ﾗｲｵﾝ藤沢,2000,52000"_s),
                     qPrintable(import.undated.constFirst().reason));
            QCOMPARE(import.added.size(), 0);
        } else if (intoItsDiary) {
            QCOMPARE(import.known, 154);
            QCOMPARE(import.added.size(), 0);
        } else {
            QCOMPARE(import.known, 0);
            QCOMPARE(recordsOf(import.added), recordsOf(itsDiary));
        }
    }
};

QTEST_GUILESS_MAIN(TestCsvSpreadsheets)
#include "tst_csvspreadsheets.moc"
