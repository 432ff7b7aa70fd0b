#pragma once

#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QSize>
#include <QString>
#include <QTableView>

namespace rokutama {

// A table's header that measures each caption once: the header measures all its captions for
// its height whenever it is laid out anew, and fitting the columns asks for each caption's
// width again. A caption is measured anew when its text, the header's font or whether it shows
// a sort indicator changes, or the style changes.
class CaptionHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CaptionHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        QString text;
        QFont font;
        bool sortIndicator = false;
        QSize size;
    };
    mutable QList<Measured> m_measured;
};

// A table of figures whose grid is filled as lines of single pixels in one pass, instead of
// being stroked with a pen line by line: the same pixels where the table's own grid would be.
class FigureTable : public QTableView {
    Q_OBJECT
public:
    explicit FigureTable(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Sets every column of a table to the width QTableView::resizeColumnsToContents() gives it
// (the widest of its header and of its texts, with the item's margins and the grid line), but
// measured from the font's advances, each different text once, instead of laying out every
// cell as an item of the view: the tables of the figures are single-line texts without icons.
void fitColumnsToTexts(QTableView* view);

} // namespace rokutama
