#pragma once

#include "ui/LongText.h"

#include <QPlainTextEdit>

namespace rokutama {

class Prompts;

// The memo box: one visible line, no wrapping, line breaks kept. A memo longer than
// ShownLength, loaded or pasted, is held whole but only its start is laid out (a single line
// of millions of characters takes the toolkit seconds to lay out): the box shows that start,
// cannot be edited in part, and says so in its tool tip. Select all and type, paste, cut,
// Delete or BackSpace replace it.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype ShownLength = 4096;

    explicit MemoBox(Prompts& prompts, QWidget* parent = nullptr);

    // The memo as the program puts it in (line breaks as "\n"), and the whole memo held.
    void setWholeText(const QString& text);
    QString wholeText() const;
    bool holdsLongText() const { return m_long.isLong(); }

    // Puts `text` in at the cursor as the user would.
    void insertAsTyped(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool allSelected() const;
    bool releaseLongTextForEdit();
    void leaveLongText();

    Prompts& m_prompts;
    LongText m_long{ShownLength};
};

} // namespace rokutama
