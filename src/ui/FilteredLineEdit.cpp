#include "FilteredLineEdit.h"

#include "Prompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <limits>

namespace rokutama {

using namespace Qt::StringLiterals;

bool FilteredLineEdit::digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool FilteredLineEdit::digitOrSlash(QChar c)
{
    return digit(c) || c == u'/';
}

QString FilteredLineEdit::narrowed(const QString& text, Narrowing narrowing)
{
    if (narrowing == Narrowing::None)
        return text;
    QString ascii = text;
    for (QChar& c : ascii) {
        if (c >= u'\uFF10' && c <= u'\uFF19')
            c = QChar(u'0' + (c.unicode() - u'\uFF10'));
        else if (narrowing == Narrowing::DigitsAndMinus && (c == u'\uFF0D' || c == u'\u2212'))
            c = u'-';
    }
    return ascii;
}

FilteredLineEdit::FilteredLineEdit(Prompts& prompts, Admits admits, QWidget* parent)
    : QLineEdit(parent), m_prompts(prompts), m_admits(admits)
{
    // The toolkit's own limit (32,767) would cut a long text without a word.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_long.isLong() && !m_long.isSetting())
            leaveLongText();
    });
}

void FilteredLineEdit::setWholeText(const QString& text)
{
    m_long.set(this, text, [this](const QString& shown) { setText(shown); });
    if (m_long.isLong())
        setCursorPosition(0);
}

QString FilteredLineEdit::wholeText() const
{
    return m_long.isLong() ? m_long.whole() : text();
}

void FilteredLineEdit::leaveLongText()
{
    m_long.leave(this);
}

bool FilteredLineEdit::releaseLongTextForEdit()
{
    if (!m_long.isLong())
        return true;
    if (hasSelectedText() && selectedText().size() == text().size()) {
        setText(QString()); // leaves the long text
        return true;
    }
    m_prompts.beep();
    return false;
}

bool FilteredLineEdit::admitsAll(const QString& text) const
{
    if (!m_admits)
        return true;
    for (const QChar c : text) {
        if (!m_admits(c))
            return false;
    }
    return true;
}

void FilteredLineEdit::insertAsTyped(const QString& given)
{
    if (isReadOnly() && !m_long.isLong())
        return;
    if (!releaseLongTextForEdit())
        return;
    const QString text = narrowed(given, m_narrowing);
    QString taken;
    bool discarded = false;
    if (m_admits) {
        taken.reserve(text.size());
        for (const QChar c : text) {
            if (m_admits(c))
                taken.append(c);
            else
                discarded = true;
        }
    } else {
        taken = text;
    }
    const qsizetype kept = this->text().size() - selectedText().size();
    if (m_typedLimit >= 0 && kept + taken.size() > m_typedLimit) {
        taken.truncate(qMax<qsizetype>(0, m_typedLimit - kept));
        discarded = true;
    }
    if (discarded)
        m_prompts.beep();
    if (taken.isEmpty())
        return;
    if (kept + taken.size() > ShownLength) {
        QString whole = this->text();
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        whole.replace(start, selectedText().size(), taken);
        setWholeText(whole);
        return;
    }
    endUndoStep();
    insert(taken);
    endUndoStep(); // the insertion is one step of the undo history, as the toolkit's paste is
}

// Moving the cursor ends a step of the undo history; it is moved away and back, keeping the
// selection.
void FilteredLineEdit::endUndoStep()
{
    const int length = int(text().size());
    if (length == 0)
        return;
    const int cursor = cursorPosition();
    const bool selected = hasSelectedText();
    const int start = selectionStart();
    const int n = int(selectedText().size());
    setCursorPosition(cursor == 0 ? 1 : cursor - 1);
    if (!selected)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + n, -n);
    else
        setSelection(start, n);
}

void FilteredLineEdit::pasteFrom(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        insertAsTyped(text);
}

void FilteredLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection, as the toolkit does on X11.
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (const QString ascii = narrowed(event->text(), m_narrowing); ascii != event->text()) {
        QKeyEvent narrowKey(event->type(), event->key(), event->modifiers(),
                            event->nativeScanCode(), event->nativeVirtualKey(),
                            event->nativeModifiers(), ascii, event->isAutoRepeat(),
                            quint16(event->count()));
        keyPressEvent(&narrowKey);
        event->setAccepted(narrowKey.isAccepted());
        return;
    }
    const QString text = event->text();
    const bool types = !text.isEmpty() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                       text.front().isPrint();
    if (m_long.isLong()) {
        const bool allSelected = hasSelectedText() && selectedText().size() == this->text().size();
        if ((event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) &&
            allSelected) {
            QGuiApplication::clipboard()->setText(m_long.whole());
            if (event->matches(QKeySequence::Cut))
                setText(QString());
            event->accept();
            return;
        }
        const bool edits = types || event->matches(QKeySequence::Cut) ||
                           event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
        if (edits) {
            event->accept();
            if (!releaseLongTextForEdit() || !types)
                return;
        }
    }
    if (types) {
        if (!admitsAll(text)) {
            m_prompts.beep();
            event->accept();
            return;
        }
        if (m_typedLimit >= 0 &&
            this->text().size() - selectedText().size() + text.size() > m_typedLimit) {
            event->accept(); // no room: the key types nothing
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// What an input method commits is narrowed and filtered as a paste is; its composing text is
// left to it.
void FilteredLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    QString taken = narrowed(commit, m_narrowing);
    if (m_admits) {
        const qsizetype before = taken.size();
        taken.removeIf([this](QChar c) { return !m_admits(c); });
        if (taken.size() != before)
            m_prompts.beep();
    }
    if (taken == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent narrowEvent(event->preeditString(), event->attributes());
    narrowEvent.setCommitString(taken, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&narrowEvent);
    event->setAccepted(narrowEvent.isAccepted());
}

void FilteredLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && (!isReadOnly() || m_long.isLong()) &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's 貼り付け pastes through the filter like Ctrl+V.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != pasteText)
            continue;
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FilteredLineEdit::dropEvent(QDropEvent* event)
{
    // Text moved within the box is already in it; anything else arrives through the filter.
    if (event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (isReadOnly() && !m_long.isLong()) {
        event->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    event->acceptProposedAction();
    insertAsTyped(event->mimeData()->text());
}

} // namespace rokutama
