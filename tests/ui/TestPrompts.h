#pragma once

#include "ui/Prompts.h"

#include <QList>
#include <QQueue>

namespace rokutama {

// Answers prompts from a script and records every one of them.
class TestPrompts : public Prompts {
public:
    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    struct FileDialog {
        bool save = false;
        FileRequest request;
    };

    QList<Message> messages;
    QList<FileDialog> fileDialogs;
    int beeps = 0;

    // Answers, taken in order; a message with no scripted answer gets its default button,
    // a file dialog with none is cancelled.
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;

    QMessageBox::StandardButton message(QWidget*, const QString& text, const QString& title,
                                        Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        messages.append({text, title, icon, buttons, defaultButton});
        return answers.isEmpty() ? defaultButton : answers.dequeue();
    }
    QString openFileName(QWidget*, const FileRequest& request) override
    {
        fileDialogs.append({false, request});
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    QString saveFileName(QWidget*, const FileRequest& request) override
    {
        fileDialogs.append({true, request});
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    void beep() override { ++beeps; }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts.append(m.text);
        return texts;
    }
    void reset()
    {
        messages.clear();
        fileDialogs.clear();
        beeps = 0;
        answers.clear();
        fileNames.clear();
    }
};

} // namespace rokutama
