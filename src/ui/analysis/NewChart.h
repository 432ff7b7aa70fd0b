#pragma once

class QChart;
class QFont;

namespace rokutama {

// A chart of the windows: in `font`, with its legend underneath, looking as its theme has it.
QChart* newChart(const QFont& font);

} // namespace rokutama
