// The date reader on arbitrary text. What it accepts is a real day; the weekday, the program's
// own form and the sort key agree with it.

#include "FuzzSupport.h"
#include "ledger/DateText.h"

#include <QString>

using namespace rokutama;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const std::optional<QDate> date = DateText::read(text);
    const quint32 key = DateText::sortKey(text);
    if (!date) {
        FUZZ_CHECK(key == DateText::UnreadableKey);
        return 0;
    }
    FUZZ_CHECK(date->isValid());
    FUZZ_CHECK(date->year() >= 0 && date->year() <= 9999);
    FUZZ_CHECK(key == quint32(date->year() * 10000 + date->month() * 100 + date->day()));

    const int weekday = DateText::weekday(*date);
    FUZZ_CHECK(weekday == date->dayOfWeek() % 7 + 1);

    const QString own = DateText::format(*date);
    FUZZ_CHECK(own.size() == 8 && own[2] == u'/' && own[5] == u'/');
    // Two-digit years stand for 1930-2029, so only those days survive the program's own form.
    if (date->year() >= 1930 && date->year() <= 2029)
        FUZZ_CHECK(DateText::read(own) == date);
    return 0;
}
