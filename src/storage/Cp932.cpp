#include "Cp932.h"

#include "Cp932Table.h"

namespace rokutama::Cp932 {

namespace {

constexpr char16_t Replacement = 0xFFFD;

void appendUtf8(QByteArray& out, char32_t u)
{
    if (u < 0x80) {
        out.append(char(u));
    } else if (u < 0x800) {
        const char b[2] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
        out.append(b, 2);
    } else {
        const char b[3] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                           char(0x80 | (u & 0x3F))};
        out.append(b, 3);
    }
}

void appendCode(QByteArray& out, quint16 code)
{
    if (code < 0x100) {
        out.append(char(code));
    } else {
        const char b[2] = {char(code >> 8), char(code & 0xFF)};
        out.append(b, 2);
    }
}

// Reads one code point of UTF-8 at `i`, advancing it; U+FFFD for a broken sequence and
// 0x10000 or above for a character outside the Basic Multilingual Plane.
char32_t nextUtf8(const uchar* p, qsizetype size, qsizetype& i)
{
    const uchar b = p[i++];
    int more = 0;
    char32_t u = 0;
    if (b < 0x80) {
        return b;
    } else if (b >= 0xC2 && b < 0xE0) {
        more = 1;
        u = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        more = 2;
        u = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
        more = 3;
        u = b & 0x07;
    } else {
        return Replacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= size || (p[i] & 0xC0) != 0x80)
            return Replacement;
        u = (u << 6) | (p[i++] & 0x3F);
    }
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (u < least || (u >= 0xD800 && u < 0xE000) || u > 0x10FFFF)
        return Replacement;
    return u;
}

} // namespace

bool decodeToUtf8(QByteArrayView bytes, QByteArray& out)
{
    const Cp932Table& t = Cp932Table::instance();
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    bool ok = true;
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII are the same bytes in UTF-8.
        qsizetype run = i;
        while (run < size && p[run] < 0x80)
            ++run;
        if (run > i) {
            out.append(reinterpret_cast<const char*>(p + i), run - i);
            i = run;
            if (i == size)
                break;
        }
        const uchar b = p[i];
        const Cp932Table::Utf8& single = t.single[b];
        if (single.length != 0) {
            out.append(single.bytes, single.length);
            ++i;
            continue;
        }
        if (Cp932Table::isLead(b) && i + 1 < size && Cp932Table::isTrail(p[i + 1])) {
            const Cp932Table::Utf8& pair = t.pair(b, p[i + 1]);
            i += 2;
            if (pair.length != 0) {
                out.append(pair.bytes, pair.length);
                continue;
            }
        } else {
            // A byte that begins no character, or a lead byte without its trail byte: the
            // byte after it starts afresh.
            ++i;
        }
        appendUtf8(out, Replacement);
        ok = false;
    }
    return ok;
}

QString decode(QByteArrayView bytes, bool* ok)
{
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    const bool decoded = decodeToUtf8(bytes, utf8);
    if (ok)
        *ok = decoded;
    return QString::fromUtf8(utf8);
}

bool appendStorable(QStringView text, QByteArray& out)
{
    const Cp932Table& t = Cp932Table::instance();
    for (QChar c : text) {
        const quint16 code = t.reverse[c.unicode()];
        if (code == Cp932Table::NoCode || c.isSurrogate() || c == u'"')
            return false;
        appendCode(out, code);
    }
    return true;
}

bool appendStorableUtf8(QByteArrayView utf8, QByteArray& out)
{
    const Cp932Table& t = Cp932Table::instance();
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype run = i;
        while (run < size && p[run] < 0x80 && p[run] != '"')
            ++run;
        if (run > i) {
            out.append(reinterpret_cast<const char*>(p + i), run - i);
            i = run;
            if (i == size)
                break;
        }
        const char32_t u = nextUtf8(p, size, i);
        // U+FFFD has no code either, so a broken sequence is refused here as well.
        if (u == '"' || u > 0xFFFF || t.reverse[u] == Cp932Table::NoCode)
            return false;
        appendCode(out, t.reverse[u]);
    }
    return true;
}

std::optional<QByteArray> encode(QStringView text)
{
    const Cp932Table& t = Cp932Table::instance();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const quint16 code = t.reverse[c.unicode()];
        if (code == Cp932Table::NoCode || c.isSurrogate())
            return std::nullopt;
        appendCode(out, code);
    }
    return out;
}

qsizetype firstUnstorable(QStringView text)
{
    const Cp932Table& t = Cp932Table::instance();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c.isSurrogate() || t.reverse[c.unicode()] == Cp932Table::NoCode)
            return i;
    }
    return -1;
}

QString withLookalikes(QString text)
{
    static constexpr std::pair<char16_t, char16_t> lookalikes[] = {
        {u'\u301C', u'\uFF5E'}, // 〜 → ～
        {u'\u2212', u'\uFF0D'}, // − → －
        {u'\u2014', u'\u2015'}, // — → ―
        {u'\u2016', u'\u2225'}, // ‖ → ∥
        {u'\u00A2', u'\uFFE0'}, // ¢ → ￠
        {u'\u00A3', u'\uFFE1'}, // £ → ￡
        {u'\u00AC', u'\uFFE2'}, // ¬ → ￢
        {u'\u00A5', u'\uFFE5'}, // ¥ → ￥
        {u'\u203E', u'\uFFE3'}, // ‾ → ￣
    };
    for (QChar& c : text) {
        for (const auto& [from, to] : lookalikes) {
            if (c.unicode() == from) {
                c = QChar(to);
                break;
            }
        }
    }
    return text;
}

} // namespace rokutama::Cp932
