#pragma once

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
    // Cancel button, else No). None: nothing; the box waits for one of its buttons, for a
    // question whose every answer has a consequence that must be chosen on purpose.
    enum class Escape { Free, None };

    virtual ~Prompts() = default;

    // Shows a modal message box and returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget* parent, const QString& text,
                                                const QString& title, Icon icon,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                Escape escape = Escape::Free) = 0;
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
