#pragma once

class QTableView;

namespace rokutama {

// Sets every column of a table to the width QTableView::resizeColumnsToContents() gives it
// (the widest of its header and of its texts, with the item's margins and the grid line), but
// measured from the font's advances, each different text once, instead of laying out every
// cell as an item of the view: the tables of the figures are single-line texts without icons.
void fitColumnsToTexts(QTableView* view);

} // namespace rokutama
