/*
 * Looks up a weekday's character by position and its colour by comparison; a number outside 1 to 7
 * gives an empty string, but black.
 */
#include "WeekdayTable.h"

namespace rokutama::WeekdayTable {

QString kanji(int weekday)
{
    static const QString days = QStringLiteral("日月火水木金土");
    if (weekday < 1 || weekday > 7)
        return {};
    return days.mid(weekday - 1, 1);
}

QColor colour(int weekday)
{
    if (weekday == 1)
        return QColor(255, 0, 0);
    if (weekday == 7)
        return QColor(0, 0, 255);
    return QColor(0, 0, 0);
}

} // namespace rokutama::WeekdayTable
