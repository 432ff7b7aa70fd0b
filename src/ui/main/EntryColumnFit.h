#pragma once

#include "ledger/PlayRecord.h"

#include <QFont>
#include <QHash>

#include <array>

namespace rokutama {

class LedgerStore;

// How wide the texts of the entry lists' columns are in a font: the widest text of each column
// of dates, amounts and names (the date, 投資, 交換, 収支, 累計, 店名, 機種, メモ) among the
// entries looked at so far, in pixels. A text is measured as the sum of its characters'
// advances, every digit taken as wide as the widest digit, so that a text of digits is never
// found narrower than it is drawn (kerning aside, which the gap a list leaves after a text
// covers) and the widest running total follows from the largest and the smallest of them; the
// characters' advances are measured once each. A text is measured only as far as `MostMeasured` pixels: no list is
// wider than that, so a long memo costs no more than a short one.
class EntryColumnFit {
public:
    explicit EntryColumnFit(const QFont& font);

    static constexpr qreal MostMeasured = 4096;

    // The columns measured: the date and the amounts, which a list must show whole, and the
    // names and the memo, which it shows whole where it has room. The first are measured in
    // one pass over the start of each entry (on several threads for a large diary); the
    // second cost more and are measured only when asked for.
    enum class Part { Amounts, Names };
    static bool measures(int column, Part part);

    // Starts again with nothing looked at.
    void clear();
    // Looks at the entries of rows first..last for one part of the columns (or, for the
    // amounts, the running totals alone). A running total is read as the totals last wrote it.
    void include(const LedgerStore& entries, qsizetype first, qsizetype last, Part part,
                 bool runningTotalsOnly = false);

    // The widest text of a column looked at so far; 0 when none was.
    qreal widest(int column) const;

    // What measuring a text of UTF-8 bytes gives, up to `MostMeasured`.
    qreal measure(QByteArrayView utf8) const;

private:
    qreal advance(char32_t c) const;

    QFont m_font;
    std::array<qreal, 128> m_ascii{};
    mutable QHash<char32_t, qreal> m_others; // advances of characters beyond ASCII, as met
    std::array<qreal, FieldCount> m_widest{};
    // The smallest and the largest running total rewritten by the totals, while any is.
    bool m_anyRuikei = false;
    qint64 m_leastRuikei = 0;
    qint64 m_mostRuikei = 0;
};

} // namespace rokutama
