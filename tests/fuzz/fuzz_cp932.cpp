// Code page 932 on arbitrary bytes: the data-file reader's fast path says the same as the
// plain decoder, and what decodes without error encodes to bytes that decode to the same text.

#include "FuzzSupport.h"
#include "storage/Cp932.h"

#include <QString>

using namespace rokutama;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    bool ok = false;
    const QString text = Cp932::decode(bytes, &ok);
    QByteArray utf8 = "kept";
    const bool fastOk = Cp932::decodeToUtf8(bytes, utf8);
    FUZZ_CHECK(fastOk == ok);
    FUZZ_CHECK(utf8.startsWith("kept"));
    FUZZ_CHECK(QString::fromUtf8(utf8.mid(4)) == text);
    if (!ok) {
        FUZZ_CHECK(text.contains(QChar(0xFFFD)));
        return 0;
    }
    const std::optional<QByteArray> encoded = Cp932::encode(text);
    FUZZ_CHECK(encoded.has_value());
    FUZZ_CHECK(Cp932::decode(*encoded, &ok) == text && ok);
    // A decoded text is storable unless it holds a quote.
    FUZZ_CHECK((Cp932::firstUnstorable(text) < 0) == !text.contains(u'"'));
    return 0;
}
