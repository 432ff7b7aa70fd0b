#pragma once

#include "EntryColumnFit.h"
#include "ledger/EntryTableModel.h"

#include <QTableView>

#include <array>
#include <memory>

namespace rokutama {

// A report-style list of entries (LvData, LvData2): a header row, the fourteen columns at
// their widths, whole rows selected with the usual Ctrl and Shift clicks, nothing edited.
// A column is as wide as its width in twips, or wider where the font the list was given
// needs more for its header or for the widest value it usually shows (a date, an amount of
// five digits with its comma, a machine number of four digits). The columns of the date and
// the amounts are also at least as wide as the widest text of the entries shown, with a small
// gap, whenever entries come or change; the width a larger list gains goes to the names and
// the memo, as far as their texts are cut, instead of staying empty on the right.
class EntryListView : public QTableView {
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    // Shows the entries of `model` (the diary or the month list) as the lists show them (see
    // EntryListModel: the view's own model() is that, row for row), then sets the column widths.
    void setModel(QAbstractItemModel* model) override;

    // Column widths in twips, as wide as a column is where its texts fit.
    static int columnTwips(int column);

    // The part of a cell's text that is laid out: the first LongText characters, so that a
    // text of millions of characters costs no more to draw than one a cell can show.
    static constexpr qsizetype LongText = EntryTableModel::ShownLength;
    static QString shownPart(const QString& text);

    // The pixels of margin a cell keeps on either side of its text.
    static constexpr int CellMargin = 1;
    // The pixels left between a column's widest text and the next column's.
    static constexpr int TextGap = 4;

    // The widths the user set by dragging a column's edge, in pixels, 0 for a column left as
    // the list sets it. A width set stays as it is whatever the list's size; only the date and
    // the amounts grow beyond it where their texts would be cut.
    QList<int> chosenWidths() const;
    void setChosenWidths(const QList<int>& widths);

Q_SIGNALS:
    // The user set a column's width (the width it now has).
    void columnChosen(int column, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The width a column needs for its header and its widest usual value, in pixels.
    int neededWidth(int column) const;
    // Measures the entries of rows first..last of the list's entries (all: -1, -1) for one
    // column or all, then sets the column widths.
    void fitEntries(qsizetype first = -1, qsizetype last = -1, int column = -1);
    void setColumnWidths();
    void sectionDragged(int column, int width);
    // The width that shows the widest text of a column of dates or amounts whole; 0 for others.
    int textWidth(int column) const;

    QAbstractItemModel* m_entries = nullptr; // the entries behind the model given to setModel
    std::unique_ptr<EntryColumnFit> m_fit;
    bool m_namesMeasured = false; // the names and memos are measured only once there is room
    std::array<int, FieldCount> m_chosen{}; // the widths the user set, 0 where none
    bool m_settingWidths = false;           // the list itself is setting the widths
    bool m_headerPressed = false;           // a mouse button is down on the header
};

} // namespace rokutama
