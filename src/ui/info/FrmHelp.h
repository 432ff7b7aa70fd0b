#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace rokutama {

// The usage help. Not modal: the main window stays usable while it is open; it deletes
// itself when it closes and, as a child of the main window, closes with it.
class FrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit FrmHelp(QWidget* parent = nullptr);

    // The lines of the help text, without their line ends.
    static QStringList helpLines();
    // The text of Text1: every line, the last one included, ends with CR LF.
    static QString helpText();

public Q_SLOTS:
    void CmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();

    QPlainTextEdit* Text1;
    QPushButton* CmdOK;
    bool m_loaded = false;
};

} // namespace rokutama
