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

class TestCp932 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lookup tables against Qt's codec, code by code.
    void decodeAgreesWithQtOnEveryCode();
    void encodeAgreesWithQtOnEveryCharacter();

    void decodeBytes_data();
    void decodeBytes();
    void longTextDecodesInPartsAsWhole_data();
    void longTextDecodesInPartsAsWhole();
    void holdsKeptByte_data();
    void holdsKeptByte();
    void firstUnstorable_data();
    void firstUnstorable();
    void withLookalikesGivesStorableCharacters_data();
    void withLookalikesGivesStorableCharacters();
};

void TestCp932::decodeAgreesWithQtOnEveryCode()
{
    // A decoder for each code: in Qt 6.4 resetState() leaves hasError() set.
    auto check = [&](QByteArrayView bytes) {
        QStringDecoder qt("windows-31j", QStringDecoder::Flag::Stateless);
        QVERIFY(qt.isValid());
        const QString expected = qt.decode(bytes);
        const bool qtOk = !qt.hasError() && !expected.contains(QChar::ReplacementCharacter);
        QByteArray utf8;
        const bool ok = Cp932::appendUtf8(bytes, utf8) == 0;
        const QString text = QString::fromUtf8(utf8);
        const QByteArray hex = bytes.toByteArray().toHex();
        QVERIFY2(ok == qtOk, hex.constData());
        if (ok) {
            QVERIFY2(text == expected, hex.constData());
            // No code stands for a character of the stretch that kept bytes use.
            for (const QChar c : text)
                QVERIFY2(c.unicode() < 0xF700 || c.unicode() > 0xF7FF, hex.constData());
        } else {
            // Kept: a byte that begins nothing alone (what follows it starts afresh: 81 7F is a
            // kept byte and U+007F), a pair that stands for nothing whole.
            QVERIFY2(Cp932::isKeptByte(text[0]) && Cp932::keptByte(text[0]) == uchar(bytes[0]),
                     hex.constData());
            QVERIFY2(Cp932::encode(text) == bytes.toByteArray(), hex.constData());
        }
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
            valid += Cp932::appendUtf8(QByteArrayView(bytes, 2), utf8) == 0 ? 1 : 0;
        }
    }
    // Microsoft's table: 7,915 codes, 191 of them single bytes, and 1,880 user-defined codes.
    QCOMPARE(valid, 7915 - 191 + 1880);

    for (int b : {0x1A, 0x1C, 0x7F}) {
        const char c = char(b);
        QCOMPARE(Cp932::decode(QByteArrayView(&c, 1)), QString(QChar(char16_t(b))));
    }
}

void TestCp932::encodeAgreesWithQtOnEveryCharacter()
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
        if (Cp932::isKeptByte(QChar(char16_t(u)))) {
            QVERIFY2(!qtOk && mine == QByteArray(1, char(u - 0xF700)), name.constData());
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

void TestCp932::decodeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("undecodable"); // places

    // Characters on which code page 932 and strict Shift_JIS differ, and half-width katakana.
    QTest::newRow("wave dash, circled one, backslash")
        << QByteArray("\x81\x60\x87\x40\x81\x5F\x5C") << u"～①＼\\"_s << 0;
    QTest::newRow("half-width katakana") << QByteArray("\xCA\xDF\xC1\xDD\xBA") << u"ﾊﾟﾁﾝｺ"_s << 0;
    QTest::newRow("IBM extension") << QByteArray("\xFB\xFC\xFA\x40") << u"髙ⅰ"_s << 0;
    QTest::newRow("user-defined area") << QByteArray("\xF0\x40") << u"\uE000"_s << 0;
    // Long texts are decoded in blocks; 亜 (88 9F) is made of two bytes that can both lead, so
    // a block that ended between them would split it.
    QTest::newRow("long text, blocks between characters")
        << QByteArray("\x88\x9F").repeated(70000) << u"亜"_s.repeated(70000) << 0;
    QTest::newRow("long text, blocks inside characters")
        << "a" + QByteArray("\x88\x9F").repeated(70000) << u"a"_s + u"亜"_s.repeated(70000) << 0;
    // Bytes that do not decode are kept as U+F700 + the byte.
    QTest::newRow("lone lead byte at the end") << QByteArray("A\x82") << u"A\uF782"_s << 1;
    // The byte after a lead byte that cannot be a trail byte starts afresh: a comma or a
    // quote is never swallowed.
    QTest::newRow("lead byte before a comma") << QByteArray("\x82,b") << u"\uF782,b"_s << 1;
    QTest::newRow("unassigned pair: both bytes kept, one place")
        << QByteArray("\x85\x40z") << u"\uF785\uF740z"_s << 1;
    QTest::newRow("bytes that begin nothing, in a row: one place")
        << QByteArray("\x80\xA0\xFD\xFE\xFF") << u"\uF780\uF7A0\uF7FD\uF7FE\uF7FF"_s << 1;
    QTest::newRow("two places") << QByteArray("\x80\x82\xA0\x80") << u"\uF780あ\uF780"_s << 2;
    QTest::newRow("a run of kept bytes across blocks is one place")
        << "a" + QByteArray(70000, '\x80') << u"a"_s + QString(70000, QChar(0xF780)) << 1;
}

void TestCp932::decodeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, undecodable);
    qsizetype places = 0;
    QCOMPARE(Cp932::decode(bytes, &places), text);
    QCOMPARE(places, undecodable);
    QByteArray utf8 = "x";
    QCOMPARE(Cp932::appendUtf8(bytes, utf8), undecodable);
    QCOMPARE(utf8, "x" + text.toUtf8());
    // Written back, kept bytes or not, the text is the same bytes again.
    QCOMPARE(Cp932::encode(text), std::optional<QByteArray>(bytes));
    QByteArray out;
    QVERIFY(Cp932::appendStorableUtf8(text.toUtf8(), out));
    QCOMPARE(out, bytes);
    out.clear();
    QVERIFY(Cp932::appendStorable(text, out));
    QCOMPARE(out, bytes);
    QCOMPARE(Cp932::firstUnwritable(text), -1);
    // But nobody may type a kept byte.
    QCOMPARE(Cp932::firstUnstorable(text) >= 0, undecodable > 0);
}

void TestCp932::firstUnstorable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");   // of the first character that may not be typed
    QTest::addColumn<int>("unwritable"); // of the first that the writers refuse

    QTest::newRow("storable") << u"駅前 ﾊﾟﾁﾝｺ, ～①\r\n"_s << -1 << -1;
    QTest::newRow("empty") << QString() << -1 << -1;
    QTest::newRow("double quote") << u"ab\"c"_s << 2 << 2;
    QTest::newRow("double quote after a long ASCII run") << u"#!#!#!#!#!#\"#!#!#!#!"_s << 11 << 11;
    QTest::newRow("long ASCII runs around other characters")
        << u"0123456789駅前0123456789ﾊﾟﾁﾝｺ!#$%&'()*+,-./"_s << -1 << -1;
    QTest::newRow("emoji") << u"大当り😀"_s << 3 << 3;
    QTest::newRow("replacement character") << u"a\uFFFD"_s << 1 << 1;
    QTest::newRow("accented letter") << u"café"_s << 3 << 3;
    QTest::newRow("wave dash as input methods type it") << u"1〜2"_s << 1 << 1;
    QTest::newRow("lone surrogate") << QString(QChar(char16_t(0xD800))) << 0 << 0;
    QTest::newRow("kept byte, then an emoji") << u"ab\uF780c😀"_s << 2 << 4;
    QTest::newRow("kept byte of a trail byte") << u"\uF740"_s << 0 << -1;
    // Only bytes 0x40 and above are ever kept: U+F722 is no quote in disguise.
    QTest::newRow("below the kept bytes") << u"\uF722\uF73F"_s << 0 << 0;
}

void TestCp932::firstUnstorable()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, unwritable);
    QCOMPARE(Cp932::firstUnstorable(text), position);
    QCOMPARE(Cp932::firstUnwritable(text), unwritable);
    QByteArray out;
    QCOMPARE(Cp932::appendStorable(text, out), unwritable < 0);
    QCOMPARE(Cp932::encode(text).has_value(), unwritable < 0 || text[unwritable] == u'"');
    if (!text.isValidUtf16())
        return; // no UTF-8 form
    QByteArray outUtf8;
    QCOMPARE(Cp932::appendStorableUtf8(text.toUtf8(), outUtf8), unwritable < 0);
    if (unwritable < 0)
        QCOMPARE(outUtf8, out);
    // A kept trail byte written on its own reads back as the character it is.
    if (position < 0)
        QCOMPARE(Cp932::decode(out), text);
}

void TestCp932::withLookalikesGivesStorableCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("the nine") << u"〜−—‖¢£¬¥‾"_s << u"～－―∥￠￡￢￥￣"_s;
    QTest::newRow("others unchanged") << u"a～😀"_s << u"a～😀"_s;
}

void TestCp932::withLookalikesGivesStorableCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(Cp932::withLookalikes(typed), stored);
    if (typed.size() == 9) {
        QCOMPARE(Cp932::firstUnstorable(typed), 0);
        QCOMPARE(Cp932::firstUnstorable(stored), -1);
    }
}

// A text of many MiB is decoded in parts on several threads: the parts are cut where no pair
// is split, and a run of kept bytes across a cut still counts as one place.
void TestCp932::longTextDecodesInPartsAsWhole_data()
{
    QTest::addColumn<QByteArray>("unit"); // repeated to more than the parallel threshold
    QTest::newRow("kana pairs") << QByteArray("\x83\x70");
    QTest::newRow("pairs after an odd lead") << QByteArray("\x81\x83\x70\x83");
    QTest::newRow("kept bytes in long runs") << QByteArray("\xa0\x80\xfd\xfd\xfd");
    QTest::newRow("mixed") << QByteArray("A\x83\x70\xb1\x80\x85\x40\x81\"\xff\x82\xa0");
}

void TestCp932::longTextDecodesInPartsAsWhole()
{
    QFETCH(QByteArray, unit);
    QByteArray bytes;
    while (bytes.size() < (qsizetype(9) << 20))
        bytes += unit;
    bytes.chop(1); // an end that is not a whole unit
    QByteArray whole(Cp932::decodedRoom(bytes.size()), Qt::Uninitialized);
    qsizetype wholePlaces = 0;
    whole.truncate(Cp932::decodeToUtf8(bytes, whole.data(), wholePlaces) - whole.constData());
    QByteArray parts = "before:";
    const qsizetype partPlaces = Cp932::appendUtf8(bytes, parts);
    QCOMPARE(parts.sliced(7).size(), whole.size());
    QVERIFY(parts.sliced(7) == whole);
    QCOMPARE(partPlaces, wholePlaces);
}

void TestCp932::holdsKeptByte_data()
{
    QTest::addColumn<char16_t>("c");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the first kept byte") << char16_t(0xF740) << true;
    QTest::newRow("the last kept byte") << char16_t(0xF7FF) << true;
    QTest::newRow("just below them") << char16_t(0xF73F) << false;
    QTest::newRow("just above them") << char16_t(0xF800) << false;
    QTest::newRow("kept byte's low byte alone") << char16_t(0x00F7) << false;
}

// Wherever the character stands in a text of any length (inside the eight characters looked at
// together, or in the rest after them), it is found, and nothing else is taken for it.
void TestCp932::holdsKeptByte()
{
    QFETCH(char16_t, c);
    QFETCH(bool, kept);
    QVERIFY(!Cp932::holdsKeptByte(QString()));
    for (int length = 1; length <= 20; ++length) {
        for (int at = 0; at < length; ++at) {
            QString text(length, u'店');
            text[at] = QChar(c);
            QVERIFY2(Cp932::holdsKeptByte(text) == kept,
                     qPrintable(QStringLiteral("length %1, at %2").arg(length).arg(at)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
