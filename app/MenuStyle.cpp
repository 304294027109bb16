#include "app/MenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace zefo {

namespace {

bool isSeparator(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Separator;
}

}  // namespace

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Room for the line with a clear gap above and below it.
    if (type == CT_MenuItem && isSeparator(option)) out.setHeight(std::max(out.height(), option->fontMetrics.height() / 2 + 1));
    return out;
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element != CE_MenuItem || !isSeparator(option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A line across the item, between the menu's background and its text
    // in colour, so that it shows in light and dark palettes alike; the
    // colours of an enabled item, since a separator is never enabled.
    const QRect r = option->rect;
    const int margin = std::max(2, r.height() / 2);
    const int y = r.top() + r.height() / 2;
    const QColor back = option->palette.color(QPalette::Active, QPalette::Window);
    const QColor text = option->palette.color(QPalette::Active, QPalette::WindowText);
    const auto mix = [](int a, int b) { return (a * 11 + b * 9) / 20; };
    painter->save();
    painter->setPen(QColor(mix(back.red(), text.red()), mix(back.green(), text.green()), mix(back.blue(), text.blue())));
    painter->drawLine(r.left() + margin, y, r.right() - margin, y);
    painter->restore();
}

}  // namespace zefo
