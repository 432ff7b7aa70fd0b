#include "CsvFile.h"

#include "Cp932.h"
#include "DataFile.h"
#include "ledger/DateText.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace rokutama::CsvFile {

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";

void appendQuoted(QByteArray& out, QByteArrayView field)
{
    out.append('"');
    const char* p = field.data();
    const char* end = p + field.size();
    while (p < end) {
        const char* q = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!q) {
            out.append(p, end - p);
            break;
        }
        out.append(p, q - p + 1);
        out.append('"');
        p = q + 1;
    }
    out.append('"');
}

// A plain whole number that fits in 32 bits: an optional "-" and digits, nothing else.
std::optional<qint32> plainNumber(QByteArrayView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size() || text.size() - i > 10)
        return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

// The running total as the export writes it.
QByteArray plainRuikei(const LedgerStore& entries, qsizetype row)
{
    if (entries.isRuikeiRewritten(row))
        return QByteArray::number(entries.ruikeiValue(row));
    const QByteArrayView text = entries.utf8Field(row, Ruikei);
    if (const auto n = Money::toNumberUtf8(text)) {
        if (const auto whole = Money::roundToInt32(*n);
            whole && double(*whole) == *n && Money::grouped(*whole).toUtf8() == text)
            return QByteArray::number(*whole);
    }
    return text.toByteArray();
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        quint32 cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[k] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

bool hasHighByte(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return true;
    return false;
}

// One row's items as their raw bytes (still in the file's encoding), quotes undone.
struct RowSplitter {
    explicit RowSplitter(QByteArrayView b) : bytes(b) {}
    QByteArrayView bytes;
    qsizetype pos = 0;
    qsizetype line = 1;
    std::vector<QByteArrayView> items;
    std::vector<QByteArray> unquoted; // items whose doubled quotes were undone
    bool unterminated = false;

    bool atEnd() const { return pos >= bytes.size(); }

    void endOfLine(qsizetype& p)
    {
        if (bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n')
            ++p;
        ++p;
        ++line;
    }

    // Splits the next row; returns its first line.
    qsizetype next()
    {
        items.clear();
        unquoted.clear();
        unterminated = false;
        const qsizetype first = line;
        const char* data = bytes.data();
        const qsizetype size = bytes.size();
        qsizetype p = pos;
        for (;;) {
            // One item.
            if (p < size && data[p] == '"') {
                ++p;
                const qsizetype start = p;
                QByteArray built;
                bool doubled = false;
                qsizetype end = -1;
                while (p < size) {
                    const char* q =
                        static_cast<const char*>(std::memchr(data + p, '"', size_t(size - p)));
                    const qsizetype at = q ? q - data : size;
                    for (qsizetype k = p; k < at; ++k) // physical lines inside quotes
                        if (data[k] == '\n' ||
                            (data[k] == '\r' && (k + 1 >= size || data[k + 1] != '\n')))
                            ++line;
                    if (!q) {
                        p = size;
                        break;
                    }
                    if (at + 1 < size && data[at + 1] == '"') {
                        if (!doubled) {
                            built = QByteArray(data + start, at - start + 1);
                            doubled = true;
                        } else {
                            built.append(data + p, at - p + 1);
                        }
                        p = at + 2;
                        continue;
                    }
                    if (doubled)
                        built.append(data + p, at - p);
                    end = at;
                    p = at + 1;
                    break;
                }
                if (end < 0) {
                    unterminated = true;
                    items.emplace_back(data + start, size - start);
                    pos = size;
                    return first;
                }
                // Bytes after the closing quote, up to the separator, belong to the item.
                qsizetype tail = p;
                while (tail < size && data[tail] != ',' && data[tail] != '\r' && data[tail] != '\n')
                    ++tail;
                if (tail > p) {
                    if (!doubled)
                        built = QByteArray(data + start, end - start);
                    built.append(data + p, tail - p);
                    doubled = true;
                    p = tail;
                }
                if (doubled) {
                    unquoted.push_back(std::move(built));
                    // A moved QByteArray keeps its bytes where they were, so the view stays valid.
                    items.emplace_back(unquoted.back());
                } else {
                    items.emplace_back(data + start, end - start);
                }
            } else {
                const qsizetype start = p;
                while (p < size && data[p] != ',' && data[p] != '\r' && data[p] != '\n')
                    ++p;
                items.emplace_back(data + start, p - start);
            }
            if (p >= size) {
                pos = size;
                return first;
            }
            if (data[p] == ',') {
                ++p;
                continue;
            }
            endOfLine(p);
            pos = p;
            return first;
        }
    }
};

const QByteArray HeaderUtf8 = DataFile::headerText().toUtf8();

// The data file's header item, alone or followed by empty items (in either encoding).
bool isHeaderRow(const std::vector<QByteArrayView>& items)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        if (!items[i].isEmpty())
            return false;
    return items[0] == HeaderUtf8 || Cp932::decode(items[0]) == DataFile::headerText();
}

bool isCaptionRow(const std::vector<QByteArrayView>& items, bool utf8)
{
    if (items.size() < 2)
        return false;
    if (utf8)
        return (items[0] == "年月日" || items[0] == "年月日 ") && items[1] == "店名";
    return Cp932::decode(items[0]).trimmed() == u"年月日"_s && Cp932::decode(items[1]) == u"店名"_s;
}

} // namespace

QStringList captions()
{
    return {u"年月日"_s,   u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
            u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
            u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,     u"日付(ISO)"_s};
}

QByteArray encode(const LedgerStore& entries)
{
    QByteArray out;
    out.reserve(entries.size() * 160 + 256);
    out.append(Bom);
    const QStringList heads = captions();
    for (qsizetype i = 0; i < heads.size(); ++i) {
        if (i)
            out.append(',');
        appendQuoted(out, heads[i].toUtf8());
    }
    out.append("\r\n");
    char iso[16];
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const auto fields = entries.utf8Fields(row);
        for (int f = 0; f < FieldCount; ++f) {
            if (f == Ruikei)
                appendQuoted(out, plainRuikei(entries, row));
            else
                appendQuoted(out, fields[size_t(f)]);
            out.append(',');
        }
        const quint32 key = entries.dateKey(row);
        if (key == DateText::UnreadableKey) {
            out.append("\"\"");
        } else {
            const int n = std::snprintf(iso, sizeof iso, "\"%04u-%02u-%02u\"", key / 10000,
                                        key / 100 % 100, key % 100);
            out.append(iso, n);
        }
        out.append("\r\n");
    }
    return out;
}

WriteResult write(const QString& path, const LedgerStore& entries, FileOps* ops)
{
    return writeFileAtomically(path, encode(entries), ops);
}

ReadResult parse(QByteArrayView bytes)
{
    ReadResult r;
    r.status = ReadResult::Status::Read;
    if (bytes.startsWith(QByteArrayView(Bom, 3))) {
        bytes = bytes.sliced(3);
        r.encoding = ReadResult::Encoding::Utf8;
    } else {
        r.encoding = !hasHighByte(bytes) || isValidUtf8(bytes) ? ReadResult::Encoding::Utf8
                                                               : ReadResult::Encoding::Cp932;
    }
    const bool utf8 = r.encoding == ReadResult::Encoding::Utf8;

    RowSplitter rows(bytes);
    std::vector<QByteArray> decoded(FieldCount);
    std::array<QByteArrayView, FieldCount> views;
    char grouped[Money::GroupedRoom];
    bool first = true;
    while (!rows.atEnd()) {
        const qsizetype line = rows.next();
        auto& items = rows.items;
        if (rows.unterminated) {
            r.badLines.append(
                {line, u"引用符（\"）が閉じられないまま、ファイルが終わっています。"_s});
            break;
        }
        while (items.size() > FieldCount && items.back().isEmpty())
            items.pop_back();
        if (items.size() == FieldCount + 1)
            items.pop_back(); // the ISO date
        if (items.size() == 1 && items[0].isEmpty())
            continue; // an empty line
        // The first row may be the data file's header or the captions.
        const bool wasFirst = first;
        first = false;
        if (wasFirst && (isHeaderRow(items) || isCaptionRow(items, utf8)))
            continue;
        if (items.size() != size_t(FieldCount)) {
            r.badLines.append({line, u"項目の数が%1で、14ではありません。"_s.arg(items.size())});
            continue;
        }
        for (int f = 0; f < FieldCount; ++f) {
            QByteArrayView item = items[size_t(f)];
            if (!utf8) {
                QByteArray& out = decoded[size_t(f)];
                out.clear();
                Cp932::appendUtf8(item, out);
                item = out;
            } else if (hasHighByte(item) && !isValidUtf8(item)) {
                // Broken sequences become U+FFFD here, before the item is looked at.
                decoded[size_t(f)] = QString::fromUtf8(item).toUtf8();
                item = decoded[size_t(f)];
            }
            if (f == Ruikei) {
                if (const auto n = plainNumber(item)) {
                    char* end = Money::grouped(*n, grouped);
                    item = QByteArrayView(grouped, end - grouped);
                }
            }
            views[size_t(f)] = item;
        }
        r.entries.appendUtf8(views);
    }
    return r;
}

ReadResult read(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ReadResult r;
        r.error = u"ファイルを開けませんでした（%1）。"_s.arg(path);
        return r;
    }
    return parse(file.readAll());
}

std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary)
{
    auto keyOf = [](const LedgerStore& s, qsizetype row) {
        quint64 h = 1469598103934665603ull;
        const auto fields = s.utf8Fields(row);
        for (int f = 0; f < FieldCount; ++f) {
            if (f == Ruikei)
                continue;
            for (const char c : fields[size_t(f)])
                h = (h ^ uchar(c)) * 1099511628211ull;
            h = (h ^ 0xFFu) * 1099511628211ull;
        }
        return h;
    };
    auto same = [](const LedgerStore& a, qsizetype ra, const LedgerStore& b, qsizetype rb) {
        const auto fa = a.utf8Fields(ra);
        const auto fb = b.utf8Fields(rb);
        for (int f = 0; f < FieldCount; ++f)
            if (f != Ruikei && fa[size_t(f)] != fb[size_t(f)])
                return false;
        return true;
    };
    std::unordered_multimap<quint64, qsizetype> rows;
    rows.reserve(size_t(diary.size()));
    for (qsizetype row = 0; row < diary.size(); ++row)
        rows.emplace(keyOf(diary, row), row);
    std::vector<bool> result(size_t(found.size()), false);
    for (qsizetype row = 0; row < found.size(); ++row) {
        auto [it, end] = rows.equal_range(keyOf(found, row));
        for (; it != end; ++it) {
            if (same(found, row, diary, it->second)) {
                result[size_t(row)] = true;
                rows.erase(it); // each diary entry answers for one found entry
                break;
            }
        }
    }
    return result;
}

} // namespace rokutama::CsvFile
