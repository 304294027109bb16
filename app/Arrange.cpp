#include "app/Arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace zefo::arrange {

namespace {

// The share of the client area a new child window takes.
constexpr int kShareNum = 3, kShareDen = 4;

// One cascade step: the height of a child window's title bar.
int step(const QMdiArea& area) {
    QMdiSubWindow probe;
    return std::max(16, area.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &probe));
}

QRect clientRect(const QMdiArea& area) { return area.viewport()->rect(); }

bool fixedSize(const QMdiSubWindow* child) { return child->minimumSize() == child->maximumSize(); }

// The visible children in `order`; minimised and maximised ones back to
// their normal state, so that they can be placed.
QList<QMdiSubWindow*> arrangeable(QMdiArea& area, QMdiArea::WindowOrder order) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* child : area.subWindowList(order)) {
        if (!child->isVisible()) continue;
        if (child->isMinimized() || child->isMaximized()) child->showNormal();
        out << child;
    }
    return out;
}

void place(QMdiSubWindow* child, const QRect& r) {
    if (fixedSize(child)) child->move(r.topLeft());
    else child->setGeometry(r);
}

}  // namespace

QRect keepInside(QRect r, const QRect& bounds) {
    r.setWidth(std::min(r.width(), bounds.width()));
    r.setHeight(std::min(r.height(), bounds.height()));
    r.moveLeft(std::clamp(r.left(), bounds.left(), bounds.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), bounds.top(), bounds.bottom() + 1 - r.height()));
    return r;
}

QRect newChildPlace(const QMdiArea& area, int index) {
    const QRect r = clientRect(area);
    const QSize size(std::max(1, r.width() * kShareNum / kShareDen), std::max(1, r.height() * kShareNum / kShareDen));
    const int d = step(area);
    // As many steps as fit below and right of the first place, then round again.
    const int places = std::max(1, std::min((r.width() - size.width()) / d, (r.height() - size.height()) / d) + 1);
    const int offset = (index % places) * d;
    return {r.topLeft() + QPoint(offset, offset), size};
}

void cascade(QMdiArea& area) {
    QMdiSubWindow* active = area.activeSubWindow();
    // Bottom of the stack first, so that the windows keep their order, and
    // the active one last: in front, at the end of the cascade.
    QList<QMdiSubWindow*> children = arrangeable(area, QMdiArea::StackingOrder);
    if (children.isEmpty()) return;
    if (children.removeOne(active)) children << active;
    const QRect r = clientRect(area);
    const int d = step(area);
    // Each window keeps at least half the client area; with more windows
    // than steps in the other half, the cascade starts again at the top.
    const int k = int(children.size());
    const int places = std::clamp(std::min(r.width(), r.height()) / 2 / d, 1, k);
    const QSize size(r.width() - (places - 1) * d, r.height() - (places - 1) * d);
    for (int i = 0; i < k; ++i) {
        const int offset = (i % places) * d;
        place(children[i], keepInside(QRect(r.topLeft() + QPoint(offset, offset), size), r));
        children[i]->raise();
    }
    if (active) area.setActiveSubWindow(active);
}

void tile(QMdiArea& area, bool horizontal) {
    const QList<QMdiSubWindow*> children = arrangeable(area, QMdiArea::CreationOrder);
    if (children.isEmpty()) return;
    const QRect r = clientRect(area);
    const int k = int(children.size());
    // Lines of windows: columns of wide windows (horizontal) or rows of tall
    // ones (vertical); the later lines take the remainder.
    const int lines = std::max(1, int(std::floor(std::sqrt(double(k)))));
    const int along = horizontal ? r.width() : r.height();
    const int across = horizontal ? r.height() : r.width();
    int i = 0;
    for (int line = 0; line < lines; ++line) {
        const int inLine = k / lines + (line >= lines - k % lines ? 1 : 0);
        const int a0 = along * line / lines, a1 = along * (line + 1) / lines;
        for (int j = 0; j < inLine; ++j, ++i) {
            const int b0 = across * j / inLine, b1 = across * (j + 1) / inLine;
            const QRect cell = horizontal ? QRect(r.left() + a0, r.top() + b0, a1 - a0, b1 - b0)
                                          : QRect(r.left() + b0, r.top() + a0, b1 - b0, a1 - a0);
            place(children[i], cell);
        }
    }
}

}  // namespace zefo::arrange
