/*
 * Holds a memo that may be too long to lay out. While a long memo is held, the widget has only its
 * start and m_long has the whole, so readers must use wholeText() and not toPlainText(). Typing
 * and pasting first pass releaseLongTextForEdit(), which lets an edit through when no long text is
 * held or all that is shown is selected. A change of the shown text outside setWholeText() ends
 * the long state through the textChanged connection.
 */
#include "MemoBox.h"

#include "ui/Prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace rokutama {

using namespace Qt::StringLiterals;

MemoBox::MemoBox(Prompts& prompts, QWidget* parent) : QPlainTextEdit(parent), m_prompts(prompts)
{
    // Without isSetting(), the box's own setPlainText() inside setWholeText() would count as an
    // edit and drop the whole memo at once.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_long.isLong() && !m_long.isSetting())
            leaveLongText();
    });
}

void MemoBox::setWholeText(const QString& text)
{
    m_long.set(this, text, [this](const QString& shown) { setPlainText(shown); });
    if (m_long.isLong())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString MemoBox::wholeText() const
{
    return m_long.isLong() ? m_long.whole() : toPlainText();
}

void MemoBox::leaveLongText()
{
    m_long.leave(this);
}

bool MemoBox::allSelected() const
{
    // The document counts one closing paragraph mark: "abc" has 4 characters and a full selection
    // ends at 3. An empty box has no selection, so it gives false.
    const QTextCursor c = textCursor();
    return c.hasSelection() && c.selectionStart() == 0 &&
           c.selectionEnd() == document()->characterCount() - 1;
}

bool MemoBox::releaseLongTextForEdit()
{
    if (!m_long.isLong())
        return true;
    if (allSelected()) {
        clear(); // leaves the long text
        return true;
    }
    m_prompts.beep();
    return false;
}

void MemoBox::insertAsTyped(const QString& text)
{
    if (!releaseLongTextForEdit())
        return;
    QString taken = text;
    // Pairs go first; otherwise "\r\n" would become two line breaks.
    taken.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // Counts what stays once the selection is replaced: with 4000 characters and 100 selected,
    // 3900 stay, so 196 more fit exactly and 197 make the memo a long one.
    const QTextCursor c = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (c.selectionEnd() - c.selectionStart());
    if (kept + taken.size() > ShownLength) {
        QString whole = toPlainText();
        whole.replace(c.selectionStart(), c.selectionEnd() - c.selectionStart(), taken);
        setWholeText(whole);
        return;
    }
    insertPlainText(taken); // one step of the undo history
}

// Ctrl+V, Shift+Insert, the context menu, the middle button and a drop all come here.
void MemoBox::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        insertAsTyped(source->text());
}

void MemoBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_long.isLong()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool types = !text.isEmpty() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                       text.front().isPrint();
    // The base class would copy only the start that is shown.
    if ((event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) &&
        allSelected()) {
        QGuiApplication::clipboard()->setText(m_long.whole());
        if (event->matches(QKeySequence::Cut))
            clear();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            insertFromMimeData(data);
        return;
    }
    const bool edits = types || event->matches(QKeySequence::Cut) ||
                       event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (edits) {
        event->accept();
        // Releasing has already emptied the box, which is all that Delete, BackSpace and Cut need;
        // a typed character still goes on to the base class.
        if (!releaseLongTextForEdit() || !types)
            return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace rokutama
