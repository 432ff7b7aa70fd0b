#pragma once

#include <QObject>

namespace rokutama {

class Prompts;

// The key filter of a box for a probability or a date: the digits 0 to 9, "/" and backspace
// may be typed; any other typed character is discarded with a beep. Keys that type nothing
// (arrows, Tab, Enter, shortcuts) pass, and text the program puts in is not filtered.
class RituKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit RituKeyFilter(Prompts& prompts, QObject* parent = nullptr);

    static bool admits(QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Prompts& m_prompts;
};

} // namespace rokutama
