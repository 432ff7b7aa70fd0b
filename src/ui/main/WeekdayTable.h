#pragma once

#include <QColor>
#include <QString>

namespace rokutama::WeekdayTable {

// The weekday of a date, Sunday = 1 ... Saturday = 7, as one kanji: 日 月 火 水 木 金 土.
QString kanji(int weekday);

// Sunday red, Saturday blue, every other day black.
QColor colour(int weekday);

} // namespace rokutama::WeekdayTable
