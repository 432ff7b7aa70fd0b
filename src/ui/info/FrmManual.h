#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace rokutama {

// The manual of everything beyond the usage help (ﾍﾙﾌﾟ → 詳しい使い方): a browser over the
// manual kept in the program's resources, with its table of contents linked to its sections.
// A window of its own that can be resized, not modal: the main window stays usable while it is
// open. There is one at a time; it deletes itself when it closes, and when its owner goes.
class FrmManual : public QWidget {
    Q_OBJECT
public:
    // Where the manual lies among the program's resources.
    static QUrl manualUrl();

    // Shows the one manual window in front, making it first if there is none.
    static FrmManual* showFor(QWidget* owner);

    explicit FrmManual(QWidget* owner = nullptr);

    QTextBrowser* browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* m_browser;
    QPushButton* m_close;
};

} // namespace rokutama
