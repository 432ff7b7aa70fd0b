#include "storage/TextRecords.h"

#include <QTest>

using namespace rokutama;

using Status = RecordReader::Status;
Q_DECLARE_METATYPE(RecordReader::Status)

class TestTextRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsItems_data();
    void readsItems();
    void readsCsvItems_data();
    void readsCsvItems();
    void writtenLineReadsBack();
    void searchGoesOnWhereNoQuoteCanBe();
};

void TestTextRecords::readsItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("items");
    QTest::addColumn<Status>("last");
    QTest::addColumn<QByteArray>("unterminated");

    const auto end = Status::End;
    QTest::newRow("quoted items over two lines")
        << QByteArray("\"a\",\"b\"\r\n\"c\"\r\n") << QByteArrayList{"a", "b", "c"} << end
        << QByteArray();
    QTest::newRow("comma and line break inside quotes")
        << QByteArray("\"a, b\r\nc\",\"d\"\r\n") << QByteArrayList{"a, b\r\nc", "d"} << end
        << QByteArray();
    QTest::newRow("blanks before an item passed over, blanks inside kept")
        << QByteArray(" \t\"  a \",  b\r\n") << QByteArrayList{"  a ", "b"} << end << QByteArray();
    QTest::newRow("unquoted items run to the comma or line end")
        << QByteArray("abc,12 ,x\"y\r\n") << QByteArrayList{"abc", "12 ", "x\"y"} << end
        << QByteArray();
    QTest::newRow("text after a closing quote passed over")
        << QByteArray("\"a\"xyz,\"b\"  \r\n") << QByteArrayList{"a", "b"} << end << QByteArray();
    QTest::newRow("LF line ends") << QByteArray("\"a\"\n\"b\"\n") << QByteArrayList{"a", "b"} << end
                                  << QByteArray();
    QTest::newRow("CR line ends") << QByteArray("\"a\"\r\"b\"\r") << QByteArrayList{"a", "b"} << end
                                  << QByteArray();
    QTest::newRow("blank line is one empty item")
        << QByteArray("\"a\"\r\n\r\n\"b\"\r\n") << QByteArrayList{"a", "", "b"} << end
        << QByteArray();
    QTest::newRow("blank CR LF line between LF lines")
        << QByteArray("a\n\r\nb") << QByteArrayList{"a", "", "b"} << end << QByteArray();
    QTest::newRow("empty items") << QByteArray("\"\",,\"\"\r\n") << QByteArrayList{"", "", ""}
                                 << end << QByteArray();
    QTest::newRow("comma at the very end")
        << QByteArray("\"a\",") << QByteArrayList{"a"} << end << QByteArray();
    QTest::newRow("no line end at the end")
        << QByteArray("\"a\",\"b\"") << QByteArrayList{"a", "b"} << end << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QByteArrayList{} << end << QByteArray();
    QTest::newRow("only blanks") << QByteArray(" \t ") << QByteArrayList{} << end << QByteArray();
    QTest::newRow("unterminated quote") << QByteArray("\"a\",\"bc\r\nd") << QByteArrayList{"a"}
                                        << Status::Unterminated << QByteArray("bc\r\nd");
    QTest::newRow("long quoted item with a comma past its first bytes")
        << "\"" + QByteArray(40, 'x') + ",y\",\"z\"\r\n"
        << QByteArrayList{QByteArray(40, 'x') + ",y", "z"} << end << QByteArray();
    {
        // The closing quote at every distance from the opening one, among bytes one off the
        // quote (0x21, 0x23, 0xA2) that a word-wise search must not take for it.
        QByteArray line;
        QByteArrayList expected;
        for (int length = 0; length <= 40; ++length) {
            QByteArray item;
            for (int i = 0; i < length; ++i)
                item += "#\xA2!a"[i % 4];
            expected << item;
            line += (length ? "," : "") + ('"' + item + '"');
        }
        QTest::newRow("quoted items of every length up to 40") << line + "\r\n"
                                                               << expected << end << QByteArray();
    }
    QTest::newRow("long unterminated quote")
        << "\"a\",\"" + QByteArray(40, 'x') << QByteArrayList{"a"} << Status::Unterminated
        << QByteArray(40, 'x');
    QTest::newRow("DOS end-of-file byte at the end")
        << QByteArray("\"a\"\r\n\x1A") << QByteArrayList{"a"} << end << QByteArray();
    QTest::newRow("end-of-file byte after an unquoted item")
        << QByteArray("a\x1A") << QByteArrayList{"a"} << end << QByteArray();
    QTest::newRow("0x1A inside the text kept")
        << QByteArray("\"a\x1A\x62\"\r\n") << QByteArrayList{"a\x1A\x62"} << end << QByteArray();
    // 0x5C is a trail byte here (表 95 5C), never an escape.
    QTest::newRow("double-byte characters with a backslash trail byte")
        << QByteArray("\"\x95\x5C\",\"\x83\x5C\"\r\n") << QByteArrayList{"\x95\x5C", "\x83\x5C"}
        << end << QByteArray();
}

void TestTextRecords::readsItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, items);
    QFETCH(Status, last);
    QFETCH(QByteArray, unterminated);

    RecordReader reader(bytes);
    QByteArrayList read;
    QByteArrayView item;
    Status status;
    while ((status = reader.next(item)) == Status::Item) {
        read.append(item.toByteArray());
        QVERIFY(read.size() <= items.size() + 1);
    }
    QCOMPARE(read, items);
    QCOMPARE(status, last);
    if (status == Status::Unterminated)
        QCOMPARE(item.toByteArray(), unterminated);
    QCOMPARE(reader.next(item), Status::End); // and it stays at the end
}

// The same tokeniser in the syntax of a CSV file: doubled quotes, bytes after a closing quote
// and blanks belong to the item, a last 0x1A is a byte like any other, and the line ends inside
// quoted items are counted (`lines`: the count after each item).
void TestTextRecords::readsCsvItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("items");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Status>("last");

    const auto end = Status::End;
    QTest::newRow("doubled quotes are one")
        << QByteArray("\"a\"\"b\",\"\"\"\"\"\",\"c\"\"\"\r\n")
        << QByteArrayList{"a\"b", "\"\"", "c\""} << QList<int>{0, 0, 0} << end;
    QTest::newRow("bytes after the closing quote kept")
        << QByteArray("\"a\"xy,\"b\"\"c\"d \r\n") << QByteArrayList{"axy", "b\"cd "}
        << QList<int>{0, 0} << end;
    QTest::newRow("blanks before an item kept")
        << QByteArray(" \"a\", b\r\n") << QByteArrayList{" \"a\"", " b"} << QList<int>{0, 0} << end;
    QTest::newRow("a last 0x1A kept")
        << QByteArray("a,b\x1A") << QByteArrayList{"a", "b\x1A"} << QList<int>{0, 0} << end;
    QTest::newRow("line ends inside quotes counted")
        << QByteArray("\"a\r\nb\nc\rd\r\",\"\"\"\n\"\"\"\r\n")
        << QByteArrayList{"a\r\nb\nc\rd\r", "\"\n\""} << QList<int>{4, 1} << end;
    QTest::newRow("unterminated after a doubled quote")
        << QByteArray("\"a\"\"b\nc") << QByteArrayList{} << QList<int>{1} << Status::Unterminated;
}

void TestTextRecords::readsCsvItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, items);
    QFETCH(QList<int>, lines);
    QFETCH(Status, last);

    RecordReader reader(bytes, true, RecordSyntax::csv());
    QByteArrayList read;
    QList<int> counted;
    QByteArrayView item;
    QByteArray built;
    Status status;
    while ((status = reader.next(item, &built)) == Status::Item) {
        read.append(item.toByteArray());
        counted.append(int(reader.linesInItem()));
        QVERIFY(read.size() <= items.size() + 1);
    }
    if (status == Status::Unterminated) {
        // The rest of the bytes as they stand, quotes and all.
        QCOMPARE(item.toByteArray(), bytes.mid(1));
        counted.append(int(reader.linesInItem()));
    }
    QCOMPARE(read, items);
    QCOMPARE(counted, lines);
    QCOMPARE(status, last);
}

void TestTextRecords::searchGoesOnWhereNoQuoteCanBe()
{
    // A reader of blocks reads a long quoted text again once more of it is in, and tells the
    // record reader where no quote can be. The items come out the same; a span that reaches
    // past the bytes (a last end-of-file byte is no part of them) reads nothing beyond them.
    const QByteArray open = "\"ab,c\",\"open\x1A";
    RecordReader reader(open, true);
    reader.noQuoteBetween(8, open.size());
    QByteArrayView item;
    QCOMPARE(reader.next(item), Status::Item);
    QCOMPARE(item.toByteArray(), QByteArray("ab,c"));
    QCOMPARE(reader.next(item), Status::Unterminated);
    QCOMPARE(item.toByteArray(), QByteArray("open"));

    const QByteArray closed = "\"ab\",\"x\"y\"\r\n";
    RecordReader again(closed);
    again.noQuoteBetween(6, 7); // the quote after "x" is past the span
    QCOMPARE(again.next(item), Status::Item);
    QCOMPARE(again.next(item), Status::Item);
    QCOMPARE(item.toByteArray(), QByteArray("x"));
}

void TestTextRecords::writtenLineReadsBack()
{
    const QByteArrayList items{"a", "", " b,c ", "d\r\ne", "\x81\x60"};
    QByteArray out = "x";
    appendRecordLine(out, {items[0], items[1], items[2], items[3], items[4]});
    QCOMPARE(out, QByteArray("x\"a\",\"\",\" b,c \",\"d\r\ne\",\"\x81\x60\"\r\n"));

    RecordReader reader(QByteArrayView(out).sliced(1));
    QByteArrayList read;
    QByteArrayView item;
    while (reader.next(item) == Status::Item)
        read.append(item.toByteArray());
    QCOMPARE(read, items);
}

QTEST_GUILESS_MAIN(TestTextRecords)
#include "tst_textrecords.moc"
