#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QList>
#include <algorithm>

namespace rokutama {

// How the texts that one RecordReader reads differ from those of another: the data file and
// the name lists (the default) as old DOS and Windows tools wrote them, or a CSV file as a
// spreadsheet writes it.
struct RecordSyntax {
    // Blanks (spaces, tabs) before an item are passed over.
    bool skipBlanks = true;
    // A doubled quote inside a quoted item stands for one quote (the item is then built apart).
    bool doubledQuotes = false;
    // Whatever follows a closing quote up to the next comma or line end belongs to the item (it
    // is then built apart); otherwise it is passed over.
    bool keepAfterQuote = false;
    // A 0x1A byte that is the very last byte of the text is the DOS end-of-file mark.
    bool dosEndMark = true;
    // The line ends inside each quoted item are counted (linesInItem()).
    bool countLines = false;

    static constexpr RecordSyntax csv() { return {false, true, true, false, true}; }
};

// Sequential text records: items in double quotes, separated by commas, lines ending in
// CR LF. Items are split on the raw bytes (the bytes of '"', ',', CR and LF never occur inside
// a double-byte character of code page 932, nor inside one of UTF-8) and handed out undecoded.
// One tokeniser for the data file, the name lists and the CSV import (RecordSyntax).
class RecordReader {
public:
    // `endsText`: the bytes run to the end of the text (of the file), so that a last 0x1A
    // byte is the end-of-file mark; false for a block that more bytes follow.
    explicit RecordReader(QByteArrayView bytes, bool endsText = true, RecordSyntax syntax = {});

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
    //
    // With doubled quotes or bytes kept after the closing quote (RecordSyntax), an item whose
    // bytes are not the file's as they stand is built into `built`, and `item` shows it; a
    // reader of such a syntax must be given `built`.
    Status next(QByteArrayView& item, QByteArray* built = nullptr);
    // Whether the item that next() read last was ended by a line end, or by the end of the
    // bytes, rather than by a comma.
    bool endedLine() const { return m_endedLine; }
    // Whether it was ended by the end of the bytes.
    bool endedBytes() const { return m_endedBytes; }
    // With RecordSyntax::countLines: the line ends (LF, or CR alone) inside the quoted item that
    // next() read last (as far as it went, when it was not closed).
    qsizetype linesInItem() const { return m_linesInItem; }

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
    qsizetype closingQuote(qsizetype start, QByteArray* built, bool& isBuilt);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_quoteFreeFrom = -1, m_quoteFreeTo = -1;
    qsizetype m_linesInItem = 0;
    RecordSyntax m_syntax;
    bool m_endedLine = true;
    bool m_endedBytes = true;
};

// Appends one line holding `items`, each in double quotes, separated by commas, ending
// in CR LF. The items are written unchanged: the caller makes sure none holds a quote.
void appendRecordLine(QByteArray& out, const QList<QByteArrayView>& items);

} // namespace rokutama
