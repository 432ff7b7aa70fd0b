/*
 * Decodes the same bytes with QString::fromUtf8 and with longFromUtf8 and demands equal text, so
 * Qt's decoder is the reference for broken input too.
 */
#include "ledger/LongUtf8.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using rokutama::LongUtf8From;

class TestLongUtf8 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesInPartsAsWhole_data();
    void decodesInPartsAsWhole();
};

// A text of several MiB made by repeating `unit`, with `noise` random bytes in every 1,000
// (so that some cut falls inside, before or after a broken sequence).
static QByteArray repeated(const QByteArray& unit, int noise)
{
    QRandomGenerator random(1234);
    QByteArray bytes;
    // The loop overshoots by at most one unit and one noise byte, which the spare 1,000 bytes
    // absorb without a reallocation.
    bytes.reserve(LongUtf8From * 2 + 1000);
    while (bytes.size() < LongUtf8From * 2) {
        bytes += unit;
        // Drawn once per unit, so 900 puts a random byte after about nine units in ten.
        if (noise > 0 && random.bounded(1000) < noise)
            bytes += char(random.bounded(256));
    }
    return bytes;
}

void TestLongUtf8::decodesInPartsAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Japanese") << repeated(u"パチンコ店 ﾊﾟﾁﾝｺ 123、"_s.toUtf8(), 0);
    QTest::newRow("characters beyond 16 bits") << repeated(u"𠮷野家😀a"_s.toUtf8(), 0);
    QTest::newRow("broken sequences among them") << repeated(u"店𠮷"_s.toUtf8() + "\xE3\x81", 30);
    QTest::newRow("random bytes") << repeated("x", 900);
    QTest::newRow("continuation bytes only") << QByteArray(LongUtf8From * 2, '\x80');
    QTest::newRow("short") << u"短い"_s.toUtf8();
}

void TestLongUtf8::decodesInPartsAsWhole()
{
    QFETCH(QByteArray, bytes);
    const QString whole = QString::fromUtf8(bytes);
    const QString parts = rokutama::longFromUtf8(bytes);
    // Sizes come first because a mismatch then prints two numbers; QVERIFY keeps megabytes of text
    // out of the report.
    QCOMPARE(parts.size(), whole.size());
    QVERIFY(parts == whole);
}

QTEST_GUILESS_MAIN(TestLongUtf8)
#include "tst_longutf8.moc"
