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

// A new instance of the style at the bottom of `style`'s chain of proxies (the style itself
// when it is no proxy), for a proxy of a widget's own to wrap. A style draws through its
// proxy, which is the proxy next above it: a proxy of a widget put over a proxy of the desktop
// (qt6ct's style over Fusion) sizes a control with its own metrics while the style below draws
// it with the desktop proxy's, and cuts the texts. Null when the style cannot be made anew.
QStyle* newPlainStyle(const QStyle* style);

} // namespace rokutama
