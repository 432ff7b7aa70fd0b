#include "ledger/ByteHash.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
namespace ByteHash = rokutama::ByteHash;

class TestByteHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyBitCounts_data();
    void everyBitCounts();
    void lengthCounts();
    void fieldsTakenInOrderStayApart();
    void lowBitsSpreadSimilarNames();
};

enum class Form { Hash64, Hash128, Ends };
Q_DECLARE_METATYPE(Form)

void TestByteHash::everyBitCounts_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("64-bit") << Form::Hash64;
    QTest::newRow("128-bit") << Form::Hash128;
    QTest::newRow("of the ends") << Form::Ends;
}

// Any one bit changed, at any place of texts from empty to past two 32-byte stripes, changes
// the hash: the whole words, the last short word and the last stripe are all taken in (the
// hash of the ends: its first and last eight bytes).
void TestByteHash::everyBitCounts()
{
    QFETCH(Form, form);
    const auto hashOf = [form](const QByteArray& bytes) {
        if (form == Form::Hash64)
            return ByteHash::Hash128{ByteHash::hash64(bytes), 0};
        if (form == Form::Ends)
            return ByteHash::Hash128{ByteHash::hashOfEnds(bytes), 0};
        return ByteHash::hash128(bytes);
    };
    for (int size = 1; size <= 72; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(0x41 + (i * 7) % 50);
        const ByteHash::Hash128 plain = hashOf(bytes);
        for (int i = 0; i < size; ++i) {
            if (form == Form::Ends && i >= 8 && i < size - 8)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray changed = bytes;
                changed[i] = char(changed[i] ^ (1 << bit));
                const ByteHash::Hash128 h = hashOf(changed);
                QVERIFY2(!(h == plain),
                         qPrintable(u"size %1, byte %2, bit %3"_s.arg(size).arg(i).arg(bit)));
                if (form == Form::Hash128) // both halves depend on every byte
                    QVERIFY2(h.a != plain.a && h.b != plain.b,
                             qPrintable(u"size %1, byte %2, bit %3"_s.arg(size).arg(i).arg(bit)));
            }
        }
    }
}

// Zero bytes at the end are not lost in the padding of the last word or stripe.
void TestByteHash::lengthCounts()
{
    QSet<quint64> seen64;
    QSet<quint64> seen128;
    for (int size = 0; size <= 70; ++size) {
        const QByteArray zeros(size, '\0');
        seen64.insert(ByteHash::hash64(zeros));
        const ByteHash::Hash128 h = ByteHash::hash128(zeros);
        seen128.insert(h.a ^ (h.b * 31));
    }
    QCOMPARE(seen64.size(), 71);
    QCOMPARE(seen128.size(), 71);
}

// Fields taken one after another into one lane (the CSV import's key of an entry): the same
// bytes cut into fields differently make another key.
void TestByteHash::fieldsTakenInOrderStayApart()
{
    const auto key = [](const QList<QByteArray>& fields) {
        quint64 h = ByteHash::P1;
        for (const QByteArray& f : fields)
            h = ByteHash::append(h, f);
        return ByteHash::finish(h);
    };
    QSet<quint64> keys;
    const QList<QList<QByteArray>> cuts = {
        {"ab", "c"}, {"a", "bc"},       {"abc", ""},       {"", "abc"},
        {"abc"},     {"abcdefgh", "i"}, {"abcdefghi", ""}, {"abcdefgh", "", "i"},
    };
    for (const auto& cut : cuts)
        keys.insert(key(cut));
    QCOMPARE(keys.size(), cuts.size());
}

// The tables of names index by the low bits alone: names that differ only in a digit or two
// (店1 … 店20000, as a diary's shops and models often do) fill such a table evenly.
void TestByteHash::lowBitsSpreadSimilarNames()
{
    constexpr int Names = 20000;
    constexpr int Slots = 1 << 15;
    for (const QString& stem : {u"店"_s, u"ＣＲ海物語ＩＮ沖縄４ Ver."_s}) {
        std::vector<int> count(Slots, 0);
        for (int i = 1; i <= Names; ++i)
            ++count[std::size_t(ByteHash::hash64((stem + QString::number(i)).toUtf8()) &
                                (Slots - 1))];
        // Thrown at random, the fullest of the slots holds about six.
        QVERIFY2(*std::max_element(count.begin(), count.end()) <= 10, qPrintable(stem));
    }
}

QTEST_GUILESS_MAIN(TestByteHash)
#include "tst_bytehash.moc"
