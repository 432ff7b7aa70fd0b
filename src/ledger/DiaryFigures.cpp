#include "DiaryFigures.h"

#include "DateText.h"
#include "FigureAmounts.h"
#include "LedgerStoreInternals.h"
#include "Money.h"
#include "Parallel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rokutama {

namespace {

using FigureAmounts::nameHash;
using FigureAmounts::wholeYen;

// A day of the year as a place in a table: (month - 1) * 31 + day - 1, in date order.
constexpr std::size_t DayPlaces = 12 * 31;

std::size_t dayPlace(quint32 dateKey)
{
    return (dateKey / 100 % 100 - 1) * 31 + dateKey % 100 - 1;
}

struct Sums {
    qint64 invested = 0, exchanged = 0, balance = 0;
    qint32 entries = 0;

    void add(qint32 inv, qint32 exch, qint32 bal)
    {
        invested += inv;
        exchanged += exch;
        balance += bal;
        ++entries;
    }
    void add(const Sums& s)
    {
        invested += s.invested;
        exchanged += s.exchanged;
        balance += s.balance;
        entries += s.entries;
    }
};

DayTotal dayTotal(quint32 dateKey, const Sums& s)
{
    return DayTotal{dateKey, s.entries, s.invested, s.exchanged, s.balance};
}

// Every day of the year with its sums, and which days were played.
struct DayTable {
    std::array<Sums, DayPlaces> days{};
    std::array<quint64, (DayPlaces + 63) / 64> played{};

    Sums& at(std::size_t place)
    {
        played[place / 64] |= quint64(1) << (place % 64);
        return days[place];
    }
    template <typename F> void forEachPlayed(F&& f) const
    {
        for (std::size_t w = 0; w < played.size(); ++w) {
            for (quint64 bits = played[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + std::size_t(__builtin_ctzll(bits)));
        }
    }
};

// A name's days as one thread met them: a run of entries of one day after another. Entries in
// date order make one run per day; others make more, joined when the threads' parts are.
struct DayRun {
    quint32 place = UINT32_MAX;
    Sums sums;
};

// The names of one field that a thread met, each with its days: a small open-addressing table
// over the names' bytes (few distinct names, so it stays in cache), no QString per entry.
class NameTable {
public:
    NameTable() : m_index(64, -1) {}

    // The place of `name` among the names met; it is added when new.
    qint32 indexOf(QByteArrayView name)
    {
        const std::size_t hash = nameHash(name);
        std::size_t mask = m_index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const qint32 at = m_index[i];
            if (at < 0)
                break;
            if (m_hashes[std::size_t(at)] == hash && m_names[std::size_t(at)] == name)
                return at;
        }
        if (2 * (m_names.size() + 1) > m_index.size()) {
            grow();
            mask = m_index.size() - 1;
        }
        std::size_t i = hash & mask;
        while (m_index[i] >= 0)
            i = (i + 1) & mask;
        m_index[i] = qint32(m_names.size());
        m_names.push_back(name);
        m_hashes.push_back(hash);
        m_days.emplace_back();
        m_current.emplace_back();
        return qint32(m_names.size() - 1);
    }

    // Adds an entry of the day at `place` to the name at `at`. Each name's run of the day is
    // summed apart, beside those of the other names, until an entry of another day ends it.
    void add(qint32 at, quint32 place, qint32 inv, qint32 exch, qint32 bal)
    {
        runOf(at, place).sums.add(inv, exch, bal);
    }
    void add(qint32 at, quint32 place, const Sums& sums) { runOf(at, place).sums.add(sums); }

    DayRun& runOf(qint32 at, quint32 place)
    {
        DayRun& run = m_current[std::size_t(at)];
        if (run.place != place) {
            if (run.sums.entries != 0)
                m_days[std::size_t(at)].push_back(run);
            run = DayRun{place, {}};
        }
        return run;
    }

    std::size_t size() const { return m_names.size(); }
    QByteArrayView name(std::size_t i) const { return m_names[i]; }
    // The runs of name `i`, the last ones included.
    std::vector<DayRun>& days(std::size_t i)
    {
        DayRun& run = m_current[i];
        if (run.sums.entries != 0) {
            m_days[i].push_back(run);
            run = DayRun{};
        }
        return m_days[i];
    }

private:
    void grow()
    {
        std::vector<qint32> index(m_index.size() * 2, -1);
        const std::size_t mask = index.size() - 1;
        for (std::size_t n = 0; n < m_names.size(); ++n) {
            std::size_t i = m_hashes[n] & mask;
            while (index[i] >= 0)
                i = (i + 1) & mask;
            index[i] = qint32(n);
        }
        m_index = std::move(index);
    }

    std::vector<qint32> m_index; // a power of two in size, at most half full
    std::vector<QByteArrayView> m_names;
    std::vector<std::size_t> m_hashes;
    std::vector<std::vector<DayRun>> m_days;
    std::vector<DayRun> m_current; // the run being summed of each name
};

// The names of one field of a thread's table, looked up by the numbers a store keeps them
// under (LedgerStore::keptName): each block of texts's names are looked up in the table once,
// as the first entry of that block that holds them is met.
class KeptNameIndex {
public:
    qint32 indexOf(const LedgerStore& entries, NameTable& table, int which, quint32 chunk,
                   quint8 number)
    {
        if (chunk != m_chunk || number >= m_places->size())
            find(entries, chunk, which);
        qint32& at = (*m_places)[number];
        if (at < 0)
            at = table.indexOf(LedgerStoreInternals::of(entries).keptName(chunk, which, number));
        return at;
    }

private:
    void find(const LedgerStore& entries, quint32 chunk, int which)
    {
        if (m_byChunk.size() <= chunk)
            m_byChunk.resize(LedgerStoreInternals::of(entries).textBlocks());
        m_chunk = chunk;
        m_places = &m_byChunk[chunk];
        m_places->resize(LedgerStoreInternals::of(entries).keptNames(chunk, which), -1);
    }

    std::vector<std::vector<qint32>> m_byChunk; // a block's name numbers to places in the table
    quint32 m_chunk = UINT32_MAX;
    std::vector<qint32>* m_places = nullptr;
};

// The sums of one day's entries of one block of texts by the numbers the block keeps their
// names under, handed to the thread's table of names once the day or the block changes: the
// table is then looked up once for each name of the day, not for each entry. Only entries
// whose exchange is their balance plus their investment (LedgerStoreInternals::Amounts::Kept) are
// summed here, so the exchanges need no sum of their own; and at most MaxEntries of them
// between two hand-overs, so that an investment and a count share one sum.
class NumberedSums {
public:
    static constexpr qsizetype MaxEntries = 4096;

    void add(quint8 number, qint32 inv, qint32 bal)
    {
        Kept& k = m_sums[number];
        k.investedAndCount += qint64(inv) + OneEntry;
        k.balance += bal;
    }

    // Adds what was summed to `table` as the day at `place`, and starts again; the names of
    // the block are numbered below `names`.
    void handTo(const LedgerStore& entries, NameTable& table, KeptNameIndex& kept, int which,
                quint32 chunk, quint32 place)
    {
        const std::size_t names =
            std::min<std::size_t>(LedgerStoreInternals::of(entries).keptNames(chunk, which), 256);
        for (std::size_t number = 0; number < names; ++number) {
            Kept& k = m_sums[number];
            if (k.investedAndCount == 0)
                continue;
            const qint64 invested = k.investedAndCount & (OneEntry - 1);
            const auto count = qint32(k.investedAndCount >> CountShift);
            table.add(kept.indexOf(entries, table, which, chunk, quint8(number)), place,
                      Sums{invested, k.balance + invested, k.balance, count});
            k = Kept{};
        }
    }

private:
    // An investment is at most 65,535 hundreds of yen: MaxEntries of them stay below OneEntry.
    static constexpr int CountShift = 40;
    static constexpr qint64 OneEntry = qint64(1) << CountShift;
    static_assert(MaxEntries * 65'535 * 100 < OneEntry);

    struct Kept {
        qint64 investedAndCount = 0; // the investments, and OneEntry for each entry
        qint64 balance = 0;
    };
    std::array<Kept, 256> m_sums{};
};

// What one thread gathered.
struct alignas(64) Part {
    DayTable year;
    NameTable shops, models;
    KeptNameIndex keptShops, keptModels;
    NumberedSums shopsToday, modelsToday;
    EntryCount count;
};

// The fields of an entry's stored bytes up to field `last`.
struct EntryFields {
    std::array<QByteArrayView, FieldCount> field;
};

void splitUpTo(QByteArrayView entry, int last, EntryFields& out)
{
    const char* p = entry.data();
    const char* const end = p + entry.size();
    const char* start = p; // of the field being looked for
    int f = 0;
    const auto found = [&](const char* separator) {
        out.field[std::size_t(f++)] = QByteArrayView(start, separator - start);
        start = separator + 1;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: the separators among them at once.
    const __m128i separator = _mm_set1_epi8(LedgerStoreInternals::FieldSeparator);
    for (; f <= last && end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separator)));
             mask != 0 && f <= last; mask &= mask - 1)
            found(p + __builtin_ctz(mask));
    }
#endif
    for (; f <= last && p != end; ++p) {
        if (*p == LedgerStoreInternals::FieldSeparator)
            found(p);
    }
    // The last field runs to the end.
    if (f <= last)
        found(end);
    for (; f <= last; ++f)
        out.field[std::size_t(f)] = {};
}

// How far ahead of the entry being counted its texts are asked for: counting waits on memory
// for nearly every entry otherwise.
constexpr qsizetype PrefetchAhead = 12;

// A stretch of one block of slots.
struct Segment {
    LedgerSlots::ConstSpan span;
    qsizetype from, to;
};

class Counter {
public:
    Counter(const LedgerStore& entries, const FiguresRequest& r)
        : m_entries(entries), m_request(r),
          m_lastField(
              std::max({int(Kokan), r.shops ? r.shopField : 0, r.models ? r.modelField : 0})),
          m_shopsKept(r.shops ? keptAs(r.shopField) : -1),
          m_modelsKept(r.models ? keptAs(r.modelField) : -1),
          m_namesInTexts((r.shops && m_shopsKept < 0) || (r.models && m_modelsKept < 0))
    {
        m_blocks.reserve(LedgerStoreInternals::of(entries).textBlocks());
        for (std::size_t c = 0; c < LedgerStoreInternals::of(entries).textBlocks(); ++c)
            m_blocks.push_back(LedgerStoreInternals::of(entries).textBlock(quint32(c)));
    }

    void count(const Segment& whole, Part& part) const
    {
        for (qsizetype from = whole.from; from < whole.to; from += NumberedSums::MaxEntries) {
            const Segment seg{whole.span, from,
                              std::min(whole.to, from + NumberedSums::MaxEntries)};
            if (m_request.shops && m_request.models)
                countOf<true, true>(seg, part);
            else if (m_request.shops)
                countOf<true, false>(seg, part);
            else if (m_request.models)
                countOf<false, true>(seg, part);
            else
                countOf<false, false>(seg, part);
        }
    }

private:
    // The walk over a segment made once for each choice of names, so that nothing the entries
    // do not decide is asked again at every entry.
    template <bool Shops, bool Models> void countOf(const Segment& seg, Part& part) const
    {
        EntryFields fields;
        const int shopsKept = m_shopsKept, modelsKept = m_modelsKept;
        const int shopField = m_request.shopField, modelField = m_request.modelField;
        const int year = m_request.year;
        // The day and the block of texts of the entry before, which mostly are those of the
        // next one too: what is counted is summed apart until they change.
        quint32 dayKey = DateText::UnreadableKey;
        quint32 place = 0;
        quint32 chunk = UINT32_MAX;
        Sums* day = nullptr;
        Sums today;
        // The entries of that day and block whose amounts and names the slot keeps, summed on
        // the short way below; `openDay` is that day while the short way may be taken (0 is no
        // date's key).
        const bool namesKept = (!Shops || shopsKept >= 0) && (!Models || modelsKept >= 0);
        quint32 openDay = 0;
        KeptSums kept;
        qint32 counted = 0;
        const auto handOver = [&] {
            if (!day)
                return;
            today.add(
                Sums{kept.invested, kept.invested + kept.balance, kept.balance, kept.entries});
            counted += kept.entries;
            kept = KeptSums{};
            day->add(today);
            today = Sums{};
            if (Shops && shopsKept >= 0)
                part.shopsToday.handTo(m_entries, part.shops, part.keptShops, shopsKept, chunk,
                                       place);
            if (Models && modelsKept >= 0)
                part.modelsToday.handTo(m_entries, part.models, part.keptModels, modelsKept, chunk,
                                        place);
        };
        for (qsizetype i = seg.from; i < seg.to; ++i) {
            i = sumKept<Shops, Models>(seg, i, openDay, chunk, part, kept);
            if (i == seg.to)
                break;
            const LedgerSlot& slot = seg.span.slots[i];
            const quint8 flags = seg.span.flags[i];
            qint32 invested = 0, exchanged = 0;
            const LedgerStoreInternals::Amounts amounts =
                LedgerStoreInternals::keptAmounts(slot, flags, invested);
#if defined(__GNUC__)
            // Mostly the slot holds all that is counted; only when every entry has its names
            // read from the texts are they asked for a little ahead.
            if (m_namesInTexts && i + PrefetchAhead < seg.to) {
                const char* ahead = textsOf(seg.span.slots[i + PrefetchAhead]).data();
                __builtin_prefetch(ahead);
                if (m_lastField > Kokan)
                    __builtin_prefetch(ahead + 64);
            }
#endif
            if (slot.dateKey == DateText::UnreadableKey) {
                ++part.count.badDates;
                continue;
            }
            const qint32 balance = slot.balance;
            bool split = false;
            switch (amounts) {
            case LedgerStoreInternals::Amounts::NotNumbers:
                ++part.count.notNumbers;
                continue;
            case LedgerStoreInternals::Amounts::Kept:
                exchanged = balance + invested;
                break;
            case LedgerStoreInternals::Amounts::InTexts: {
                splitUpTo(textsOf(slot), m_lastField, fields);
                split = true;
                std::optional<qint32> inv, exch;
                if (const auto plain = FigureAmounts::plainWhole(fields.field[Toshi])) {
                    // The balance is the exchange rounded minus a whole investment, exactly:
                    // the exchange need not be read again.
                    inv = plain;
                    exch = balance + *plain;
                } else {
                    inv = wholeYen(fields.field[Toshi]);
                    exch = wholeYen(fields.field[Kokan]);
                }
                if (!inv || !exch) {
                    ++part.count.notNumbers;
                    continue;
                }
                invested = *inv;
                exchanged = *exch;
                break;
            }
            }
            if (slot.dateKey != dayKey || slot.chunk != chunk) {
                if (int(slot.dateKey / 10000) != year) {
                    ++part.count.otherYears;
                    continue;
                }
                handOver();
                if (slot.dateKey != dayKey) {
                    dayKey = slot.dateKey;
                    place = quint32(dayPlace(dayKey));
                    Q_ASSERT(place < DayPlaces); // a date that reads is a day of the calendar
                }
                day = &part.year.at(place);
                chunk = slot.chunk;
                openDay = namesKept ? dayKey : 0;
            }
            ++counted;
            today.add(invested, exchanged, balance);
            const bool kept = amounts == LedgerStoreInternals::Amounts::Kept;
            if (Shops)
                addNamed(part.shops, part.shopsToday, kept ? shopsKept : -1, shopField, slot, place,
                         fields, split, invested, exchanged, balance);
            if (Models)
                addNamed(part.models, part.modelsToday, kept ? modelsKept : -1, modelField, slot,
                         place, fields, split, invested, exchanged, balance);
        }
        handOver();
        part.count.counted += counted;
    }

    struct KeptSums {
        qint64 invested = 0, balance = 0;
        qint32 entries = 0;
    };

    // The short way: sums the entries from `i` on for as long as they are of the day `openDay`
    // and the block `chunk` and their slots keep their amounts and the numbers of their names
    // (0 for `openDay` is no day, and nothing is summed); returns the row it stopped at.
    template <bool Shops, bool Models>
    qsizetype sumKept(const Segment& seg, qsizetype i, quint32 openDay, quint32 chunk, Part& part,
                      KeptSums& sums) const
    {
        const auto shops = std::size_t(std::max(m_shopsKept, 0));
        const auto models = std::size_t(std::max(m_modelsKept, 0));
        qint64 invested = 0, balance = 0;
        qint32 entries = 0;
        for (; i < seg.to; ++i) {
            const LedgerSlot& slot = seg.span.slots[i];
            qint32 inv = 0;
            if (slot.dateKey != openDay || slot.chunk != chunk ||
                LedgerStoreInternals::keptAmounts(slot, seg.span.flags[i], inv) !=
                    LedgerStoreInternals::Amounts::Kept ||
                (Shops && slot.names[shops] == LedgerStoreInternals::NoName) ||
                (Models && slot.names[models] == LedgerStoreInternals::NoName))
                break;
            invested += inv;
            balance += slot.balance;
            ++entries;
            if (Shops)
                part.shopsToday.add(slot.names[shops], inv, slot.balance);
            if (Models)
                part.modelsToday.add(slot.names[models], inv, slot.balance);
        }
        sums.invested += invested;
        sums.balance += balance;
        sums.entries += entries;
        return i;
    }

    // Which of the names the store keeps is field `field`; -1 when it keeps none of it.
    static int keptAs(int field)
    {
        const auto& kept = LedgerStoreInternals::KeptNameFields;
        const auto at = std::find(kept.begin(), kept.end(), field);
        return at == kept.end() ? -1 : int(at - kept.begin());
    }

    QByteArrayView textsOf(const LedgerSlot& slot) const
    {
        return QByteArrayView(m_blocks[slot.chunk] + slot.offset, slot.length);
    }

    // Adds a counted entry to its name in field `field`: by the number its block of texts keeps
    // the name under when it keeps one and `keptAs` says to use it, else found by the texts
    // (split once for the entry).
    void addNamed(NameTable& table, NumberedSums& numbered, int keptAs, int field,
                  const LedgerSlot& slot, quint32 place, EntryFields& fields, bool& split,
                  qint32 inv, qint32 exch, qint32 bal) const
    {
        if (keptAs >= 0 && slot.names[keptAs] != LedgerStoreInternals::NoName) {
            numbered.add(slot.names[keptAs], inv, bal);
            return;
        }
        if (!split) {
            splitUpTo(textsOf(slot), m_lastField, fields);
            split = true;
        }
        table.add(table.indexOf(fields.field[std::size_t(field)]), place, inv, exch, bal);
    }

    const LedgerStore& m_entries;
    const FiguresRequest& m_request;
    const int m_lastField;
    const int m_shopsKept, m_modelsKept;
    const bool m_namesInTexts;
    std::vector<const char*> m_blocks; // the bytes of each block of texts
};

// The entries cut into pieces of up to `size` entries, in row order.
std::vector<std::vector<Segment>> pieces(const std::vector<LedgerSlots::ConstSpan>& spans,
                                         qsizetype size)
{
    std::vector<std::vector<Segment>> out(1);
    qsizetype room = size;
    for (const LedgerSlots::ConstSpan& span : spans) {
        for (qsizetype from = 0; from < span.size;) {
            if (room == 0) {
                out.emplace_back();
                room = size;
            }
            const qsizetype to = std::min(span.size, from + room);
            out.back().push_back(Segment{span, from, to});
            room -= to - from;
            from = to;
        }
    }
    return out;
}

quint32 dateKeyOf(int year, std::size_t place)
{
    return quint32(year) * 10000 + quint32(place / 31 + 1) * 100 + quint32(place % 31 + 1);
}

// The days of one name from the runs every thread met, in date order: the runs are summed into
// a table of the year's days, which is read out in order and left empty for the next name.
class DayJoin {
public:
    void add(const std::vector<DayRun>& runs)
    {
        for (const DayRun& run : runs)
            m_table.at(run.place).add(run.sums);
    }
    QList<DayTotal> takeDays(int year)
    {
        QList<DayTotal> days;
        m_table.forEachPlayed([&](std::size_t place) {
            days.append(dayTotal(dateKeyOf(year, place), m_table.days[place]));
            m_table.days[place] = Sums{};
        });
        m_table.played.fill(0);
        return days;
    }

private:
    DayTable m_table;
};

// A name met by the threads, with where each of them keeps its runs.
struct MetName {
    QByteArrayView name;
    std::vector<std::pair<std::size_t, std::size_t>> at; // (part, place in its table)
    std::size_t runs = 0;
};

std::vector<MetName> metNames(std::vector<Part>& parts, NameTable Part::*table)
{
    QHash<QByteArrayView, std::size_t> index;
    std::vector<MetName> names;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        NameTable& t = parts[p].*table;
        for (std::size_t n = 0; n < t.size(); ++n) {
            auto it = index.constFind(t.name(n));
            if (it == index.constEnd()) {
                it = index.insert(t.name(n), names.size());
                names.push_back(MetName{t.name(n), {}});
            }
            MetName& met = names[*it];
            met.at.emplace_back(p, n);
            met.runs += t.days(n).size();
        }
    }
    return names;
}

NamedFigures joinName(int year, std::vector<Part>& parts, NameTable Part::*table,
                      const MetName& met, DayJoin& join)
{
    for (const auto& [p, n] : met.at)
        join.add((parts[p].*table).days(n));
    return NamedFigures{QString::fromUtf8(met.name), figuresOf(join.takeDays(year))};
}

void yearFrom(const std::vector<Part>& parts, YearFigures& y)
{
    DayTable all;
    for (const Part& part : parts) {
        part.year.forEachPlayed(
            [&](std::size_t place) { all.at(place).add(part.year.days[place]); });
        y.count.counted += part.count.counted;
        y.count.notNumbers += part.count.notNumbers;
        y.count.badDates += part.count.badDates;
        y.count.otherYears += part.count.otherYears;
    }
    all.forEachPlayed([&](std::size_t place) {
        y.days.append(dayTotal(dateKeyOf(y.year, place), all.days[place]));
    });

    y.total = figuresOf(y.days);
    qsizetype first = 0;
    for (int month = 1; month <= 12; ++month) {
        qsizetype end = first;
        while (end < y.days.size() && int(y.days[end].dateKey / 100 % 100) == month)
            ++end;
        y.months[std::size_t(month - 1)] = figuresOf(
            std::span<const DayTotal>(y.days.constData() + first, std::size_t(end - first)));
        first = end;
    }
    std::array<std::vector<DayTotal>, 7> byWeekday;
    for (const DayTotal& day : std::as_const(y.days))
        byWeekday[std::size_t(DateText::weekday(day.date()) - 1)].push_back(day);
    for (std::size_t w = 0; w < 7; ++w)
        y.weekdays[w] = figuresOf(byWeekday[w]);
}

} // namespace

void inReadingOrder(QList<NamedFigures>& named)
{
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    std::stable_sort(named.begin(), named.end(), [&](const NamedFigures& a, const NamedFigures& b) {
        const int c = collator.compare(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
}

DiaryFigures diaryFigures(const LedgerStore& entries, const FiguresRequest& request)
{
    const std::vector<LedgerSlots::ConstSpan> spans = LedgerStoreInternals::of(entries).readSpans();
    const Counter counter(entries, request);
    const qsizetype n = entries.size();
    const bool parallel = n >= std::max<qsizetype>(request.parallelFrom, 1);
    const auto work = pieces(spans, parallel ? std::max<qsizetype>(request.pieceSize, 1) : n + 1);
    const int cores = request.threads > 0 ? request.threads : Parallel::threads();
    const int threads = parallel ? Parallel::shares(work.size(), cores) : 1;

    std::vector<Part> parts(static_cast<std::size_t>(threads));
    Parallel::forEach(work.size(), threads, [&](std::size_t p, std::size_t t) {
        for (const Segment& seg : work[p])
            counter.count(seg, parts[t]);
    });

    DiaryFigures out;
    out.year.year = request.year;
    yearFrom(parts, out.year);

    // Each name's days are joined from the runs of every thread. Reading what the other
    // threads wrote costs the calling thread a wait on memory for nearly every run: when there
    // are many, the names are shared out among the threads too.
    std::vector<MetName> shops, models;
    if (request.shops)
        shops = metNames(parts, &Part::shops);
    if (request.models)
        models = metNames(parts, &Part::models);
    QList<NamedFigures> shopsOut(qsizetype(shops.size())), modelsOut(qsizetype(models.size()));
    std::size_t runs = 0;
    for (const auto* named : {&shops, &models}) {
        for (const MetName& met : *named)
            runs += met.runs;
    }
    NamedFigures* const shopsAt = shopsOut.data();
    NamedFigures* const modelsAt = modelsOut.data();
    // Each share keeps one DayJoin for its names, made by the thread at it when it comes to
    // its first name: made here, the tables would be cleared and then fetched from this core.
    std::vector<std::unique_ptr<DayJoin>> joins(
        std::size_t(runs >= ParallelSizes::FiguresJoinedApartFrom ? threads : 1));
    Parallel::forEach(
        shops.size() + models.size(), int(joins.size()), [&](std::size_t k, std::size_t t) {
            if (!joins[t])
                joins[t] = std::make_unique<DayJoin>();
            DayJoin& join = *joins[t];
            if (k < shops.size())
                shopsAt[k] = joinName(request.year, parts, &Part::shops, shops[k], join);
            else
                modelsAt[k - shops.size()] =
                    joinName(request.year, parts, &Part::models, models[k - shops.size()], join);
        });
    if (request.shops) {
        inReadingOrder(shopsOut);
        out.shops = std::move(shopsOut);
    }
    if (request.models) {
        inReadingOrder(modelsOut);
        out.models = std::move(modelsOut);
    }
    return out;
}

DiaryFigures diaryFigures(const LedgerStore& entries)
{
    FiguresRequest request;
    request.year = figuresYear(entries);
    request.shops = request.models = true;
    return diaryFigures(entries, request);
}

} // namespace rokutama
