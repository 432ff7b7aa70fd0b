#pragma once

#include "Figures.h"

#include <QString>

#include <optional>

namespace rokutama::FigureTexts {

// An amount in the form "#,#", with "0" for nothing (a table cell is never left empty).
QString money(qint64 yen);
// A share with one decimal and "%", e.g. "112.5%"; "－" when there is none.
QString percent(std::optional<double> value);
// An average amount rounded to whole yen, "#,#"; "－" when there is none.
QString average(std::optional<double> yen);
// A day as yyyy/mm/dd.
QString date(quint32 dateKey);
// The biggest win or loss with its day, e.g. "6,000 (2000/01/06)"; "－" when there is none.
QString day(const std::optional<DayTotal>& day);
// The year's figures in one line, for the top of a window.
QString summary(const Figures& f);
// What was left out, e.g. "数字でない 1 件と日付でない 1 件は数えていません。"; empty when nothing.
QString leftOut(const EntryCount& count);

} // namespace rokutama::FigureTexts
