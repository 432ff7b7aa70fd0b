#include "CsvFile.h"

#include "Cp932.h"

#include "ledger/ByteHash.h"
#include "ledger/DateText.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QDate>
#include <QRegularExpression>

#include <QStringDecoder>

#include <map>
#include <string_view>
#include <unordered_map>

#include <cstring>

using namespace Qt::StringLiterals;

namespace rokutama::CsvFile {

QStringList captions()
{
    return {u"年月日"_s,   u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
            u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
            u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,     u"日付(ISO)"_s};
}

namespace {

// An entry as the comparison sees it: its bytes, its date key, and the hash of its thirteen
// fields other than the running total, each taken in its plain form (see alreadyIn).
struct EntryKey {
    QByteArrayView entry;
    quint32 dateKey = DateText::UnreadableKey;
    quint64 hash = 0;
};

// The fields of an entry's bytes (every entry holds all its separators).
std::array<QByteArrayView, FieldCount> fieldsOf(QByteArrayView entry)
{
    std::array<QByteArrayView, FieldCount> fields;
    const char* p = entry.data();
    const char* const end = p + entry.size();
    for (int f = 0; f < FieldCount - 1; ++f) {
        const char* const stop = static_cast<const char*>(
            std::memchr(p, LedgerStoreInternals::FieldSeparator, std::size_t(end - p)));
        fields[std::size_t(f)] = QByteArrayView(p, stop);
        p = stop + 1;
    }
    fields[FieldCount - 1] = QByteArrayView(p, end);
    return fields;
}

bool isAmount(int field)
{
    return field == Toshi || field == Kokan || field == Syusi;
}

// A text with its line ends taken alike: CR LF and a CR alone as LF. Empty when the text holds
// no CR (it is then its own plain form).
QByteArray plainLineEnds(QByteArrayView text)
{
    if (!text.contains('\r'))
        return {};
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.append(text[i]);
        } else {
            out.append('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    return out;
}

// A number as the comparison takes it: the same number however it is written.
std::optional<quint64> numberKey(QByteArrayView text)
{
    const std::optional<double> n = Money::toNumberUtf8(text);
    if (!n)
        return std::nullopt;
    const double v = *n == 0 ? 0.0 : *n;
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

EntryKey keyOf(QByteArrayView entry, quint32 dateKey)
{
    EntryKey key{entry, dateKey, ByteHash::P1};
    const auto fields = fieldsOf(entry);
    quint64& h = key.hash;
    for (int f = 0; f < FieldCount; ++f) {
        const QByteArrayView text = fields[std::size_t(f)];
        if (f == Ruikei)
            continue;
        if (f == Ymd && dateKey != DateText::UnreadableKey) {
            h = ByteHash::append(h, quint64(dateKey));
            continue;
        }
        if (isAmount(f)) {
            if (const auto n = numberKey(text)) {
                h = ByteHash::append(ByteHash::append(h, quint64(f)), *n);
                continue;
            }
        }
        const QByteArray plain = plainLineEnds(text);
        h = ByteHash::append(h, plain.isNull() ? text : QByteArrayView(plain));
    }
    h = ByteHash::finish(h);
    return key;
}

bool sameEntry(const EntryKey& a, const EntryKey& b)
{
    if (a.hash != b.hash)
        return false;
    if (a.entry == b.entry)
        return true;
    if ((a.dateKey == DateText::UnreadableKey) != (b.dateKey == DateText::UnreadableKey) ||
        (a.dateKey != DateText::UnreadableKey && a.dateKey != b.dateKey))
        return false;
    const auto x = fieldsOf(a.entry);
    const auto y = fieldsOf(b.entry);
    for (int f = 0; f < FieldCount; ++f) {
        const QByteArrayView s = x[std::size_t(f)];
        const QByteArrayView t = y[std::size_t(f)];
        if (f == Ruikei || s == t || (f == Ymd && a.dateKey != DateText::UnreadableKey))
            continue;
        if (isAmount(f)) {
            const auto m = numberKey(s);
            const auto n = numberKey(t);
            if (m || n) {
                if (m != n)
                    return false;
                continue;
            }
        }
        const QByteArray ps = plainLineEnds(s);
        const QByteArray pt = plainLineEnds(t);
        if ((ps.isNull() ? s : QByteArrayView(ps)) != (pt.isNull() ? t : QByteArrayView(pt)))
            return false;
    }
    return true;
}

// The keys of every entry, worked out on several threads.
std::vector<EntryKey> keysOf(const LedgerStore& store)
{
    std::vector<EntryKey> keys(std::size_t(store.size()));
    const std::vector<LedgerSlots::ConstSpan> spans = LedgerStoreInternals::of(store).readSpans();
    std::vector<std::size_t> firsts(spans.size());
    std::size_t row = 0;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        firsts[s] = row;
        row += std::size_t(spans[s].size);
    }
    const int threads = store.size() < ParallelSizes::CsvEntriesFrom ? 1 : Parallel::threads();
    Parallel::forEach(spans.size(), threads, [&](std::size_t s) {
        for (qsizetype i = 0; i < spans[s].size; ++i)
            keys[firsts[s] + std::size_t(i)] =
                keyOf(LedgerStoreInternals::of(store).utf8Entry(spans[s].slots[i]),
                      spans[s].slots[i].dateKey);
    });
    return keys;
}

} // namespace

std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary)
{
    std::vector<bool> result(std::size_t(found.size()), false);
    if (found.isEmpty() || diary.isEmpty())
        return result;
    const std::vector<EntryKey> known = keysOf(diary);
    const std::vector<EntryKey> wanted = keysOf(found);
    // The diary's entries in a table of open addressing by their hash; an entry that answered
    // for a found one is marked used and stays in the table, so that the probing goes on past it.
    constexpr qint32 Free = -1;
    constexpr qint32 Used = -2;
    std::size_t capacity = 16;
    while (capacity < 2 * known.size())
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<qint32> table(capacity, Free);
    for (std::size_t row = 0; row < known.size(); ++row) {
        std::size_t at = std::size_t(known[row].hash) & mask;
        while (table[at] != Free)
            at = (at + 1) & mask;
        table[at] = qint32(row);
    }
    for (std::size_t row = 0; row < wanted.size(); ++row) {
        const EntryKey& key = wanted[row];
        for (std::size_t at = std::size_t(key.hash) & mask; table[at] != Free;
             at = (at + 1) & mask) {
            const qint32 other = table[at];
            if (other != Used && sameEntry(known[std::size_t(other)], key)) {
                table[at] = Used; // each diary entry answers for one found entry
                result[row] = true;
                break;
            }
        }
    }
    return result;
}

namespace {

// A date without its year as a spreadsheet writes it in Japanese: 1月1日.
const QRegularExpression MonthDay(u"^\\s*(\\d{1,2})月(\\d{1,2})日\\s*$"_s);
// A date with a four-digit year: 2023-01-01, 2023/1/1, 2023.1.1, 2023年1月1日.
const QRegularExpression YearMonthDay(
    u"^\\s*(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)\\s*$"_s);

// The ISO dates of the rows, looked up in the order of the file.
class IsoDates {
public:
    explicit IsoDates(const std::vector<ReadResult::IsoDate>& dates) : m_dates(dates) {}
    QByteArrayView of(qsizetype entry)
    {
        while (m_at < m_dates.size() && m_dates[m_at].entry < entry)
            ++m_at;
        return m_at < m_dates.size() && m_dates[m_at].entry == entry
                   ? QByteArrayView(m_dates[m_at].iso)
                   : QByteArrayView();
    }

private:
    const std::vector<ReadResult::IsoDate>& m_dates;
    std::size_t m_at = 0;
};

// The day of a date text that is not a date as the diary reads it, with the row's ISO date, else
// in one of the forms a spreadsheet writes.
std::optional<QDate> spreadsheetDate(const QString& text, QByteArrayView iso, int year)
{
    if (!iso.isEmpty()) {
        const QDate d = QDate::fromString(QString::fromLatin1(iso).trimmed(), u"yyyy-MM-dd"_s);
        if (d.isValid())
            return d;
    }
    if (const QRegularExpressionMatch m = YearMonthDay.match(text); m.hasMatch()) {
        const bool kanji = m.capturedLength(2) == 0;
        const QDate d(m.captured(1).toInt(), m.captured(kanji ? 5 : 3).toInt(),
                      m.captured(kanji ? 6 : 4).toInt());
        if (d.isValid())
            return d;
    }
    if (year > 0) {
        if (const QRegularExpressionMatch m = MonthDay.match(text); m.hasMatch()) {
            const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
            if (d.isValid())
                return d;
        }
    }
    return std::nullopt;
}

bool holdsLoneLineEnd(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                return true;
            ++i;
        } else if (text[i] == '\n') {
            return true;
        }
    }
    return false;
}

// A text with every line end as the diary writes it: CR LF.
QByteArray crLfLineEnds(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.append("\r\n");
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

// What stands for a character that the file cannot hold: a full-width double quote for the
// double quote (which the records cannot carry), the geta mark for any other.
QString replacementFor(QStringView character)
{
    static const QString quote = Cp932::encode(u"＂") ? u"＂"_s : u"”"_s;
    return character == u"\"" ? quote : u"〓"_s;
}

// The first items of a row, for the user to find it.
QString firstItems(const std::array<QByteArrayView, FieldCount>& fields)
{
    QStringList items;
    for (int f = 0; f < 4; ++f)
        items << QString::fromUtf8(fields[std::size_t(f)]).left(20);
    return items.join(u',');
}

} // namespace

bool needsYear(const ReadResult& found)
{
    IsoDates isoDates(found.isoDates);
    for (qsizetype row = 0; row < found.entries.size(); ++row) {
        if (found.entries.dateKey(row) != DateText::UnreadableKey || !isoDates.of(row).isEmpty())
            continue;
        if (MonthDay.match(found.entries.field(row, Ymd)).hasMatch())
            return true;
    }
    return false;
}

int diaryYear(const LedgerStore& diary)
{
    std::map<int, qsizetype> years;
    for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(diary).readSpans()) {
        for (qsizetype i = 0; i < span.size; ++i) {
            if (span.slots[i].dateKey != DateText::UnreadableKey)
                ++years[int(span.slots[i].dateKey / 10000)];
        }
    }
    int best = 0;
    qsizetype most = 0;
    for (const auto& [year, count] : years) {
        if (count > most) {
            best = year;
            most = count;
        }
    }
    return best;
}

Import prepareImport(ReadResult&& found, const LedgerStore& diary, const ImportOptions& options)
{
    constexpr qsizetype FixedListed = 10;
    Import result;
    LedgerStore& entries = found.entries;
    result.found = entries.size();
    IsoDates isoDates(found.isoDates);
    const QStringList heads = captions();
    // The entries as the diary is to hold them; made only from the first entry that changes.
    LedgerStore made;
    bool making = false;
    const auto startMaking = [&](qsizetype row) {
        if (making)
            return;
        making = true;
        for (qsizetype r = 0; r < row; ++r)
            made.appendCopy(entries, r);
    };
    // Which entries need a change, found on several threads: most need none.
    enum : quint8 { Undated = 1, LineEnds = 2, Unstorable = 4 };
    std::vector<quint8> needs(std::size_t(entries.size()), 0);
    {
        const std::vector<LedgerSlots::ConstSpan> spans =
            LedgerStoreInternals::of(entries).readSpans();
        std::vector<std::size_t> firsts(spans.size());
        std::size_t first = 0;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            firsts[k] = first;
            first += std::size_t(spans[k].size);
        }
        const int threads =
            entries.size() < ParallelSizes::CsvEntriesFrom ? 1 : Parallel::threads();
        Parallel::forEach(spans.size(), threads, [&](std::size_t k) {
            QByteArray scratch;
            // The names of shops and machines come again and again: each is looked at once.
            std::unordered_map<std::string_view, bool> names;
            const auto storable = [&](QByteArrayView text) {
                scratch.resize(text.size());
                return Cp932::encodeStorableUtf8(text, scratch.data()) != nullptr;
            };
            for (qsizetype i = 0; i < spans[k].size; ++i) {
                const LedgerSlot& slot = spans[k].slots[i];
                const QByteArrayView entry = LedgerStoreInternals::of(entries).utf8Entry(slot);
                quint8 need = slot.dateKey == DateText::UnreadableKey ? Undated : 0;
                // One pass over the entry's bytes, a field at a time: whether it holds a byte
                // that is not ASCII, a double quote, a CR or an LF.
                const char* const end = entry.data() + entry.size();
                const char* from = entry.data();
                int f = 0;
                for (const char* p = from;; ++p) {
                    uchar any = 0;
                    bool marks = false;
                    for (; p < end && *p != LedgerStoreInternals::FieldSeparator; ++p) {
                        any |= uchar(*p);
                        marks |= *p == '"' || *p == '\r' || *p == '\n';
                    }
                    const QByteArrayView text(from, p);
                    if (any >= 0x80) {
                        if (f == Tenmei || f == Kishu) {
                            const auto [at, added] = names.try_emplace(
                                std::string_view(text.data(), std::size_t(text.size())));
                            if (added)
                                at->second = storable(text);
                            if (!at->second)
                                need |= Unstorable;
                        } else if (!storable(text)) {
                            need |= Unstorable;
                        }
                    }
                    if (marks) {
                        // Every ASCII character but the double quote is stored as it is.
                        if (text.contains('"'))
                            need |= Unstorable;
                        if (holdsLoneLineEnd(text))
                            need |= LineEnds;
                    }
                    if (p >= end)
                        break;
                    from = p + 1;
                    ++f;
                }
                needs[firsts[k] + std::size_t(i)] = need;
            }
        });
    }
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const quint8 need = needs[std::size_t(row)];
        if (need == 0) {
            if (making)
                made.appendCopy(entries, row);
            continue;
        }
        const qsizetype line =
            row < qsizetype(found.lines.size()) ? found.lines[std::size_t(row)] : 0;
        const auto fields = fieldsOf(LedgerStoreInternals::of(entries).utf8Entry(row));
        const bool undated = need & Undated;
        const bool storable = !(need & Unstorable);
        std::array<QByteArray, FieldCount> changed;
        if (undated) {
            const QString text = QString::fromUtf8(fields[Ymd]);
            const std::optional<QDate> day = spreadsheetDate(text, isoDates.of(row), options.year);
            const QString written = day ? DateText::format(*day) : QString();
            if (!day || DateText::read(written) != *day) {
                // Still no date: never added, always told.
                startMaking(row);
                result.undated.append({line, firstItems(fields)});
                continue;
            }
            changed[Ymd] = written.toUtf8();
            ++result.datesRead;
        }
        bool fixedHere = false;
        for (int f = 0; f < FieldCount; ++f) {
            QByteArrayView text =
                changed[std::size_t(f)].isNull() ? fields[std::size_t(f)] : changed[std::size_t(f)];
            if (holdsLoneLineEnd(text)) {
                changed[std::size_t(f)] = crLfLineEnds(text);
                text = changed[std::size_t(f)];
            }
            if (storable)
                continue;
            // Every character as it is in the file: QString::fromUtf8 would pass over a byte
            // order mark at the start, which the diary cannot hold either.
            const QString typed = QStringDecoder(QStringDecoder::Utf8,
                                                 QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom)
                                      .decode(text);
            QString t = Cp932::withLookalikes(typed);
            QStringList what;
            for (qsizetype at; (at = Cp932::firstUnwritable(t)) >= 0;) {
                const qsizetype n = t[at].isHighSurrogate() && at + 1 < t.size() ? 2 : 1;
                const QString character = t.mid(at, n);
                const QString replacement = replacementFor(character);
                what << u"「%1」→「%2」"_s.arg(character, replacement);
                t.replace(at, n, replacement);
            }
            if (t == typed)
                continue;
            if (what.isEmpty())
                what << u"似た文字"_s;
            fixedHere = true;
            if (result.fixed.size() < FixedListed) {
                what.removeDuplicates();
                result.fixed.append({line, u"%1：%2"_s.arg(heads[f].trimmed(), what.join(u'、'))});
            }
            changed[std::size_t(f)] = t.toUtf8();
        }
        result.textsFixed += fixedHere;
        startMaking(row);
        std::array<QByteArrayView, FieldCount> views;
        for (int f = 0; f < FieldCount; ++f)
            views[std::size_t(f)] =
                changed[std::size_t(f)].isNull() ? fields[std::size_t(f)] : changed[std::size_t(f)];
        made.appendUtf8(views);
    }
    LedgerStore candidates = making ? std::move(made) : std::move(entries);
    found = ReadResult();
    const std::vector<bool> already = alreadyIn(candidates, diary);
    result.known = std::count(already.begin(), already.end(), true);
    if (result.known == 0) {
        result.added = std::move(candidates);
        return result;
    }
    for (qsizetype row = 0; row < candidates.size(); ++row) {
        if (!already[std::size_t(row)])
            result.added.appendCopy(candidates, row);
    }
    return result;
}

Merged mergeByDate(const LedgerStore& diary, LedgerStore&& added)
{
    // Mostly the added entries are in date order and come after the diary's: they are then
    // taken as they are.
    const quint32 last = diary.isEmpty() ? 0 : diary.dateKey(diary.size() - 1);
    if (added.isSortedByDate() && (added.isEmpty() || added.dateKey(0) >= last) &&
        (diary.isEmpty() || last != DateText::UnreadableKey)) {
        Merged merged;
        merged.entries.reserve(diary.size() + added.size());
        for (qsizetype row = 0; row < diary.size(); ++row)
            merged.entries.appendCopy(diary, row);
        merged.rows.resize(std::size_t(added.size()));
        for (std::size_t i = 0; i < merged.rows.size(); ++i)
            merged.rows[i] = diary.size() + qsizetype(i);
        LedgerStoreInternals::of(merged.entries).appendStore(std::move(added));
        return merged;
    }
    // The added entries in date order, those of one day in the order of the file.
    std::vector<std::pair<quint32, qsizetype>> order;
    order.reserve(std::size_t(added.size()));
    qsizetype row = 0;
    for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(added).readSpans()) {
        for (qsizetype i = 0; i < span.size; ++i)
            order.emplace_back(span.slots[i].dateKey, row++);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Merged merged;
    merged.entries.reserve(diary.size() + added.size());
    merged.rows.reserve(order.size());
    std::size_t next = 0;
    qsizetype at = 0;
    const auto addUpTo = [&](quint32 key, bool all) {
        for (; next < order.size() && (all || order[next].first < key); ++next) {
            merged.rows.push_back(at++);
            merged.entries.appendCopy(added, order[next].second);
        }
    };
    row = 0;
    for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(diary).readSpans()) {
        for (qsizetype i = 0; i < span.size; ++i, ++row) {
            // An entry of the diary goes before the added ones of its own day.
            addUpTo(span.slots[i].dateKey, false);
            merged.entries.appendCopy(diary, row);
            ++at;
        }
    }
    addUpTo(0, true);
    return merged;
}

} // namespace rokutama::CsvFile
