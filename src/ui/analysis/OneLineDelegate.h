#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QStyledItemDelegate>
#include <QVarLengthArray>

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
// (textWidth) and painting its cells draw on the same shaping. A text of digits and the signs
// amounts, rates and dates are written with is not shaped at all when the font sets those
// characters side by side unkerned: its glyphs are those of its characters one after the
// other, where shaping puts them.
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
    // A text laid out on one line from the left, its glyphs kept for drawing: its layout, or
    // for a text of figures the glyphs of its characters.
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        QGlyphRun glyphs;
        qreal naturalWidth = 0; // as the line's layout measures it, to see whether it fits
        qreal advance = 0;      // where the line's text ends, to align it on the right
        int height = 0;         // the height of the text's block
        bool single = true;
    };
    const Line& line(const QString& text, const QFont& font) const;

    // The glyph and the advance of each character that figures are written with, in a font,
    // learnt by shaping once a text in which every character stands beside every other:
    // `usable` when each has the same glyph and advance beside any other, all from one font, so
    // that a text of them needs no shaping. What a font does is learnt once for the program;
    // the glyphs are those of the font's first face, which each table keeps (m_figureFont).
    static constexpr int FigureCharCount = 18;
    struct Figures {
        bool usable = false;
        qreal ascent = 0;
        int height = 0;
        quint32 glyph[FigureCharCount] = {};
        qreal advance[FigureCharCount] = {};
    };
    static std::shared_ptr<const Figures> figuresOf(const QFont& font);
    // The text as indexes of figure characters, or false when it is not one of figures.
    static bool figureIndexes(const QString& text, QVarLengthArray<qint8, 32>& indexes);

    mutable QFont m_font;
    mutable std::shared_ptr<const Figures> m_figures;
    mutable QRawFont m_figureFont;
    mutable QHash<QString, std::shared_ptr<Line>> m_lines;
};

} // namespace rokutama
