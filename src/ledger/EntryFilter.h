#pragma once

#include "LedgerStore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace rokutama {

// What 絞り込み keeps of the diary: the entries whose shop, model or memo hold every word of a
// text, on a day within a range. Widths and case are set aside on both sides (NFKC, then case
// folding): "ＡＢＣ", "abc" and "ABC" find one another, as do "ﾊﾟﾁﾝｺ" and "パチンコ". The
// words are the text's parts between blanks (the space, the ideographic space, a tab); each
// may stand in another of the three fields. A bound of the range left out does not limit it;
// both bounds are days of the range. An entry whose date cannot be read is kept only while no
// range is given.
class EntryFilter {
public:
    EntryFilter() = default;
    EntryFilter(const QString& text, std::optional<QDate> from, std::optional<QDate> to);

    // What the bar of 絞り込み was given: the text and the two dates as typed (yy/mm/dd, or
    // with a year of four digits; empty: no bound). A date that cannot be read bounds nothing
    // and is the problem told; a range that ends before it starts keeps nothing.
    enum class Problem { None, StartUnreadable, EndUnreadable, EndBeforeStart };
    struct Typed;
    static Typed fromTexts(const QString& text, const QString& from, const QString& to);
    // What the bar says of a problem (empty for none).
    static QString problemText(Problem problem);

    // The text as matched: NFKC, then case folded.
    static QString fold(QStringView text);

    // Nothing is asked: every entry is kept.
    bool isEmpty() const { return m_words.isEmpty() && !m_from && !m_to; }
    // The range ends before it starts: no entry is kept.
    bool endsBeforeStart() const { return m_from && m_to && *m_to < *m_from; }

    // The texts folded so far, by their stored bytes: a diary names few shops and models, and
    // folding a text costs far more than finding it again. The bytes are the store's, so such
    // a cache lives no longer than the store stays unchanged.
    using Folded = std::unordered_map<std::string_view, QString>;

    bool matches(const LedgerStore& entries, qsizetype row, Folded* folded = nullptr) const;
    // The same on an entry's date key (LedgerStore::dateKey) and its three texts as stored.
    bool matches(quint32 dateKey, QByteArrayView shop, QByteArrayView model, QByteArrayView memo,
                 Folded* folded = nullptr) const;

    const QStringList& words() const { return m_words; }

private:
    bool inRange(quint32 dateKey) const;
    bool holdsWords(QByteArrayView shop, QByteArrayView model, QByteArrayView memo,
                    Folded* folded) const;

    QStringList m_words;                 // folded
    std::optional<quint32> m_from, m_to; // date keys yyyymmdd
    bool m_asciiWords = true;            // every word is ASCII
};

struct EntryFilter::Typed {
    EntryFilter filter;
    Problem problem = Problem::None;
};

// The entries a list shows, counted, and what they add up to: the investments, the exchanges
// (回収) and the balances as the totals count them. An entry whose amounts are not numbers is
// counted but adds nothing.
struct EntrySums {
    qsizetype count = 0;
    qint64 toshi = 0;
    qint64 kokan = 0;
    qint64 syusi = 0;

    void add(const LedgerStore& entries, qsizetype row);
    // "3件　投資 15,000　回収 12,000　収支 -3,000": the amounts in the form "#,#", 0 as "0".
    QString text() const;
};

} // namespace rokutama
