// The program's picture, drawn rather than stored: a small food web of
// compartments and flows under the name Z.E.F.O. Used by the splash window,
// the About box and the window icon.
#pragma once

#include <QIcon>
#include <QRect>

class QPainter;

namespace zefo {

// Draws the picture filling `area`.
void DrawPicture(QPainter& painter, const QRect& area);
// The web alone, for the window icon.
QIcon ZefoIcon();

}  // namespace zefo
