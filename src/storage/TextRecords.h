#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QList>
#include <algorithm>

namespace rokutama {

// Sequential text records: items in double quotes, separated by commas, lines ending in
// CR LF. Items are split on the raw bytes (the bytes of '"', ',', CR and LF never occur inside
// a double-byte character of code page 932) and handed out undecoded.
class RecordReader {
public:
    // `endsText`: the bytes run to the end of the text (of the file), so that a last 0x1A
    // byte is the end-of-file mark; false for a block that more bytes follow.
    explicit RecordReader(QByteArrayView bytes, bool endsText = true);

    enum class Status {
        Item,         // `item` holds the next item
        End,          // no item is left
        Unterminated, // the file ends inside a quoted item; `item` holds what was there
    };
    // Reads the next item: a line end separates items as a comma does; blanks before an
    // item are passed over; a quoted item runs to the next quote; an unquoted item runs to
    // the next comma or line end (CR LF, or a lone CR or LF).
    //
    // In detail: a comma or line end met before anything else ends an empty item, so a blank
    // line is one empty item; whatever follows a closing quote up to the next comma or line
    // end is passed over; after the last separator the bytes hold no further item (a file
    // ending in "a",CR LF holds one item). A 0x1A byte (the DOS end-of-file mark) that is the
    // very last byte is no part of the text; anywhere else it is an ordinary byte.
    Status next(QByteArrayView& item);
    // Whether the item that next() read last was ended by a line end, or by the end of the
    // bytes, rather than by a comma.
    bool endedLine() const { return m_endedLine; }

    qsizetype position() const { return m_pos; }
    // The bytes read (without a last end-of-file byte), and moving on in them: for a caller
    // that has read some items on its own.
    QByteArrayView bytes() const { return m_bytes; }
    void setPosition(qsizetype pos) { m_pos = pos; }
    // Tells the reader that the bytes of a quoted item whose text begins at `from` hold no
    // quote before `to`: the search for its closing quote goes on from there. For a reader of
    // blocks that reads such an item again once more bytes are in.
    void noQuoteBetween(qsizetype from, qsizetype to)
    {
        m_quoteFreeFrom = from;
        // The bytes may end before `to`: a last end-of-file byte is no part of them.
        m_quoteFreeTo = std::min(to, m_bytes.size());
    }

private:
    void skipSeparator();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_quoteFreeFrom = -1, m_quoteFreeTo = -1;
    bool m_endedLine = true;
};

// Appends one line holding `items`, each in double quotes, separated by commas, ending
// in CR LF. The items are written unchanged: the caller makes sure none holds a quote.
void appendRecordLine(QByteArray& out, const QList<QByteArrayView>& items);

} // namespace rokutama
