/*
 * Draws a small network of coloured circles and arrows from two fixed tables, taking its sizes
 * from the target rectangle so that one routine serves both a large picture and a 16-pixel icon.
 * DrawPicture lays a gradient, the web on the left and two texts on the right; ZefoIcon renders
 * the web alone on transparent pixmaps. Both pass through drawWeb, and nothing is kept between
 * calls.
 */
#include "app/Picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>

namespace zefo {

namespace {

// The web: compartments on a unit square (x, y in 0..1) and the flows
// between them, the last one closing a cycle.
struct Node {
    double x, y;
    QColor colour;
};
const std::array<Node, 6> kNodes{{
    {0.50, 0.12, QColor(46, 139, 87)},   // producers
    {0.18, 0.42, QColor(70, 130, 180)},  // grazers
    {0.82, 0.42, QColor(70, 130, 180)},
    {0.32, 0.80, QColor(205, 133, 63)},  // predators
    {0.68, 0.80, QColor(205, 133, 63)},
    {0.50, 0.50, QColor(139, 90, 43)},   // detritus
}};
// Index pairs (from, to) into kNodes, so the order of that table matters: {5, 0} runs from the
// detritus back to the producers.
constexpr std::array<std::pair<int, int>, 9> kFlows{{
    {0, 1}, {0, 2}, {1, 3}, {2, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 0}}};

// The web in `box`: arrows first, then the compartments over them.
void drawWeb(QPainter& p, const QRectF& box, bool arrows) {
    const double r = std::min(box.width(), box.height()) * 0.075;
    const auto at = [&](const Node& n) { return QPointF(box.left() + n.x * box.width(), box.top() + n.y * box.height()); };
    // The line width never falls below one pixel: in a 16-pixel icon r is 1.2 and r * 0.18 only
    // 0.22.
    p.setPen(QPen(QColor(60, 60, 60), std::max(1.0, r * 0.18), Qt::SolidLine, Qt::RoundCap));
    for (const auto& [from, to] : kFlows) {
        const QPointF a = at(kNodes[std::size_t(from)]), b = at(kNodes[std::size_t(to)]);
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        // The unit vector needs two distinct end points; a flow from a compartment to itself would
        // have length 0.
        const QPointF u = d / len;
        // The line runs from rim to rim, not between centres. It stops 1.15 r before the target's
        // centre, so the arrow's tip stays clear of the circle painted over it later.
        const QPointF start = a + u * r, end = b - u * (r * 1.15);
        p.drawLine(start, end);
        if (!arrows) continue;
        const QPointF side(-u.y(), u.x());
        QPainterPath head;
        head.moveTo(end);
        head.lineTo(end - u * (r * 0.7) + side * (r * 0.35));
        head.lineTo(end - u * (r * 0.7) - side * (r * 0.35));
        head.closeSubpath();
        p.fillPath(head, QColor(60, 60, 60));
    }
    for (const Node& n : kNodes) {
        p.setPen(QPen(n.colour.darker(150), std::max(1.0, r * 0.15)));
        p.setBrush(n.colour);
        p.drawEllipse(at(n), r, r);
    }
}

}  // namespace

void DrawPicture(QPainter& p, const QRect& area) {
    // The caller's pen, font, brush and render hints come back with the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(235, 245, 250));
    sky.setColorAt(1, QColor(190, 220, 200));
    p.fillRect(area, sky);

    const QRectF web(area.left() + area.width() * 0.04, area.top() + area.height() * 0.08, area.width() * 0.42,
                     area.height() * 0.84);
    drawWeb(p, web, true);

    const QRectF words(area.left() + area.width() * 0.48, area.top(), area.width() * 0.50, area.height());
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    // Pixel sizes, not points, keep the text in proportion to the area: a height of 200 gives a
    // title of 40 and a subtitle of 13.
    title.setPixelSize(std::max(8, int(area.height() * 0.20)));
    p.setFont(title);
    p.setPen(QColor(20, 70, 50));
    p.drawText(QRectF(words.left(), words.top() + words.height() * 0.18, words.width(), words.height() * 0.30),
               Qt::AlignCenter, QStringLiteral("Z.E.F.O."));
    QFont sub = title;
    sub.setBold(false);
    sub.setPixelSize(std::max(6, int(area.height() * 0.065)));
    p.setFont(sub);
    p.setPen(QColor(40, 60, 60));
    p.drawText(QRectF(words.left(), words.top() + words.height() * 0.50, words.width(), words.height() * 0.32),
               Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Ecological network analysis\nflows, cycles and trophic structure"));
    p.restore();
}

QIcon ZefoIcon() {
    QIcon icon;
    for (int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // No arrowheads at 16 pixels, where they would be less than one pixel long.
        drawWeb(p, QRectF(0, 0, side, side), side >= 32);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace zefo
