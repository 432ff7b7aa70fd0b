#include "storage/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;

namespace {

// The control bytes that Windows reads as themselves and ICU swaps.
bool isSwappedControl(int b)
{
    return b == 0x1A || b == 0x1C || b == 0x7F;
}

bool isLead(int b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

class tst_Cp932 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lookup tables against Qt's codec, code by code.
    void decodeAgreesWithQtOnEveryCode();
    void encodeAgreesWithQtOnEveryCharacter();

    void decodeBytes_data();
    void decodeBytes();
    void firstUnstorable_data();
    void firstUnstorable();
    void withLookalikesGivesStorableCharacters_data();
    void withLookalikesGivesStorableCharacters();
};

void tst_Cp932::decodeAgreesWithQtOnEveryCode()
{
    // A decoder for each code: in Qt 6.4 resetState() leaves hasError() set.
    auto check = [&](QByteArrayView bytes) {
        QStringDecoder qt("windows-31j", QStringDecoder::Flag::Stateless);
        QVERIFY(qt.isValid());
        const QString expected = qt.decode(bytes);
        const bool qtOk = !qt.hasError() && !expected.contains(QChar::ReplacementCharacter);
        QByteArray utf8;
        const bool ok = Cp932::decodeToUtf8(bytes, utf8);
        const QByteArray hex = bytes.toByteArray().toHex();
        QVERIFY2(ok == qtOk, hex.constData());
        if (ok)
            QVERIFY2(QString::fromUtf8(utf8) == expected, hex.constData());
        else
            QVERIFY2(QString::fromUtf8(utf8).contains(QChar::ReplacementCharacter),
                     hex.constData());
    };
    for (int b = 0; b < 0x100; ++b) {
        if (isSwappedControl(b) || isLead(b))
            continue;
        const char c = char(b);
        check(QByteArrayView(&c, 1));
        if (QTest::currentTestFailed())
            return;
    }
    int valid = 0;
    for (int lead = 0; lead < 0x100; ++lead) {
        if (!isLead(lead))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            check(QByteArrayView(bytes, 2));
            if (QTest::currentTestFailed())
                return;
            QByteArray utf8;
            valid += Cp932::decodeToUtf8(QByteArrayView(bytes, 2), utf8) ? 1 : 0;
        }
    }
    // Microsoft's table: 7,915 codes, 191 of them single bytes, and 1,880 user-defined codes.
    QCOMPARE(valid, 7915 - 191 + 1880);

    for (int b : {0x1A, 0x1C, 0x7F}) {
        const char c = char(b);
        QCOMPARE(Cp932::decode(QByteArrayView(&c, 1)), QString(QChar(char16_t(b))));
    }
}

void tst_Cp932::encodeAgreesWithQtOnEveryCharacter()
{
    for (int u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const QString text{QChar(char16_t(u))};
        QStringEncoder qt("windows-31j", QStringEncoder::Flag::Stateless);
        const QByteArray expected = qt.encode(text);
        bool qtOk = !qt.hasError();
        // A code that reads back as another character does not count as a code.
        if (qtOk) {
            QStringDecoder back("windows-31j", QStringDecoder::Flag::Stateless);
            qtOk = back.decode(expected) == text && !back.hasError();
        }
        const std::optional<QByteArray> mine = Cp932::encode(text);
        const QByteArray name = QByteArray::number(u, 16);
        if (isSwappedControl(u)) {
            QVERIFY2(mine && *mine == QByteArray(1, char(u)), name.constData());
            continue;
        }
        QVERIFY2(mine.has_value() == qtOk, name.constData());
        if (mine) {
            QVERIFY2(*mine == expected, name.constData());
            QVERIFY2(Cp932::decode(*mine) == text, name.constData());
        }
    }
    QVERIFY(!Cp932::encode(u"😀"_s));
}

void tst_Cp932::decodeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");

    // Characters on which code page 932 and strict Shift_JIS differ, and half-width katakana.
    QTest::newRow("wave dash, circled one, backslash")
        << QByteArray("\x81\x60\x87\x40\x81\x5F\x5C") << u"～①＼\\"_s << true;
    QTest::newRow("half-width katakana")
        << QByteArray("\xCA\xDF\xC1\xDD\xBA") << u"ﾊﾟﾁﾝｺ"_s << true;
    QTest::newRow("IBM extension") << QByteArray("\xFB\xFC\xFA\x40") << u"髙ⅰ"_s << true;
    QTest::newRow("user-defined area") << QByteArray("\xF0\x40") << u"\uE000"_s << true;
    // Long texts are decoded in blocks; 亜 (88 9F) is made of two bytes that can both lead, so
    // a block that ended between them would split it.
    QTest::newRow("long text, blocks between characters")
        << QByteArray("\x88\x9F").repeated(70000) << u"亜"_s.repeated(70000) << true;
    QTest::newRow("long text, blocks inside characters")
        << "a" + QByteArray("\x88\x9F").repeated(70000) << u"a"_s + u"亜"_s.repeated(70000) << true;
    QTest::newRow("lone lead byte at the end") << QByteArray("A\x82") << u"A\uFFFD"_s << false;
    // The byte after a lead byte that cannot be a trail byte starts afresh: a comma or a
    // quote is never swallowed.
    QTest::newRow("lead byte before a comma") << QByteArray("\x82,b") << u"\uFFFD,b"_s << false;
    QTest::newRow("unassigned pair") << QByteArray("\x85\x40z") << u"\uFFFDz"_s << false;
    QTest::newRow("bytes that begin nothing")
        << QByteArray("\x80\xA0\xFD\xFE\xFF") << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s << false;
}

void tst_Cp932::decodeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    bool decoded = !ok;
    QCOMPARE(Cp932::decode(bytes, &decoded), text);
    QCOMPARE(decoded, ok);
    QByteArray utf8 = "x";
    QCOMPARE(Cp932::decodeToUtf8(bytes, utf8), ok);
    QCOMPARE(utf8, "x" + text.toUtf8());
    if (ok) {
        QCOMPARE(Cp932::encode(text), std::optional<QByteArray>(bytes));
        QByteArray out;
        QVERIFY(Cp932::appendStorableUtf8(text.toUtf8(), out));
        QCOMPARE(out, bytes);
    }
}

void tst_Cp932::firstUnstorable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");

    QTest::newRow("storable") << u"駅前 ﾊﾟﾁﾝｺ, ～①\r\n"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("double quote") << u"ab\"c"_s << 2;
    QTest::newRow("double quote after a long ASCII run") << u"#!#!#!#!#!#\"#!#!#!#!"_s << 11;
    QTest::newRow("long ASCII runs around other characters")
        << u"0123456789駅前0123456789ﾊﾟﾁﾝｺ!#$%&'()*+,-./"_s << -1;
    QTest::newRow("emoji") << u"大当り😀"_s << 3;
    QTest::newRow("replacement character") << u"a\uFFFD"_s << 1;
    QTest::newRow("accented letter") << u"café"_s << 3;
    QTest::newRow("wave dash as input methods type it") << u"1〜2"_s << 1;
    QTest::newRow("lone surrogate") << QString(QChar(char16_t(0xD800))) << 0;
}

void tst_Cp932::firstUnstorable()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(Cp932::firstUnstorable(text), position);
    QByteArray out;
    QCOMPARE(Cp932::appendStorable(text, out), position < 0);
    if (!text.isValidUtf16())
        return; // no UTF-8 form
    QByteArray outUtf8;
    QCOMPARE(Cp932::appendStorableUtf8(text.toUtf8(), outUtf8), position < 0);
    if (position < 0) {
        QCOMPARE(Cp932::decode(out), text);
        QCOMPARE(outUtf8, out);
    }
}

void tst_Cp932::withLookalikesGivesStorableCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("the nine") << u"〜−—‖¢£¬¥‾"_s << u"～－―∥￠￡￢￥￣"_s;
    QTest::newRow("others unchanged") << u"a～😀"_s << u"a～😀"_s;
}

void tst_Cp932::withLookalikesGivesStorableCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(Cp932::withLookalikes(typed), stored);
    if (typed.size() == 9) {
        QCOMPARE(Cp932::firstUnstorable(typed), 0);
        QCOMPARE(Cp932::firstUnstorable(stored), -1);
    }
}

QTEST_GUILESS_MAIN(tst_Cp932)
#include "tst_Cp932.moc"
