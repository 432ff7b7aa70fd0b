#include "EntryFilter.h"

#include "DateText.h"
#include "LedgerStoreInternals.h"
#include "Money.h"

#include <QLatin1StringView>

#include <algorithm>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

quint32 keyOf(QDate date)
{
    return quint32(date.year() * 10000 + date.month() * 100 + date.day());
}

// A stored text as matched: folded once when first asked, or left as it is where it is ASCII
// (an ASCII text is its own NFKC, and case is set aside by the comparison).
struct Haystack {
    QByteArrayView bytes;
    EntryFilter::Folded* cache;
    bool ascii;
    const QString* folded = nullptr;
    QString own;

    Haystack(QByteArrayView b, EntryFilter::Folded* c) : bytes(b), cache(c), ascii(isAscii(b)) {}
    bool holds(const QString& word, bool wordAscii)
    {
        if (bytes.isEmpty())
            return false;
        if (ascii) {
            // The folded word of a non-ASCII text is never found in an ASCII one.
            return wordAscii && QLatin1StringView(bytes.data(), bytes.size())
                                    .contains(word, Qt::CaseInsensitive);
        }
        if (!folded) {
            if (cache) {
                const std::string_view key(bytes.data(), std::size_t(bytes.size()));
                auto found = cache->find(key);
                if (found == cache->end())
                    found = cache->emplace(key, EntryFilter::fold(QString::fromUtf8(bytes))).first;
                folded = &found->second;
            } else {
                own = EntryFilter::fold(QString::fromUtf8(bytes));
                folded = &own;
            }
        }
        return folded->contains(word);
    }
};

} // namespace

EntryFilter::EntryFilter(const QString& text, std::optional<QDate> from, std::optional<QDate> to)
{
    const QString folded = fold(text);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool blank = i == folded.size() || folded.at(i).isSpace();
        if (blank && start >= 0) {
            m_words.append(folded.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    m_asciiWords = std::all_of(m_words.begin(), m_words.end(),
                               [](const QString& w) { return isAscii(QStringView(w)); });
    if (from && from->isValid())
        m_from = keyOf(*from);
    if (to && to->isValid())
        m_to = keyOf(*to);
}

EntryFilter::Typed EntryFilter::fromTexts(const QString& text, const QString& from,
                                          const QString& to)
{
    Typed typed;
    const auto date = [](const QString& t, bool& unreadable) -> std::optional<QDate> {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        const std::optional<QDate> d = DateText::read(trimmed);
        unreadable = !d;
        return d;
    };
    bool startUnreadable = false, endUnreadable = false;
    const std::optional<QDate> start = date(from, startUnreadable);
    const std::optional<QDate> end = date(to, endUnreadable);
    typed.filter = EntryFilter(text, start, end);
    if (startUnreadable)
        typed.problem = Problem::StartUnreadable;
    else if (endUnreadable)
        typed.problem = Problem::EndUnreadable;
    else if (typed.filter.endsBeforeStart())
        typed.problem = Problem::EndBeforeStart;
    return typed;
}

QString EntryFilter::problemText(Problem problem)
{
    switch (problem) {
    case Problem::StartUnreadable:
        return u"開始日が読めません"_s;
    case Problem::EndUnreadable:
        return u"終了日が読めません"_s;
    case Problem::EndBeforeStart:
        return u"終了日が開始日より前です"_s;
    case Problem::None:
        break;
    }
    return {};
}

QString EntryFilter::fold(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

bool EntryFilter::matches(const LedgerStore& entries, qsizetype row, Folded* folded) const
{
    if (isEmpty())
        return true;
    if (endsBeforeStart())
        return false;
    const quint32 key = entries.dateKey(row);
    if ((m_from || m_to) && !inRange(key))
        return false;
    if (m_words.isEmpty())
        return true;
    const std::array<QByteArrayView, FieldCount> fields = entries.utf8Fields(row);
    return holdsWords(fields[Tenmei], fields[Kishu], fields[Memo], folded);
}

bool EntryFilter::matches(quint32 dateKey, QByteArrayView shop, QByteArrayView model,
                          QByteArrayView memo, Folded* folded) const
{
    if (endsBeforeStart())
        return false;
    if ((m_from || m_to) && !inRange(dateKey))
        return false;
    return m_words.isEmpty() || holdsWords(shop, model, memo, folded);
}

bool EntryFilter::inRange(quint32 key) const
{
    if (key == DateText::UnreadableKey)
        return false;
    return (!m_from || key >= *m_from) && (!m_to || key <= *m_to);
}

bool EntryFilter::holdsWords(QByteArrayView shop, QByteArrayView model, QByteArrayView memo,
                             Folded* folded) const
{
    Haystack texts[3] = {{shop, folded}, {model, folded}, {memo, folded}};
    for (const QString& word : m_words) {
        const bool ascii = m_asciiWords || isAscii(QStringView(word));
        if (!std::any_of(std::begin(texts), std::end(texts),
                         [&](Haystack& h) { return h.holds(word, ascii); }))
            return false;
    }
    return true;
}

void EntrySums::add(const LedgerStore& entries, qsizetype row)
{
    ++count;
    const std::optional<qint32> balance = LedgerStoreInternals::of(entries).countedBalance(row);
    if (!balance)
        return;
    const auto whole = [&](int field) {
        const auto n = Money::toNumberUtf8(entries.utf8Field(row, field));
        return n ? Money::roundToInt32(*n) : std::nullopt;
    };
    const std::optional<qint32> toshiYen = whole(Toshi), kokanYen = whole(Kokan);
    if (!toshiYen || !kokanYen)
        return;
    toshi += *toshiYen;
    kokan += *kokanYen;
    syusi += *balance;
}

QString EntrySums::text() const
{
    const auto amount = [](qint64 n) { return n == 0 ? u"0"_s : Money::grouped(n); };
    return u"%1件　投資 %2　回収 %3　収支 %4"_s.arg(QString::number(count), amount(toshi),
                                                    amount(kokan), amount(syusi));
}

} // namespace rokutama
