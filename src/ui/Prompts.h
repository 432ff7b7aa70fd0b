#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace rokutama {

// Every message box, file dialog and beep of the program goes through this, so that a test
// can answer them and see what was asked.
class Prompts {
public:
    enum class Icon { None, Information, Exclamation, Question, Critical };

    struct FileRequest {
        QString title;
        QString filter;        // e.g. "ロクタマファイル(*.dat)"
        QString defaultSuffix; // added to a name typed without one, e.g. "dat"
        QString folder;        // where the dialog starts; empty for the default
        QString name;          // the file name the save dialog proposes
    };

    // What Esc and the box's close button do. Free: they answer as the toolkit decides (the
    // Cancel button, else No). Back: they answer Cancel though the box shows no such button,
    // for a question whose every button has a consequence that must be chosen on purpose
    // (No discards the diary): Esc takes the user back to where they were.
    enum class Escape { Free, Back };

    virtual ~Prompts() = default;

    // Shows a modal message box and returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget* parent, const QString& text,
                                                const QString& title, Icon icon,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                Escape escape = Escape::Free) = 0;
    // A question whose buttons say what they do: each is a standard button (for its role, and
    // for Esc, which answers Cancel) with a text of its own, e.g. Yes shown as "上書き". Answered
    // as message() is.
    struct Button {
        QMessageBox::StandardButton button;
        QString text;
    };
    virtual QMessageBox::StandardButton choose(QWidget* parent, const QString& text,
                                               const QString& title, Icon icon,
                                               const QList<Button>& buttons,
                                               QMessageBox::StandardButton defaultButton)
    {
        QMessageBox::StandardButtons all;
        for (const Button& b : buttons)
            all |= b.button;
        return message(parent, text, title, icon, all, defaultButton);
    }
    // The chosen path, or the empty text when the dialog was cancelled.
    virtual QString openFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileRequest& request) = 0;
    // Several existing files at once; none when the dialog was cancelled.
    virtual QStringList openFileNames(QWidget* parent, const FileRequest& request)
    {
        const QString one = openFileName(parent, request);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    virtual void beep() = 0;
    // Asks for a whole number in [minimum, maximum], proposing `value`; nothing when cancelled.
    virtual std::optional<int> number(QWidget* parent, const QString& text, const QString& title,
                                      int value, int minimum, int maximum) = 0;

    // The common case: an OK box.
    void ok(QWidget* parent, const QString& text, const QString& title, Icon icon)
    {
        message(parent, text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
    }
};

} // namespace rokutama
