#pragma once

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

// The ways by which text arrives in a box other than typing: the two paste keys, the context
// menu's paste item, the middle button's selection paste and a drop from elsewhere.
namespace rokutama::testing {

enum class PasteWay { CtrlV, ShiftInsert, Menu, MiddleButton, Drop };

inline const char* pasteWayName(PasteWay way)
{
    switch (way) {
    case PasteWay::CtrlV:
        return "Ctrl+V";
    case PasteWay::ShiftInsert:
        return "Shift+Insert";
    case PasteWay::Menu:
        return "menu";
    case PasteWay::MiddleButton:
        return "middle button";
    case PasteWay::Drop:
        return "drop";
    }
    return "";
}

inline QList<PasteWay> allPasteWays()
{
    return {PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu, PasteWay::MiddleButton,
            PasteWay::Drop};
}

// Whether `way` can be tried on this platform (the offscreen one has no selection).
inline bool pasteWayAvailable(PasteWay way)
{
    return way != PasteWay::MiddleButton || QGuiApplication::clipboard()->supportsSelection();
}

// Puts `text` into `box` at its cursor the way given.
inline void pasteInto(QWidget* box, const QString& text, PasteWay way)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (way) {
    case PasteWay::CtrlV:
        clipboard->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case PasteWay::ShiftInsert:
        clipboard->setText(text);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PasteWay::Menu: {
        clipboard->setText(text);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &event);
        auto* menu = box->findChild<QMenu*>();
        QVERIFY(menu);
        const QString paste = QLineEdit::tr("&Paste");
        QAction* item = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text().section(u'\t', 0, 0) == paste)
                item = a;
        }
        QVERIFY(item);
        item->trigger();
        menu->close();
        delete menu;
        break;
    }
    case PasteWay::MiddleButton: {
        clipboard->setText(text, QClipboard::Selection);
        const QPoint at = box->rect().center();
        QTest::mouseClick(box, Qt::MiddleButton, {}, at);
        break;
    }
    case PasteWay::Drop: {
        QMimeData data;
        data.setText(text);
        const QPointF at = box->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &drop);
        break;
    }
    }
}

// The ways by which a typed text arrives: key presses that carry the characters (a keyboard
// without input method, any character) and an input method's commit of a composed text.
enum class TypeWay { Keys, InputMethod };

inline const char* typeWayName(TypeWay way)
{
    return way == TypeWay::Keys ? "keys" : "input method";
}

inline void typeInto(QWidget* box, const QString& text, TypeWay way)
{
    if (way == TypeWay::InputMethod) {
        QInputMethodEvent composing(text, {});
        QApplication::sendEvent(box, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        return;
    }
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace rokutama::testing
