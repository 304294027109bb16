// The look of Zefo's menus over the platform's style: separator lines drawn
// plainly, the leading ones of a menu too. Some styles draw them faint or
// not at all, where the menus list them on purpose.
#pragma once

#include <QProxyStyle>

namespace zefo {

class MenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace zefo
