#pragma once

#include "ui/Prompts.h"

#include <QList>
#include <QQueue>

#include <algorithm>
#include <functional>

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
        Escape escape = Escape::Free;
        QStringList buttonTexts; // of a question with buttons of its own (choose), in order
    };
    struct FileDialog {
        bool save = false;
        FileRequest request;
    };

    QList<Message> messages;
    QList<FileDialog> fileDialogs;
    int beeps = 0;

    // Answers, taken in order; a message with no scripted answer gets its default button,
    // a file dialog with none is cancelled. The answer PressEsc stands for Esc or the close
    // button: a free box answers as QMessageBox would (Cancel, else No, else its only
    // button); a box whose Esc goes back answers Cancel, whatever its buttons.
    static constexpr QMessageBox::StandardButton PressEsc = QMessageBox::Escape;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QQueue<QStringList> fileNameLists; // the answers of openFileNames
    // Run while a message is shown, as the events that arrive meanwhile are; and the most
    // messages that were shown at once (2: one was asked while another was open).
    std::function<void(const Message&)> whileShown;
    int mostAtOnce = 0;

    QMessageBox::StandardButton message(QWidget*, const QString& text, const QString& title,
                                        Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        Escape escape = Escape::Free) override
    {
        messages.append({text, title, icon, buttons, defaultButton, escape, {}});
        if (whileShown) {
            mostAtOnce = std::max(mostAtOnce, ++m_shown);
            const Message shown = messages.constLast();
            whileShown(shown);
            --m_shown;
        }
        if (answers.isEmpty())
            return defaultButton;
        const QMessageBox::StandardButton answer = answers.dequeue();
        if (answer != PressEsc)
            return answer;
        if (escape == Escape::Back || buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        if (buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        return defaultButton;
    }
    QMessageBox::StandardButton choose(QWidget* parent, const QString& text, const QString& title,
                                       Icon icon, const QList<Button>& buttons,
                                       QMessageBox::StandardButton defaultButton) override
    {
        const QMessageBox::StandardButton answer =
            Prompts::choose(parent, text, title, icon, buttons, defaultButton);
        for (const Button& b : buttons)
            messages.last().buttonTexts.append(b.text);
        return answer;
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
    QStringList openFileNames(QWidget*, const FileRequest& request) override
    {
        fileDialogs.append({false, request});
        return fileNameLists.isEmpty() ? QStringList() : fileNameLists.dequeue();
    }
    void beep() override { ++beeps; }
    // Number prompts: what was asked and proposed; answered from `numbers` (nothing: cancel),
    // else with the proposal.
    struct NumberPrompt {
        QString text;
        int value = 0;
    };
    QList<NumberPrompt> numberPrompts;
    QQueue<std::optional<int>> numbers;
    std::optional<int> number(QWidget*, const QString& text, const QString&, int value, int,
                              int) override
    {
        numberPrompts.append({text, value});
        return numbers.isEmpty() ? std::optional<int>(value) : numbers.dequeue();
    }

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
        whileShown = {};
        mostAtOnce = 0;
        answers.clear();
        fileNames.clear();
        fileNameLists.clear();
        numberPrompts.clear();
        numbers.clear();
    }

private:
    int m_shown = 0;
};

} // namespace rokutama
