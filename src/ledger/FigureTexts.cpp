/*
 * Turns computed figures into the Japanese texts shown to the user. The small formatters for
 * amounts, shares and dates also build the longer lines, so a value reads the same in both.
 */
#include "FigureTexts.h"

#include "Money.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace rokutama::FigureTexts {

QString money(qint64 yen)
{
    return yen == 0 ? u"0"_s : Money::grouped(yen);
}

QString percent(std::optional<double> value)
{
    if (!value)
        return u"－"_s;
    return QString::number(*value, 'f', 1) + u'%';
}

QString average(std::optional<double> yen)
{
    if (!yen)
        return u"－"_s;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return money(static_cast<qint64>(std::llround(*yen)));
}

QString date(quint32 dateKey)
{
    // The key's decimal digits are split: 20000106 gives 2000, 1 and 6, padded with zeros to
    // 2000/01/06.
    return u"%1/%2/%3"_s.arg(dateKey / 10000, 4, 10, QChar(u'0'))
        .arg(dateKey / 100 % 100, 2, 10, QChar(u'0'))
        .arg(dateKey % 100, 2, 10, QChar(u'0'));
}

QString day(const std::optional<DayTotal>& d)
{
    if (!d)
        return u"－"_s;
    return money(d->balance) + u" ("_s + date(d->dateKey) + u')';
}

QString summary(const Figures& f)
{
    // Each single arg fills the lowest marker left, so the order of the calls matters; the last
    // call fills %6 to %10 together.
    return u"日数 %1日（%2件）　%3勝%4敗%5分　勝率 %6　投資 %7円　回収 %8円　収支 %9円　回収率 %10"_s
        .arg(f.days)
        .arg(f.entries)
        .arg(f.wins)
        .arg(f.losses)
        .arg(f.draws)
        .arg(percent(f.winRate()), money(f.invested), money(f.exchanged), money(f.balance),
             percent(f.recoveryRate()));
}

QString leftOut(const EntryCount& count)
{
    QStringList parts;
    if (count.notNumbers)
        parts << u"投資・交換が数字でない %1 件"_s.arg(count.notNumbers);
    if (count.badDates)
        parts << u"日付が読めない %1 件"_s.arg(count.badDates);
    if (count.otherYears)
        parts << u"ほかの年の %1 件"_s.arg(count.otherYears);
    // Checked before joining, or the closing words would stand alone.
    if (parts.isEmpty())
        return {};
    return parts.join(u"と"_s) + u"は数えていません。"_s;
}

} // namespace rokutama::FigureTexts
