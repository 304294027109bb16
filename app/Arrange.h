// Where the child windows of the main window's client area go: the place of
// a new child window (the usual share of the client area, each new one a
// step further down and right, as a cascade does), and the Window menu's
// Cascade and Tile commands. Every visible child takes part, minimised ones
// included (they are restored); a fixed-size window keeps its size and only
// moves; a window never becomes smaller than the share it needs to be used.
#pragma once

#include <QRect>

class QMdiArea;

namespace zefo::arrange {

// The normal place of the `index`-th new child window (from 0) in `area`.
QRect newChildPlace(const QMdiArea& area, int index);

// Overlapping windows, each a title bar's height further down and right,
// the active one on top.
void cascade(QMdiArea& area);

// Side by side without overlap: horizontal tiling gives wide windows stacked
// in columns (one column up to three windows), vertical tiling tall windows
// in rows.
void tile(QMdiArea& area, bool horizontal);

// `r` moved (and shrunk where it must be) so that it lies inside `bounds`,
// its top left corner first.
QRect keepInside(QRect r, const QRect& bounds);

}  // namespace zefo::arrange
