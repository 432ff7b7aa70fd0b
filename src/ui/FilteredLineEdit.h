#pragma once

#include <QClipboard>
#include <QLineEdit>

#include "LongText.h"

namespace rokutama {

class Prompts;

// A one-line box of the program. Whatever the user puts in, by typing, pasting (Ctrl+V,
// Shift+Insert, the context menu, the middle button) or dropping, goes through one filter:
// each character the box does not admit is discarded, with one beep for the whole insertion.
// A limit on the length that the user may type (the date box's eight characters) cuts a paste
// with the beep too; typing beyond it is simply not possible. Text the program puts in with
// setWholeText() or setText() is neither filtered nor cut.
//
// A box for a number may turn the full-width digits "０" to "９" (and, where a minus is
// allowed, the full-width minus "－" and the minus sign "−") that a Japanese input method
// types into their ASCII forms, whether they are typed, committed by the input method, pasted
// or dropped; text the program puts in keeps its characters.
//
// A text longer than ShownLength, put in by the program or pasted, is held whole but only its
// start is laid out: the box shows that start, cannot be edited in part, and says so in its
// tool tip. Select all and type, paste, cut, Delete or BackSpace replace it.
class FilteredLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using Admits = bool (*)(QChar);
    static bool digit(QChar c);        // "0" to "9"
    static bool digitOrSlash(QChar c); // "0" to "9" and "/"

    static constexpr qsizetype ShownLength = 4096;

    enum class Narrowing { None, Digits, DigitsAndMinus };
    // `text` with the characters that `narrowing` turns into ASCII so turned.
    static QString narrowed(const QString& text, Narrowing narrowing);

    // `admits` null: every character is taken.
    explicit FilteredLineEdit(Prompts& prompts, Admits admits = nullptr, QWidget* parent = nullptr);

    // The most characters the user may type or paste; no limit unless set.
    void setTypedLimit(int limit) { m_typedLimit = limit; }
    int typedLimit() const { return m_typedLimit; }

    // What the user puts in is narrowed so; nothing unless set.
    void setNarrowing(Narrowing narrowing) { m_narrowing = narrowing; }

    // The text as the program puts it in, and the whole text the box holds.
    void setWholeText(const QString& text);
    QString wholeText() const;
    bool holdsLongText() const { return m_long.isLong(); }

    // Puts `text` in at the cursor as the user would, filtered and cut as above.
    void insertAsTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void pasteFrom(QClipboard::Mode mode);
    // For a typed key: whether the box may take `text` (nothing is discarded).
    bool admitsAll(const QString& text) const;
    // In a box holding a long text, an edit either replaces all of it (when all is selected;
    // returns true) or is refused with a beep.
    bool releaseLongTextForEdit();
    void leaveLongText();
    void endUndoStep();

    Prompts& m_prompts;
    Admits m_admits;
    int m_typedLimit = -1;
    Narrowing m_narrowing = Narrowing::None;
    LongText m_long{ShownLength};
};

} // namespace rokutama
