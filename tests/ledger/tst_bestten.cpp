#include "ledger/BestTen.h"
#include "ledger/Money.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;

namespace {

// One entry as "name|toshi|kokan"; the name goes into the shop field, and "-" into the model
// field unless a fourth part gives the model.
LedgerStore makeStore(const QStringList& entries)
{
    LedgerStore store;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(u'|');
        PlayRecord record;
        record.field(Ymd) = u"00/01/01"_s;
        record.field(Tenmei) = parts.at(0);
        record.field(Toshi) = parts.at(1);
        record.field(Kokan) = parts.at(2);
        record.field(Kishu) = parts.size() > 3 ? parts.at(3) : u"-"_s;
        store.append(record);
    }
    return store;
}

QStringList shown(const QList<RankRow>& rows)
{
    QStringList texts;
    for (const RankRow& row : rows)
        texts.append(row.name + u'=' + row.balance);
    return texts;
}

// The ranking as its steps read, with nothing skipped: every pass of the exchange sort over
// every slot, then the scan for the shown slots.
QStringList literalRanking(const QStringList& names, const QList<qint32>& sums,
                           const QList<bool>& matched)
{
    QStringList slotNames;
    QList<qint32> slotSums = sums;
    for (qsizetype k = 0; k < names.size(); ++k)
        slotNames.append(matched[k] ? names[k] : QString());
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            if (slotSums[i] < slotSums[j]) {
                std::swap(slotSums[i], slotSums[j]);
                std::swap(slotNames[i], slotNames[j]);
            }
        }
    }
    QStringList rows;
    for (qsizetype k = 0; k < names.size() && rows.size() < 10; ++k) {
        if (!slotNames[k].isEmpty() || slotSums[k] != 0)
            rows.append(slotNames[k] + u'=' +
                        (slotSums[k] == 0 ? u"0"_s : Money::grouped(slotSums[k])));
    }
    return rows;
}

} // namespace

class TestBestTen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ranking_data();
    void ranking();
    void byModel();
    void agreesWithTheLiteralSortOnLongLists();
    void namesToRank_data();
    void namesToRank();
};

void TestBestTen::ranking_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty ledger") << QStringList{u"A"_s} << QStringList{} << QStringList{};
    QTest::newRow("empty name list") << QStringList{} << QStringList{u"A|0|100"_s} << QStringList{};
    QTest::newRow("sums over several entries, grouped by threes")
        << QStringList{u"A"_s, u"B"_s}
        << QStringList{u"A|10000|1234567"_s, u"B|5000|0"_s, u"A|0|10000"_s, u"B|1000|4766"_s}
        << QStringList{u"A=1,234,567"_s, u"B=-1,234"_s};
    QTest::newRow("ties come out as the exchange sort leaves them")
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}
        << QStringList{u"A|0|1"_s, u"B|0|2"_s, u"C|0|2"_s, u"D|0|3"_s}
        << QStringList{u"D=3"_s, u"C=2"_s, u"B=2"_s, u"A=1"_s};
    QTest::newRow("negative below a zero sum, unmatched name not shown")
        << QStringList{u"A"_s, u"X"_s, u"B"_s} << QStringList{u"A|5|0"_s, u"B|100|100"_s}
        << QStringList{u"B=0"_s, u"A=-5"_s};
    QTest::newRow("entries of unlisted names add nothing")
        << QStringList{u"A"_s} << QStringList{u"Z|0|900"_s, u"A|0|7"_s} << QStringList{u"A=7"_s};
    QTest::newRow("case, width and trailing blank must match exactly")
        << QStringList{u"abc"_s}
        << QStringList{u"ABC|0|1"_s, u"ａｂｃ|0|2"_s, u"abc |0|4"_s, u"abc|0|8"_s}
        << QStringList{u"abc=8"_s};
    QTest::newRow("a name listed twice counts at its first place")
        << QStringList{u"A"_s, u"B"_s, u"A"_s} << QStringList{u"A|0|5"_s, u"A|0|5"_s}
        << QStringList{u"A=10"_s};
    QTest::newRow("eleven names give the ten highest")
        << QStringList{u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s,  u"n5"_s, u"n6"_s,
                       u"n7"_s, u"n8"_s, u"n9"_s, u"n10"_s, u"n11"_s}
        << QStringList{u"n1|0|1"_s, u"n2|0|2"_s,   u"n3|0|3"_s,  u"n4|0|4"_s,
                       u"n5|0|5"_s, u"n6|0|6"_s,   u"n7|0|7"_s,  u"n8|0|8"_s,
                       u"n9|0|9"_s, u"n10|0|10"_s, u"n11|0|11"_s}
        << QStringList{u"n11=11"_s, u"n10=10"_s, u"n9=9"_s, u"n8=8"_s, u"n7=7"_s,
                       u"n6=6"_s,   u"n5=5"_s,   u"n4=4"_s, u"n3=3"_s, u"n2=2"_s};
    QTest::newRow("the balance is kokan minus toshi, not the stored balance")
        << QStringList{u"A"_s} << QStringList{u"A|3000|1000"_s} << QStringList{u"A=-2,000"_s};
    QTest::newRow("a fractional kokan rounds half to even before the subtraction")
        << QStringList{u"A"_s} << QStringList{u"A|0|2.5"_s, u"A|0.5|0"_s}
        << QStringList{u"A=2"_s}; // 2 - 0.5 = 1.5 -> 2
    QTest::newRow("the sum is rounded after each addition")
        << QStringList{u"A"_s} << QStringList{u"A|0|1"_s, u"A|0.5|0"_s}
        << QStringList{u"A=0"_s}; // 1 - 0.5 = 0.5 -> 0
    QTest::newRow("an entry whose toshi or kokan is not a number is left out")
        << QStringList{u"A"_s, u"B"_s}
        << QStringList{u"A|abc|100"_s, u"B|10|x"_s, u"B|0|40"_s, u"B||50"_s}
        << QStringList{u"B=40"_s};
    QTest::newRow("an addition that would leave 32 bits is left out")
        << QStringList{u"A"_s, u"B"_s}
        << QStringList{u"A|0|2147483647"_s, u"A|0|1"_s,          u"A|10|5"_s,
                       u"B|0|2147483648"_s, u"B|2147483649|0"_s, u"B|0|-3"_s}
        << QStringList{u"A=2,147,483,642"_s, u"B=-3"_s};
    QTest::newRow("more than 51 names all take part")
        <<
        [] {
            QStringList names;
            for (int k = 0; k < 60; ++k)
                names.append(u"n"_s + QString::number(k));
            return names;
        }()
        << QStringList{u"n2|100|0"_s, u"n51|0|0"_s, u"n57|0|3"_s, u"n59|0|9"_s}
        << QStringList{u"n59=9"_s, u"n57=3"_s, u"n51=0"_s, u"n2=-100"_s};
}

void TestBestTen::ranking()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);

    QCOMPARE(shown(bestTen(makeStore(entries), names, Tenmei)), expected);
}

void TestBestTen::byModel()
{
    const LedgerStore store = makeStore({u"S1|0|100|M1"_s, u"S2|0|300|M2"_s, u"S1|0|50|M2"_s});
    QCOMPARE(shown(bestTen(store, {u"M1"_s, u"M2"_s}, Kishu)),
             (QStringList{u"M2=350"_s, u"M1=100"_s}));
    QCOMPARE(shown(bestTen(store, {u"S1"_s}, Kishu)), QStringList{});
}

// Long lists with many equal, zero and negative sums and unmatched names, against the
// ranking done step by step.
void TestBestTen::agreesWithTheLiteralSortOnLongLists()
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        const int size = random.bounded(0, 90);
        QStringList names;
        QList<qint32> sums;
        QList<bool> matched;
        QStringList entries;
        for (int k = 0; k < size; ++k) {
            names.append(u"m"_s + QString::number(k));
            matched.append(random.bounded(3) != 0);
            sums.append(0);
            if (!matched.last())
                continue;
            const int sum = random.bounded(-3, 4);
            sums.last() = sum;
            entries.append(names.last() + u"|0|"_s + QString::number(sum));
        }
        QCOMPARE(shown(bestTen(makeStore(entries), names, Tenmei)),
                 literalRanking(names, sums, matched));
    }
}

void TestBestTen::namesToRank_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ranked");

    QTest::newRow("no list: the diary's names as they first come")
        << QStringList{} << QStringList{u"B|0|5"_s, u"A|0|9"_s, u"B|0|1"_s} << int(Tenmei)
        << QStringList{u"B"_s, u"A"_s} << QStringList{u"A=9"_s, u"B=6"_s};
    QTest::newRow("the list's names first, in its order, then the others")
        << QStringList{u"C"_s, u"A"_s} << QStringList{u"D|0|1"_s, u"A|0|1"_s, u"E|0|1"_s}
        << int(Tenmei)
        << QStringList{u"C"_s, u"A"_s, u"D"_s, u"E"_s}
        // Equal sums: the exchange sort over that order.
        << QStringList{u"A=1"_s, u"D=1"_s, u"E=1"_s};
    QTest::newRow("an empty name is not ranked")
        << QStringList{u"A"_s} << QStringList{u"|0|100"_s, u"A|0|1"_s} << int(Tenmei)
        << QStringList{u"A"_s} << QStringList{u"A=1"_s};
    QTest::newRow("a name listed twice stays so, and is not added again")
        << QStringList{u"A"_s, u"A"_s} << QStringList{u"A|0|3"_s} << int(Tenmei)
        << QStringList{u"A"_s, u"A"_s} << QStringList{u"A=3"_s};
    QTest::newRow("names that differ in width or a blank are other names")
        << QStringList{u"abc"_s} << QStringList{u"ａｂｃ|0|2"_s, u"abc |0|4"_s} << int(Tenmei)
        << QStringList{u"abc"_s, u"ａｂｃ"_s, u"abc "_s} << QStringList{u"abc =4"_s, u"ａｂｃ=2"_s};
    QTest::newRow("models from the model field")
        << QStringList{u"M9"_s} << QStringList{u"S|0|2|M2"_s, u"S|0|5|M1"_s} << int(Kishu)
        << QStringList{u"M9"_s, u"M2"_s, u"M1"_s} << QStringList{u"M1=5"_s, u"M2=2"_s};
}

void TestBestTen::namesToRank()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, entries);
    QFETCH(int, field);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ranked);

    const LedgerStore store = makeStore(entries);
    const QStringList got = rokutama::namesToRank(store, listed, field);
    QCOMPARE(got, names);
    QCOMPARE(shown(bestTen(store, got, field)), ranked);
}

QTEST_GUILESS_MAIN(TestBestTen)
#include "tst_bestten.moc"
