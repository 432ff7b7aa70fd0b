// The tables' item painter against the style's own: the same pixels for every kind of cell.
#include "ui/analysis/ColumnWidths.h"
#include "ui/analysis/OneLineDelegate.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace rokutama;
using namespace Qt::StringLiterals;

// Draws one cell or table twice, once with Qt's own classes and once with OneLineDelegate or
// FigureTable, and demands equal images; text widths are compared with QFontMetricsF instead. A
// slot ending in _data fills the rows, and Qt Test then runs the slot of the same name once per
// row. Cell images come from paintCell, which gives both delegates the same option and index, so a
// difference can come only from the delegate. Some tests make a new OneLineDelegate for a row,
// others keep one across many texts, which also covers what it remembers between calls.
class TestOneLineDelegate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintsAsTheStyleDoes_data();
    void paintsAsTheStyleDoes();
    void keptTextsPaintEveryCellAsTheStyle();
    void measuresAsTheFontDoes_data();
    void measuresAsTheFontDoes();
    void figuresAsShaped_data();
    void figuresAsShaped();
    void gridAsTheTableDraws_data();
    void gridAsTheTableDraws();

private:
    // One test object serves the whole run, so a text measured for one row may still be remembered
    // when a later row measures it in another font.
    const OneLineDelegate m_measuring; // shared by the rows, as by a table's cells
};

namespace {

// One cell of a table painted by a delegate, on white.
QImage paintCell(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option,
                 const QModelIndex& index)
{
    // The image is larger than the cell, so paint that spills over the cell's edge counts in the
    // comparison too. For a cell at (3, 2) that is 120 wide, the image is 126 wide and leaves 3
    // columns free on either side.
    QImage image(option.rect.size() + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, two equal paintings could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    // Painting has to be finished before the image is handed back, and the painter would otherwise
    // still be active on it at the return.
    painter.end();
    return image;
}

} // namespace

void TestOneLineDelegate::paintsAsTheStyleDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("state");

    // Flags travel as plain int, because a row's value must have exactly its column's type; the
    // test turns them back into flags.
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int plain = int(QStyle::State_Enabled | QStyle::State_Active);
    const int selected = plain | int(QStyle::State_Selected);
    QTest::newRow("amount") << u"1,234,500"_s << right << 120 << false << plain;
    QTest::newRow("negative in red") << u"-33,000"_s << right << 120 << true << plain;
    QTest::newRow("name on the left") << u"ｴｽﾊﾟｽ日拓①号館"_s << left << 160 << false << plain;
    QTest::newRow("selected") << u"6,000 (2000/01/06)"_s << right << 160 << true << selected;
    // Without State_Active the style takes its colours from the palette's inactive group.
    QTest::newRow("selected, window not active")
        << u"57.1%"_s << right << 80 << false
        << int(QStyle::State_Enabled | QStyle::State_Selected);
    QTest::newRow("disabled") << u"12"_s << right << 60 << false << int(QStyle::State_Active);
    QTest::newRow("focus frame") << u"12"_s << right << 60 << false
                                 << (plain | int(QStyle::State_HasFocus));
    QTest::newRow("empty") << QString() << right << 60 << false << selected;
    // The blank before the bracket gives the text a place to break; the amount in the next row has
    // none.
    QTest::newRow("wraps when too narrow")
        << u"6,000 (2000/01/06)"_s << right << 50 << false << plain;
    QTest::newRow("cut short when too narrow") << u"1,234,500"_s << right << 30 << false << plain;
    // The width -1 is a mark, not a size: the test replaces it with the text's width plus its
    // margins.
    QTest::newRow("exactly as wide") << u"－"_s << right << -1 << false << plain;
    // Centred, at widths that leave half a pixel over.
    QTest::newRow("centred") << u"月曜日"_s << int(Qt::AlignCenter) << 91 << false << plain;
    QTest::newRow("centred, selected")
        << u"12"_s << int(Qt::AlignCenter) << 61 << false << selected;
}

// Both delegates are new for each row, so nothing remembered from an earlier text can affect the
// result.
void TestOneLineDelegate::paintsAsTheStyleDoes()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, width);
    QFETCH(bool, red);
    QFETCH(int, state);

    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::Alignment(alignment));
    if (red)
        item->setForeground(QColor(Qt::red));
    // The model takes ownership of the item.
    model.setItem(0, 0, item);
    QTableView view;
    view.setModel(&model);

    QStyleOptionViewItem option;
    // initFrom also sets the state and the rectangle from the view, so the row's own values must
    // be assigned after it.
    option.initFrom(&view);
    // The delegate asks this widget for its style; without it the application's style would be
    // used.
    option.widget = &view;
    option.state = QStyle::State(state);
    option.features |= QStyleOptionViewItem::WrapText;
    if (width < 0) {
        // The text and its margins fill the cell to the pixel.
        const int margin =
            view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        // With a focus margin of 2 in the style, the margin is 3 on either side, so a text 13
        // pixels wide gets a cell of 19.
        width = view.fontMetrics().horizontalAdvance(text) + 2 * margin;
    }
    // The cell starts away from the origin, so a painter that ignored the rectangle's position
    // would be noticed. Its height suits a single line, whatever the wrapping does.
    option.rect = QRect(3, 2, width, view.fontMetrics().height() + 6);
    const QModelIndex index = model.index(0, 0);

    const auto paint = [&](const QAbstractItemDelegate& delegate) {
        return paintCell(delegate, option, index);
    };
    const QStyledItemDelegate styles;
    const OneLineDelegate ours;
    const QImage expected = paint(styles);
    QCOMPARE(paint(ours), expected);
    // The picture is of the text, not of an empty cell.
    if (!text.isEmpty()) {
        // Size and format are copied because QImage treats images of different formats as unequal,
        // which would let this check pass on an empty cell.
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        QVERIFY(expected != blank);
    }
}

void TestOneLineDelegate::keptTextsPaintEveryCellAsTheStyle()
{
    // One painter for a whole table keeps each text it has shaped: the same text in cells of
    // other widths and alignments, and after it was measured, is still placed as the style
    // places it.
    struct Cell {
        QString text;
        Qt::Alignment alignment;
        int width;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const QList<Cell> cells = {
        {u"1,234,500"_s, right, 120}, {u"1,234,500"_s, right, 73}, {u"1,234,500"_s, left, 120},
        {u"1,234,500"_s, right, 40},  {u"  朝日会館"_s, left, 90}, {u"  朝日会館"_s, right, 140},
        {u"57.1%"_s, right, 61},      {u"57.1%"_s, left, 61},
    };
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    const QStyledItemDelegate styles;
    // Made once, outside the loop: a new one for each cell would have nothing kept to go wrong.
    const OneLineDelegate ours;
    // The last two cells therefore paint a text that was measured first, while the other texts are
    // first met in painting.
    ours.textWidth(u"57.1%"_s, view.font());
    for (const Cell& cell : cells) {
        auto* item = new QStandardItem(cell.text);
        item->setTextAlignment(cell.alignment);
        // Replaces and deletes the item of the cell before, so the index is fetched again
        // afterwards.
        model.setItem(0, 0, item);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        option.features |= QStyleOptionViewItem::WrapText;
        option.rect = QRect(1, 1, cell.width, view.fontMetrics().height() + 6);
        const QModelIndex index = model.index(0, 0);
        // Compared by hand so that the failure names the text and the width; the first difference
        // ends the test.
        if (paintCell(ours, option, index) != paintCell(styles, option, index))
            QFAIL(qPrintable(u"%1 in a cell %2 wide"_s.arg(cell.text).arg(cell.width)));
    }
}

void TestOneLineDelegate::measuresAsTheFontDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("amount") << u"-1,234,500"_s << 9.75 << false;
    QTest::newRow("leading blanks") << u"  朝日会館"_s << 9.75 << false;
    // A text layout's natural width leaves trailing blanks out, whereas horizontalAdvance counts
    // them.
    QTest::newRow("trailing blank") << u"ﾋﾞｯｸﾞﾏｰﾁ "_s << 9.75 << false;
    QTest::newRow("full-width blank at the end") << u"新宿　"_s << 9.75 << false;
    QTest::newRow("empty") << QString() << 9.75 << false;
    QTest::newRow("two lines") << u"上\u2028下"_s << 9.75 << false;
    // The same text in another font is measured in that font, not taken from the first.
    QTest::newRow("larger") << u"-1,234,500"_s << 14.0 << false;
    QTest::newRow("bold") << u"-1,234,500"_s << 9.75 << true;
}

void TestOneLineDelegate::measuresAsTheFontDoes()
{
    QFETCH(QString, text);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);

    QFont font;
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // QCOMPARE allows doubles a tiny relative difference, but an expected width of 0, as for the
    // empty text, must be met exactly.
    QCOMPARE(m_measuring.textWidth(text, font), QFontMetricsF(font).horizontalAdvance(text));
}

void TestOneLineDelegate::figuresAsShaped_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<qreal>("letterSpacing");

    QTest::newRow("the tables' size") << 9.75 << false << 0.0;
    QTest::newRow("bold") << 9.75 << true << 0.0;
    QTest::newRow("larger") << 14.0 << false << 0.0;
    QTest::newRow("letters spaced") << 9.75 << false << 0.7;
}

void TestOneLineDelegate::figuresAsShaped()
{
    // Texts of digits and signs, one of them with every such character beside every other,
    // are painted and measured by one painter of a whole table as the style and the font do,
    // whether the font lets it set them from their characters' glyphs or it shapes them.
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    QFETCH(qreal, letterSpacing);
    QFont font;
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);

    // 18 characters make 18 × 18 = 324 ordered pairs, a text of 648 characters. Trimming takes the
    // two blanks at its end, yet two blanks still meet inside it, where "/ " is followed by " 0".
    const QString chars = u"0123456789,-.%()/ "_s;
    QString everyPair;
    for (QChar a : chars)
        for (QChar b : chars)
            everyPair += QString(a) + b;
    const QStringList texts = {
        u"1,234,500"_s,          u"-33,000"_s,       u"57.1%"_s, u"0"_s, u"111"_s,
        u"6,000 (2000/01/06)"_s, everyPair.trimmed()};
    QStandardItemModel model(1, 1);
    QTableView view;
    // Set before initFrom runs, which copies the view's font metrics into the option.
    view.setFont(font);
    view.setModel(&model);
    const QStyledItemDelegate styles;
    const OneLineDelegate ours;
    const QFontMetricsF metrics(font);
    for (const QString& text : texts)
        QCOMPARE(ours.textWidth(text, font), metrics.horizontalAdvance(text));
    // By now the delegate has measured each of these texts, so painting starts from whatever
    // measuring left behind.
    for (const QString& text : texts) {
        for (const Qt::Alignment across : {Qt::AlignRight, Qt::AlignLeft}) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(across | Qt::AlignVCenter);
            model.setItem(0, 0, item);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.widget = &view;
            // initFrom fills in the metrics but not the font, which would otherwise stay the
            // default one.
            option.font = font;
            option.state = QStyle::State_Enabled | QStyle::State_Active;
            // Wide enough, at a width that leaves a fraction of a pixel over on the right.
            option.rect = QRect(1, 1, int(std::ceil(metrics.horizontalAdvance(text))) + 11,
                                view.fontMetrics().height() + 6);
            const QModelIndex index = model.index(0, 0);
            if (paintCell(ours, option, index) != paintCell(styles, option, index))
                QFAIL(qPrintable(u"%1, aligned %2"_s.arg(text).arg(int(across))));
        }
    }
}

void TestOneLineDelegate::gridAsTheTableDraws_data()
{
    QTest::addColumn<QRect>("area"); // painted again, in the viewport; empty: all of it
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("columns");

    QTest::newRow("whole") << QRect() << 0 << false << 9;
    // Unscrolled, the area spans x from 37 to 97 and so crosses the right edge of the first
    // column, which is 57 wide.
    QTest::newRow("part of a few cells") << QRect(37, 13, 61, 29) << 0 << false << 9;
    QTest::newRow("below the last row") << QRect(0, 150, 300, 80) << 0 << false << 9;
    QTest::newRow("scrolled down and right") << QRect() << 2 << false << 9;
    // With one of the three columns hidden, 57 pixels and one column of default width remain in a
    // table 320 wide.
    QTest::newRow("beside the last column") << QRect() << 0 << false << 3;
    QTest::newRow("right to left") << QRect() << 0 << true << 9;
    QTest::newRow("right to left, part") << QRect(37, 13, 61, 29) << 1 << true << 9;
    QTest::newRow("right to left, beside the last column") << QRect() << 0 << true << 3;
}

void TestOneLineDelegate::gridAsTheTableDraws()
{
    // A table of figures fills its grid where the table's own would stroke it, whatever part
    // of it is painted, with a hidden row and column, scrolled, either way round.
    QFETCH(QRect, area);
    QFETCH(int, scrolled);
    QFETCH(bool, rightToLeft);
    QFETCH(int, columns);
    QStandardItemModel model(7, columns);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.setItem(r, c, new QStandardItem(QString::number(r * 100 + c)));
    // Both tables show the one model, declared before them so that it outlives them.
    QTableView plain;
    FigureTable ours;
    for (QTableView* view : {&plain, static_cast<QTableView*>(&ours)}) {
        view->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The model must come before the hiding and the column width, since the headers have no
        // sections to change without it.
        view->setModel(&model);
        view->verticalHeader()->hide();
        view->setColumnHidden(1, true);
        view->setRowHidden(2, true);
        view->setColumnWidth(0, 57);
        view->resize(320, 180);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Scroll bars clamp a value to their range, which is settled only once the table is laid
        // out; set before showing, the value could be lost. Too large a value stops at the end.
        view->verticalScrollBar()->setValue(scrolled);
        view->horizontalScrollBar()->setValue(scrolled * 20);
    }
    const auto picture = [&](QTableView& view) {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // A null region makes render paint the whole viewport. Pixels that are not rendered stay
        // white in both pictures.
        view.viewport()->render(&image, QPoint(), area.isEmpty() ? QRegion() : QRegion(area));
        return image;
    };
    QCOMPARE(picture(ours), picture(plain));
}

// Creates the QApplication before the test object, as the fonts and widgets used here need one.
QTEST_MAIN(TestOneLineDelegate)
#include "tst_onelinedelegate.moc"
