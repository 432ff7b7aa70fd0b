// Code page 932 on arbitrary bytes: the data-file reader's fast path says the same as the
// plain decoder, and decoding then encoding gives the same bytes back (bytes that do not decode
// are kept), except where a character has several codes and the one that Windows writes
// replaces another; the second round gives exactly the first.

#include "FuzzSupport.h"
#include "storage/Cp932.h"
#include "storage/Cp932Table.h"

#include <QString>

using namespace rokutama;

namespace {

// Whether `text` holds a character that more than one code stands for.
bool hasSharedCharacter(const QString& text)
{
    static const std::vector<bool> shared = [] {
        const Cp932Table& t = Cp932Table::instance();
        std::vector<int> codes(0x10000, 0);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!Cp932Table::isLead(uchar(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!Cp932Table::isTrail(uchar(trail)))
                    continue;
                const Cp932Table::Utf8& u = t.pair(uchar(lead), uchar(trail));
                if (u.length != 0)
                    ++codes[QString::fromUtf8(u.bytes, u.length)[0].unicode()];
            }
        }
        std::vector<bool> out(0x10000, false);
        for (int u = 0; u < 0x10000; ++u)
            out[std::size_t(u)] = codes[std::size_t(u)] > 1;
        return out;
    }();
    for (const QChar c : text) {
        if (shared[c.unicode()])
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    qsizetype places = 0;
    const QString text = Cp932::decode(bytes, &places);
    QByteArray utf8 = "kept";
    FUZZ_CHECK(Cp932::appendUtf8(bytes, utf8) == places);
    FUZZ_CHECK(utf8.startsWith("kept"));
    FUZZ_CHECK(QString::fromUtf8(utf8.mid(4)) == text);
    qsizetype keptBytes = 0;
    for (const QChar c : text)
        keptBytes += Cp932::isKeptByte(c) ? 1 : 0;
    FUZZ_CHECK((places == 0) == (keptBytes == 0));
    FUZZ_CHECK(places <= keptBytes);

    const std::optional<QByteArray> encoded = Cp932::encode(text);
    FUZZ_CHECK(encoded.has_value());
    FUZZ_CHECK(encoded->size() == bytes.size());
    if (!hasSharedCharacter(text))
        FUZZ_CHECK(*encoded == bytes);
    qsizetype again = 0;
    FUZZ_CHECK(Cp932::decode(*encoded, &again) == text && again == places);
    FUZZ_CHECK(Cp932::encode(Cp932::decode(*encoded)) == encoded);
    // The writers' paths agree.
    if (!text.contains(u'"')) {
        QByteArray out;
        FUZZ_CHECK(Cp932::appendStorableUtf8(text.toUtf8(), out) && out == *encoded);
        out.clear();
        FUZZ_CHECK(Cp932::appendStorable(text, out) && out == *encoded);
    }
    // A decoded text is writable unless it holds a quote, and may be typed only when nothing
    // in it was kept as bytes.
    FUZZ_CHECK((Cp932::firstUnwritable(text) < 0) == !text.contains(u'"'));
    FUZZ_CHECK((Cp932::firstUnstorable(text) < 0) == (!text.contains(u'"') && keptBytes == 0));
    return 0;
}
