#pragma once

#include <QString>
#include <QWidget>

namespace rokutama {

// What a box keeps while it holds a text too long to lay out (a single line of millions of
// characters takes the toolkit seconds): the whole text, while the box shows only its start,
// is read-only and says so in its tool tip. The box's own calls (setText or setPlainText) are
// passed in, so that a line edit and the memo box share the rule.
class LongText {
public:
    explicit LongText(qsizetype shownLength) : m_shownLength(shownLength) {}

    bool isLong() const { return m_long; }
    // True while set() is putting the start in: the box's change signal is then not an edit.
    bool isSetting() const { return m_setting; }
    const QString& whole() const { return m_whole; }

    // Puts `text` into `box` through `show`: all of it, or its start when it is too long, the
    // box then read-only.
    template <typename Box, typename Show> void set(Box* box, const QString& text, Show show)
    {
        if (text.size() <= m_shownLength) {
            show(text);
            if (m_long)
                leave(box);
            return;
        }
        m_setting = true;
        show(text.left(m_shownLength));
        m_setting = false;
        m_whole = text;
        m_long = true;
        box->setReadOnly(true);
        box->setToolTip(
            QStringLiteral("%1 文字の長いテキストです。先頭の %2 文字だけを表示しています。")
                .arg(text.size())
                .arg(m_shownLength));
    }

    // The box is edited as a whole again (its text replaced, or emptied).
    template <typename Box> void leave(Box* box)
    {
        m_long = false;
        m_whole.clear();
        box->setReadOnly(false);
        box->setToolTip(QString());
    }

private:
    qsizetype m_shownLength;
    QString m_whole;
    bool m_long = false;
    bool m_setting = false;
};

} // namespace rokutama
