#pragma once

#include "Prompts.h"

namespace rokutama {

// The real prompts: QMessageBox, QFileDialog and QApplication::beep.
class QtPrompts : public Prompts {
public:
    QMessageBox::StandardButton message(QWidget* parent, const QString& text, const QString& title,
                                        Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        Escape escape = Escape::Free) override;
    QMessageBox::StandardButton choose(QWidget* parent, const QString& text, const QString& title,
                                       Icon icon, const QList<Button>& buttons,
                                       QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const FileRequest& request) override;
    QString saveFileName(QWidget* parent, const FileRequest& request) override;
    QStringList openFileNames(QWidget* parent, const FileRequest& request) override;
    void beep() override;
    std::optional<int> number(QWidget* parent, const QString& text, const QString& title, int value,
                              int minimum, int maximum) override;
};

} // namespace rokutama
