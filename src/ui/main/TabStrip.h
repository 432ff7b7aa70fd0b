#pragma once

#include <QWidget>

class QTabBar;

namespace rokutama {

// The tab strip TabStrip1: one row of tabs over a framed page area in which the lists lie.
// Tab i (0-based) carries its key in its tab data: "tabALL", "Tab1" ... "Tab12".
class TabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int TabRowHeight = 330; // twips from the strip's top to its page area

    explicit TabStrip(QWidget* parent = nullptr);

    QTabBar* bar() const { return m_bar; }
    QString key(int index) const;

Q_SIGNALS:
    // A tab was selected, by a click (also on the tab already selected) or by the keyboard.
    void tabSelected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* m_bar;
};

} // namespace rokutama
