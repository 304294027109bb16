// Window measures in twips, the unit of the settings and of the windows'
// layouts: 1440 per inch, so 15 per pixel at 96 dpi. Converted with the
// primary screen's logical dpi.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zefo::twips {

// At a given logical dpi (a widget's own).
int toPixels(double twips, double dpi);

// At the primary screen's logical dpi.
int toPixelsX(double twips);
int toPixelsY(double twips);
double fromPixelsX(int pixels);
double fromPixelsY(int pixels);

QSize size(double width, double height);
QRect rect(double left, double top, double width, double height);

}  // namespace zefo::twips
