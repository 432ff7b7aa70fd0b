// The sequential text records reader on arbitrary bytes: it always ends, hands out items that
// lie inside the input, and reads back what the writer writes. In the syntax of a CSV file it
// reads what a plain reader of one byte at a time reads.

#include "FuzzSupport.h"
#include "storage/TextRecords.h"

#include <QList>

using namespace rokutama;

namespace {

constexpr qsizetype MaxRoundTripItems = 64;

bool inside(QByteArrayView item, QByteArrayView bytes)
{
    return item.isEmpty() || (item.data() >= bytes.data() &&
                              item.data() + item.size() <= bytes.data() + bytes.size());
}

// One item of a CSV file as read one byte at a time from `pos`, which it moves past the item's
// separator.
struct PlainItem {
    QByteArray text;
    qsizetype lines = 0; // line ends inside quotes
    bool end = false;    // no item: the bytes ended
    bool unterminated = false;
    bool endedLine = true;
    bool endedBytes = true;
};

PlainItem plainCsvItem(QByteArrayView b, qsizetype& pos)
{
    PlainItem r;
    const qsizetype size = b.size();
    const auto separator = [&](qsizetype i) { return b[i] == ',' || b[i] == '\r' || b[i] == '\n'; };
    if (pos >= size) {
        r.end = true;
        return r;
    }
    qsizetype i = pos;
    if (b[i] == '"') {
        for (++i;; ++i) {
            if (i >= size) {
                r.unterminated = true;
                r.text = b.sliced(pos + 1).toByteArray();
                pos = size;
                return r;
            }
            if (b[i] == '"') {
                if (i + 1 < size && b[i + 1] == '"') {
                    r.text += '"';
                    ++i;
                    continue;
                }
                break;
            }
            if (b[i] == '\n' || (b[i] == '\r' && (i + 1 >= size || b[i + 1] != '\n')))
                ++r.lines;
            r.text += b[i];
        }
        ++i;
    }
    for (; i < size && !separator(i); ++i)
        r.text += b[i];
    r.endedBytes = i >= size;
    if (!r.endedBytes) {
        r.endedLine = b[i] != ',';
        i += b[i] == '\r' && i + 1 < size && b[i + 1] == '\n' ? 2 : 1;
    }
    pos = i;
    return r;
}

// The CSV syntax against the plain reader.
void compareCsv(QByteArrayView bytes)
{
    RecordReader reader(bytes, true, RecordSyntax::csv());
    qsizetype pos = 0;
    for (;;) {
        const PlainItem expected = plainCsvItem(bytes, pos);
        QByteArrayView item;
        QByteArray built;
        const RecordReader::Status status = reader.next(item, &built);
        FUZZ_CHECK((status == RecordReader::Status::End) == expected.end);
        if (expected.end)
            return;
        FUZZ_CHECK((status == RecordReader::Status::Unterminated) == expected.unterminated);
        FUZZ_CHECK(item == expected.text);
        FUZZ_CHECK(reader.linesInItem() == expected.lines);
        FUZZ_CHECK(reader.position() == pos);
        if (expected.unterminated)
            return;
        FUZZ_CHECK(reader.endedLine() == expected.endedLine);
        FUZZ_CHECK(reader.endedBytes() == expected.endedBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    compareCsv(bytes);
    RecordReader reader(bytes);
    QList<QByteArray> items;
    bool unterminated = false;
    qsizetype previous = 0;
    int standing = 0; // items in a row that did not move the reader
    for (;;) {
        QByteArrayView item;
        const RecordReader::Status status = reader.next(item);
        const qsizetype position = reader.position();
        FUZZ_CHECK(position >= previous && position <= bytes.size());
        if (status == RecordReader::Status::End)
            break;
        FUZZ_CHECK(inside(item, bytes));
        if (status == RecordReader::Status::Unterminated) {
            unterminated = true;
            break;
        }
        standing = position == previous ? standing + 1 : 0;
        FUZZ_CHECK(standing < 2); // an item that consumes nothing, again and again: a hang
        previous = position;
        if (items.size() < MaxRoundTripItems)
            items.append(item.toByteArray());
    }
    // Once the end was reported it stays the end.
    if (!unterminated) {
        QByteArrayView item;
        FUZZ_CHECK(reader.next(item) == RecordReader::Status::End);
    }

    // Whatever items came out, written as one line they read back the same, as long as none
    // holds a quote (which the records cannot carry).
    if (items.isEmpty())
        return 0;
    QList<QByteArrayView> views;
    for (const QByteArray& item : items) {
        if (item.contains('"'))
            return 0;
        views.append(item);
    }
    QByteArray line;
    appendRecordLine(line, views);
    FUZZ_CHECK(line.endsWith("\r\n"));
    RecordReader back(line);
    for (const QByteArray& expected : items) {
        QByteArrayView item;
        FUZZ_CHECK(back.next(item) == RecordReader::Status::Item);
        FUZZ_CHECK(item == expected);
    }
    QByteArrayView rest;
    FUZZ_CHECK(back.next(rest) == RecordReader::Status::End);
    return 0;
}
