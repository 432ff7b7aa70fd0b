// The sequential text records reader on arbitrary bytes: it always ends, hands out items that
// lie inside the input, and reads back what the writer writes.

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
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
