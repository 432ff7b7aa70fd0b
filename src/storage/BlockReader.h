#pragma once

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/LargeBytes.h"
#include "ledger/PlayRecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <limits>

namespace rokutama {

// The data-file reader's view of a device: its bytes a block at a time, with the items of the
// current block handed out by a RecordReader. A group of items that may go on past the end of the
// block is read again from its start once the next block is in; a group longer than the whole block
// makes the block larger. So the items come out exactly as if the whole file were read at once.
class BlockReader {
public:
    // `base`: the position in the file of the device's first byte, when the device starts
    // inside the file (the positions below are the file's).
    BlockReader(QIODevice& device, qsizetype blockSize, qint64 base = 0);

    // Reads the first item into `item`; false when there is none (`status` says why).
    bool first(QByteArrayView& item, RecordReader::Status& status);

    // After the header: when the rest of its line holds nothing but empty items (a spreadsheet
    // writes the header row as wide as the others), passes over them; otherwise the read
    // position stays where it is and the rest of the line is read as items of the first entry.
    void passOverEmptyRestOfLine();

    enum class Group {
        Entry, // `items` holds the fourteen items of an entry
        Stray, // lines that make no entry, passed over: see nextGroup
        Cut,   // the bytes ended first: `count` items were read (`items` holds at most
               // FieldCount of them, then the unterminated one if that was the last status)
    };

    // Reads whole lines from the read position until their items come to fourteen or more: a
    // line of fourteen items, or several lines of fewer that together hold fourteen, is an
    // entry, and a line of twice, three times... fourteen items is as many entries. Any other
    // line of more than fourteen items is a stray line and passed over. When lines of fewer
    // items are followed by a line that takes their count past fourteen, those lines are the
    // stray group and the last line is read again as the start of the next group. So one broken
    // line never shifts the items of the lines after it. groupStart() tells where the group
    // began.
    Group nextGroup(std::array<QByteArrayView, FieldCount>& items, int& count,
                    RecordReader::Status& status);

    // The next record when it stands as the program writes it, all within this block: an item
    // in quotes, then a comma, thirteen times, then the fourteenth item in quotes and CR LF,
    // no longer than LargestWrittenRecord bytes. Its fields are decoded into `to` (room for
    // WrittenRecordRoom bytes), separated by LedgerStoreInternals::FieldSeparator, and the end of
    // what was written is returned; `undecodable` grows by the places that did not decode, and
    // `firstUndecodable` is the first item holding such bytes, or nullptr. For a record in any
    // other form nothing is read and nullptr is returned: nextGroup() reads it. Either way the
    // items come out the same, since such a record is one whole line of fourteen items.
    char* nextWritten(char* to, qsizetype& undecodable, const char*& firstUndecodable);
    static constexpr qsizetype LargestWrittenRecord = 1 << 14;
    static constexpr qsizetype WrittenRecordRoom =
        Cp932::decodedRoom(LargestWrittenRecord) + 4 * FieldCount;

    // The position in the file of a byte of the current block, or of the read position.
    qint64 filePosition(const char* p) const { return m_base + (p - m_buffer.get()); }
    qint64 filePosition() const { return m_base + m_reader.position(); }
    qint64 groupStart() const { return m_groupStart; }
    // Whether the read position is inside a line that holds several entries: the next group is
    // then the next entry of that line, not the start of a line.
    bool insideLine() const { return m_entriesLeftOnLine > 0; }
    // The position in the file of the first byte from `position` (in the current block) on
    // that is neither a line end nor a blank; -1 when the block has no such byte after it.
    qint64 firstNonBlank(qint64 position) const;

    // Reads no bytes from `position` (in the file) on: once the groups need more, the bytes are
    // taken to end there and failed() is true. For a reader of a stretch of the file that gives
    // up when a group runs far past its stretch.
    void setReadLimit(qint64 position) { m_readLimit = position; }

    bool failed() const { return m_failed; }
    const QString& error() const { return m_error; }

private:
    // Keeps the bytes from `from` on, moved to the front, and reads as many more as fit.
    void refill(qsizetype from);
    void readAhead();

    QIODevice& m_device;
    qsizetype bufferSize() const { return qsizetype(m_buffer.size()); }

    LargeBytes m_buffer;
    qsizetype m_filled = 0;
    qint64 m_base = 0; // the position in the file of m_buffer[0]
    qint64 m_groupStart = 0;
    qsizetype m_entriesLeftOnLine = 0; // of a line that holds several entries
    qint64 m_readLimit = std::numeric_limits<qint64>::max();
    bool m_atEnd = false;
    bool m_failed = false;
    QString m_error;
    RecordReader m_reader{QByteArrayView()};
};

} // namespace rokutama
