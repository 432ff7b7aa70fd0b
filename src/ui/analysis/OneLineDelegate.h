#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

namespace rokutama {

// Paints an item of one line of text that fits its cell as the style's own item does, laying
// the text out once: the style lays out every text three times (to place it, to see whether it
// must be cut short, to draw it), which is most of the cost of painting a table of figures.
// Anything else (an icon, a check box, the focus frame, a text that must wrap or be cut short,
// a centred one or one from right to left) is left to the style.
//
// Each different text is shaped once for the table and kept: measuring a column for its width
// (textWidth) and painting its cells draw on the same shaping.
class OneLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OneLineDelegate(QObject* parent = nullptr);
    ~OneLineDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The advance of a text of one line in the font, as QFontMetricsF::horizontalAdvance()
    // gives it.
    qreal textWidth(const QString& text, const QFont& font) const;

private:
    // A text laid out on one line from the left, its glyphs kept for drawing.
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        qreal naturalWidth = 0; // as the line's layout measures it, to see whether it fits
        qreal advance = 0;      // where the line's text ends, to align it on the right
        int height = 0;         // the height of the text's block
        bool single = true;
    };
    const Line& line(const QString& text, const QFont& font) const;

    mutable QFont m_font;
    mutable QHash<QString, std::shared_ptr<Line>> m_lines;
};

} // namespace rokutama
