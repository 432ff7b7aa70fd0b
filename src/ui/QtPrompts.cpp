#include "QtPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace rokutama {

namespace {

QMessageBox::Icon toQt(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::Critical:
        return QMessageBox::Critical;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString runFileDialog(QWidget* parent, const Prompts::FileRequest& request,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.name.isEmpty())
        dialog.selectFile(request.name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Esc and a request to close the window (its close button, Alt+F4) take the user back: the
// box closes without any of its buttons, which the toolkit would otherwise pick for them (No
// of a box without Cancel).
class EscapeGoesBack : public QObject {
public:
    explicit EscapeGoesBack(QMessageBox& box) : QObject(&box), m_box(box)
    {
        box.installEventFilter(this);
    }
    bool wentBack() const { return m_back; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_box)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
                goBack();
                return true;
            }
            return false;
        case QEvent::Close:
            // Closing after a button was pressed is the box's own doing.
            if (m_box.clickedButton())
                return false;
            event->ignore();
            goBack();
            return true;
        default:
            return false;
        }
    }

private:
    void goBack()
    {
        m_back = true;
        m_box.hide(); // ends the box's exec()
    }

    QMessageBox& m_box;
    bool m_back = false;
};

} // namespace

QMessageBox::StandardButton QtPrompts::message(QWidget* parent, const QString& text,
                                               const QString& title, Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               Escape escape)
{
    QMessageBox box(toQt(icon), title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const EscapeGoesBack* back = escape == Escape::Back ? new EscapeGoesBack(box) : nullptr;
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    return back && back->wentBack() ? QMessageBox::Cancel : answer;
}

QMessageBox::StandardButton QtPrompts::choose(QWidget* parent, const QString& text,
                                              const QString& title, Icon icon,
                                              const QList<Button>& buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    for (const Button& b : buttons)
        box.addButton(b.button)->setText(b.text);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QtPrompts::openFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString QtPrompts::saveFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

QStringList QtPrompts::openFileNames(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void QtPrompts::beep()
{
    QApplication::beep();
}

std::optional<int> QtPrompts::number(QWidget* parent, const QString& text, const QString& title,
                                     int value, int minimum, int maximum)
{
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, text, value, minimum, maximum, 1, &ok);
    return ok ? std::optional<int>(chosen) : std::nullopt;
}

} // namespace rokutama
