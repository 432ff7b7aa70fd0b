#include "Cp932Table.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace rokutama {

namespace {

Cp932Table::Utf8 utf8Of(char16_t u)
{
    Cp932Table::Utf8 r;
    const QByteArray bytes = QString(QChar(u)).toUtf8();
    r.length = quint8(bytes.size());
    std::copy(bytes.begin(), bytes.end(), r.bytes);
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

} // namespace

const Cp932Table& Cp932Table::instance()
{
    static const Cp932Table table;
    return table;
}

Cp932Table::Cp932Table()
{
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
    for (int b = 0x80; b < 0x100; ++b) {
        if (isLead(uchar(b)))
            continue;
        const char byte = char(b);
        if (const char16_t u = decodeOne(QByteArrayView(&byte, 1))) {
            single[b] = utf8Of(u);
            learn(quint16(b), u);
        }
    }
    std::vector<char16_t> decoded(65536, 0);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLead(uchar(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrail(uchar(trail)))
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            if (const char16_t u = decodeOne(QByteArrayView(bytes, 2))) {
                pairs[pairIndex(uchar(lead), uchar(trail))] = utf8Of(u);
                decoded[(lead << 8) | trail] = u;
                learn(quint16((lead << 8) | trail), u);
            }
        }
    }
    for (int b = 0; b < 0x100; ++b) {
        if (single[b].length != 0)
            decoded[b] = QString::fromUtf8(single[b].bytes, single[b].length)[0].unicode();
    }

    // Where a character has several codes (the NEC and IBM rows), the encoder's choice wins,
    // as long as that code reads back as the same character.
    reverse.fill(NoCode);
    for (int u = 0; u < 0x10000; ++u) {
        if (lowest[u] == NoCode)
            continue;
        reverse[u] = lowest[u];
        QStringEncoder encoder("windows-31j", QStringEncoder::Flag::Stateless);
        const QByteArray enc = encoder.encode(QString(QChar(char16_t(u))));
        const bool bad = encoder.hasError() || !encoder.isValid();
        if (bad || enc.isEmpty() || enc.size() > 2)
            continue;
        const quint16 code = enc.size() == 1 ? quint16(uchar(enc[0]))
                                             : quint16((uchar(enc[0]) << 8) | uchar(enc[1]));
        if (decoded[code] == char16_t(u))
            reverse[u] = code;
    }
}

} // namespace rokutama
