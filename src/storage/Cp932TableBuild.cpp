// The code page 932 tables worked out from Qt's "windows-31j" codec. The program does not
// run this: the build runs it (Cp932TableGenerate) and compiles the tables it prints.

#include "Cp932Table.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace rokutama {

namespace {

// The UTF-8 form of a character of the Basic Multilingual Plane (never a surrogate here).
Cp932Table::Utf8 utf8Of(char16_t u)
{
    Cp932Table::Utf8 r;
    if (u < 0x80) {
        r.bytes[0] = char(u);
        r.length = 1;
    } else if (u < 0x800) {
        r.bytes[0] = char(0xC0 | (u >> 6));
        r.bytes[1] = char(0x80 | (u & 0x3F));
        r.length = 2;
    } else {
        r.bytes[0] = char(0xE0 | (u >> 12));
        r.bytes[1] = char(0x80 | ((u >> 6) & 0x3F));
        r.bytes[2] = char(0x80 | (u & 0x3F));
        r.length = 3;
    }
    return r;
}

// The one character that `bytes` decode to, or 0 when they decode to anything else. Each
// code gets a decoder of its own: in Qt 6.4 resetState() does not clear hasError() of the
// ICU converter.
char16_t decodeOne(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(bytes);
    const bool bad = decoder.hasError() || !decoder.isValid();
    if (bad || s.size() != 1 || s[0].isSurrogate() || s[0] == QChar::ReplacementCharacter)
        return 0;
    return s[0].unicode();
}

// Decodes many codes with one decoder: each code is followed by a line feed, which is never a
// trail byte and which the decoder does not swallow after a bad lead byte, so every code
// decodes on its own. A code gets its character when its piece is that one character.
// Empty when the pieces cannot be told apart; the caller then decodes code by code.
std::vector<char16_t> decodeEach(const std::vector<quint16>& codes)
{
    QByteArray bytes(qsizetype(codes.size()) * 3, Qt::Uninitialized);
    char* to = bytes.data();
    for (const quint16 code : codes) {
        if (code > 0xFF)
            *to++ = char(code >> 8);
        *to++ = char(code & 0xFF);
        *to++ = '\n';
    }
    bytes.truncate(to - bytes.constData());
    QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.isValid())
        return {};
    std::vector<char16_t> out;
    out.reserve(codes.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n')
            continue;
        const QChar c = text[from];
        // The decoder marks a bad code with U+FFFD, or with U+001A where ICU's substitute byte
        // applies; no code above 0x7F stands for an ASCII character.
        const bool one = i - from == 1 && c.unicode() >= 0x80 && !c.isSurrogate() &&
                         c != QChar::ReplacementCharacter;
        out.push_back(one ? c.unicode() : 0);
        from = i + 1;
    }
    if (out.size() != codes.size() || from != text.size())
        return {};
    return out;
}

// The codes that the encoder gives the characters, each 0xFFFF when it gives none or more than
// two bytes; empty when the pieces cannot be told apart.
std::vector<quint16> encodeEach(const std::vector<char16_t>& chars)
{
    QString text(qsizetype(chars.size()) * 2, Qt::Uninitialized);
    QChar* to = text.data();
    for (const char16_t u : chars) {
        *to++ = QChar(u);
        *to++ = u'\n';
    }
    QStringEncoder encoder("windows-31j", QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid())
        return {};
    std::vector<quint16> out;
    out.reserve(chars.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const qsizetype n = i - from;
        quint16 code = 0xFFFF;
        if (n == 1)
            code = uchar(bytes[from]);
        else if (n == 2)
            code = quint16((uchar(bytes[from]) << 8) | uchar(bytes[from + 1]));
        out.push_back(code);
        from = i + 1;
    }
    if (out.size() != chars.size() || from != bytes.size())
        return {};
    return out;
}

} // namespace

std::unique_ptr<Cp932Table> Cp932Table::fromCodec()
{
    auto made = std::make_unique<Cp932Table>();
    auto& single = made->single;
    auto& pairs = made->pairs;
    auto& reverse = made->reverse;
    // Every code that decodes, with the character it stands for; codes in ascending order.
    std::vector<quint16> lowest(65536, NoCode);
    auto learn = [&](quint16 code, char16_t u) {
        if (lowest[u] == NoCode)
            lowest[u] = code;
    };

    for (int b = 0; b < 0x80; ++b) {
        single[b] = utf8Of(char16_t(b));
        learn(quint16(b), char16_t(b));
    }
    std::vector<quint16> codes;
    for (int b = 0x80; b < 0x100; ++b) {
        if (!isLead(uchar(b)))
            codes.push_back(quint16(b));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLead(uchar(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (isTrail(uchar(trail)))
                codes.push_back(quint16((lead << 8) | trail));
        }
    }
    std::vector<char16_t> chars = decodeEach(codes);
    if (chars.empty()) {
        for (const quint16 code : codes) {
            const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
            chars.push_back(code > 0xFF ? decodeOne(QByteArrayView(bytes, 2))
                                        : decodeOne(QByteArrayView(bytes + 1, 1)));
        }
    }
    std::vector<char16_t> decoded(65536, 0);
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const quint16 code = codes[k];
        const char16_t u = chars[k];
        if (!u)
            continue;
        if (code > 0xFF) {
            pairs[pairIndex(uchar(code >> 8), uchar(code & 0xFF))] = utf8Of(u);
            decoded[code] = u;
        } else {
            single[code] = utf8Of(u);
        }
        learn(code, u);
    }
    for (int b = 0; b < 0x100; ++b) {
        if (single[b].length != 0)
            decoded[b] = QString::fromUtf8(single[b].bytes, single[b].length)[0].unicode();
    }

    // Where a character has several codes (the NEC and IBM rows), the encoder's choice wins,
    // as long as that code reads back as the same character.
    reverse.fill(NoCode);
    std::vector<char16_t> known;
    for (int u = 0; u < 0x10000; ++u) {
        if (lowest[u] == NoCode)
            continue;
        reverse[u] = lowest[u];
        // ASCII has its own code and no other (no pair decodes to it); a line feed among the
        // characters would also split them wrongly.
        if (u >= 0x80)
            known.push_back(char16_t(u));
    }
    std::vector<quint16> chosen = encodeEach(known);
    if (chosen.empty()) {
        for (const char16_t u : known) {
            QStringEncoder encoder("windows-31j", QStringEncoder::Flag::Stateless);
            const QByteArray enc = encoder.encode(QString(QChar(u)));
            const bool bad = encoder.hasError() || !encoder.isValid();
            chosen.push_back(bad || enc.isEmpty() || enc.size() > 2 ? quint16(0xFFFF)
                             : enc.size() == 1                      ? quint16(uchar(enc[0]))
                                               : quint16((uchar(enc[0]) << 8) | uchar(enc[1])));
        }
    }
    for (std::size_t k = 0; k < known.size(); ++k) {
        const quint16 code = chosen[k];
        if (code != 0xFFFF && decoded[code] == known[k])
            reverse[known[k]] = code;
    }
    return made;
}

} // namespace rokutama
