#pragma once

#include <QProxyStyle>

namespace rokutama {

// The program's style: the desktop's own, except that the pictures of the overflow buttons of
// the menu bar and the toolbar are read only when such a button is first drawn. Every menu
// bar and toolbar asks for them when it is built, and reading a picture file makes Qt load
// every image-format plugin to learn which one reads it; the program's bars never overflow at
// its smallest size, so start-up no longer pays for that.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace rokutama
