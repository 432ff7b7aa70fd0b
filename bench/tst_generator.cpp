// The generated files must be what the program itself would read and write, or the benchmarks
// measure the wrong thing: every entry reads back, the dates ascend over one year, and the
// running totals written are the ones the totals compute.

#include "DiaryGenerator.h"
#include "ledger/Money.h"
#include "ledger/Totals.h"
#include "storage/DataFile.h"
#include "storage/NameListFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using rokutama::bench::DiaryGenerator;

namespace rokutama {

class TestGenerator : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    DataFile::ReadResult readBack(qsizetype entries)
    {
        const QString path = m_dir.filePath(u"entries-%1.dat"_s.arg(entries));
        if (!DiaryGenerator().writeDataFile(path, entries))
            return {};
        return DataFile::read(path);
    }

private Q_SLOTS:
    void readsBackWhole_data()
    {
        QTest::addColumn<qsizetype>("entries");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one") << qsizetype(1);
        QTest::newRow("a year, one a day") << qsizetype(365);
        QTest::newRow("several a day") << qsizetype(5000);
    }
    void readsBackWhole()
    {
        QFETCH(qsizetype, entries);
        const DataFile::ReadResult read = readBack(entries);
        QCOMPARE(read.status, DataFile::ReadResult::Status::Read);
        QVERIFY2(read.complete, qPrintable(read.problem));
        QCOMPARE(read.entries.size(), entries);
        QVERIFY(read.entries.isSortedByDate());
        if (entries == 0)
            return;
        QCOMPARE(read.entries.field(0, Ymd), u"23/01/01"_s);
        if (entries >= 365)
            QCOMPARE(read.entries.field(entries - 1, Ymd), u"23/12/31"_s);
        if (entries == 365) {
            for (qsizetype row = 1; row < entries; ++row)
                QVERIFY(read.entries.dateKey(row) > read.entries.dateKey(row - 1));
        }
    }

    // syusi is the plain balance and ruikei the "#,#" running total, so a run of the totals over
    // the file read back rewrites nothing, and the last ruikei is the sum of all balances.
    void balancesAndRunningTotalsAgreeWithTheTotals()
    {
        DataFile::ReadResult read = readBack(3000);
        QVERIFY(read.complete && read.entries.size() == 3000);
        QStringList written;
        qint64 sum = 0;
        for (qsizetype row = 0; row < read.entries.size(); ++row) {
            const auto balance = Money::registrationBalance(read.entries.field(row, Kokan),
                                                            read.entries.field(row, Toshi));
            QVERIFY(balance);
            QCOMPARE(read.entries.field(row, Syusi), QString::number(*balance));
            sum += *balance;
            written.append(read.entries.field(row, Ruikei));
        }
        QCOMPARE(read.lastRuikei, std::optional<qint32>(qint32(sum)));

        Ledger ledger;
        ledger.replace(std::move(read.entries));
        DiaryState state;
        QVERIFY(computeTotals(ledger, state, QDate(2023, 12, 31)).completed);
        QCOMPARE(state.ruikeiTotal, qint32(sum));
        for (qsizetype row = 0; row < ledger.rowCount(); ++row)
            QCOMPARE(ledger.store().field(row, Ruikei), written.at(row));
    }

    // What makes the reader work: characters that strict Shift_JIS would get wrong, half-width
    // katakana, empty exchanges, memos with commas and line breaks, empty good-machine fields.
    void holdsTheHardCases()
    {
        const QByteArray bytes = DiaryGenerator().dataFile(3000);
        for (const char* code : {"\x81\x60", "\x87\x40", "\x81\x5F", "\x81\x61", "\x81\x7C"})
            QVERIFY2(bytes.contains(code), code);

        const DataFile::ReadResult read = readBack(3000);
        const QStringList shops = DiaryGenerator::shops();
        const QStringList models = DiaryGenerator::models();
        int zeroExchanges = 0, splitMemos = 0, emptyGoodMachines = 0, halfWidth = 0, blanks = 0;
        for (qsizetype row = 0; row < read.entries.size(); ++row) {
            const QString shop = read.entries.field(row, Tenmei);
            QVERIFY(shops.contains(shop));
            halfWidth += std::any_of(shop.cbegin(), shop.cend(),
                                     [](QChar c) { return c >= u'\uFF61' && c <= u'\uFF9F'; });
            blanks += shop.startsWith(u' ');
            QVERIFY(models.contains(read.entries.field(row, Kishu)));
            const QString memo = read.entries.field(row, Memo);
            QVERIFY(memo.isEmpty() || DiaryGenerator::memos().contains(memo));
            zeroExchanges += read.entries.field(row, Kokan) == u"0"_s;
            splitMemos += memo.contains(u',') && memo.contains(u"\r\n"_s);
            emptyGoodMachines += read.entries.field(row, Yuryo5).isEmpty();
        }
        QVERIFY(zeroExchanges > 300);
        QVERIFY(splitMemos > 30);
        QVERIFY(emptyGoodMachines > 300);
        QVERIFY(halfWidth > 300);
        QVERIFY(blanks > 0);
    }

    void sameSeedSameBytes()
    {
        QCOMPARE(DiaryGenerator(7).dataFile(500), DiaryGenerator(7).dataFile(500));
        QVERIFY(DiaryGenerator(7).dataFile(500) != DiaryGenerator(8).dataFile(500));
    }

    void paraFileNamesTheFileAndEveryName()
    {
        const QString dataPath = m_dir.filePath(u"year.dat"_s);
        const QString paraPath = m_dir.filePath(u"parafile"_s);
        QVERIFY(DiaryGenerator().writeParaFile(paraPath, dataPath));
        const NameListFile::Contents contents = NameListFile::read(paraPath);
        QCOMPARE(contents.lastFile, dataPath);
        QCOMPARE(contents.shops, DiaryGenerator::shops());
        QCOMPARE(contents.models, DiaryGenerator::models());
    }
};

} // namespace rokutama

QTEST_GUILESS_MAIN(rokutama::TestGenerator)
#include "tst_generator.moc"
