#pragma once

#include "LedgerSlots.h"
#include "PlayRecord.h"

#include <QByteArrayView>

#include <array>
#include <functional>
#include <vector>

namespace rokutama {

class LedgerStore;

// What the entry lists' column widths are measured from, read straight from the stored texts
// of many entries: the dates and amounts added up from the widths of ASCII characters (a
// table the list makes from its font), the running totals rewritten as numbers, and the
// names and memos handed to the list to measure.
class EntryTextScan {
public:
    // Rows first..last of `entries` (valid until the store next changes), in pieces of
    // consecutive rows that may be walked on several threads at once.
    EntryTextScan(const LedgerStore& entries, qsizetype first, qsizetype last);
    std::size_t pieces() const { return m_pieces.size(); }

    // What a walk over the dates and amounts found.
    struct Amounts {
        std::array<qreal, FieldCount> widest{}; // Tenmei, and Ruikei where rewritten, left out
        bool anyRuikei = false;                 // a running total rewritten by the totals
        qint64 leastRuikei = 0;
        qint64 mostRuikei = 0;
        // Rows with a text beyond ASCII among the dates and amounts, for the list to measure
        // with its font; with whether their running total was rewritten (and is a number).
        std::vector<std::pair<qsizetype, bool>> beyondAscii;
    };
    // The first six fields of each entry of piece `piece` in one pass (as ASCII as they nearly
    // always are), or only the running totals. Safe on several threads at once, each with
    // its own `found`.
    void scanAmounts(std::size_t piece, const std::array<qreal, 128>& ascii, bool runningTotalsOnly,
                     Amounts& found) const;
    // Calls text(field, bytes) with the shop, the model and the memo of every row, in order.
    void forEachName(const std::function<void(int field, QByteArrayView bytes)>& text) const;

private:
    struct Piece {
        std::size_t span;
        qsizetype row, from, to;
    };
    const LedgerStore& m_entries;
    std::vector<LedgerSlots::ConstSpan> m_spans;
    std::vector<Piece> m_pieces;
};

} // namespace rokutama
