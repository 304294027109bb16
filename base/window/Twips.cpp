/*
 * Scales lengths by dpi over 1440, asking the primary screen for its dpi at each call and keeping
 * horizontal and vertical apart.
 */
#include "base/window/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace zefo::twips {

namespace {

constexpr double kTwipsPerInch = 1440.0;

// Logical dpi of the primary screen; 96 when there is no screen yet.
double dpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
double dpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

// Rounds to the nearest pixel, halves away from zero: 100 twips at 96 dpi are 6.67, so 7.
int toPixels(double twips, double dpi) { return int(std::lround(twips * dpi / kTwipsPerInch)); }
int toPixelsX(double twips) { return toPixels(twips, dpiX()); }
int toPixelsY(double twips) { return toPixels(twips, dpiY()); }
double fromPixelsX(int pixels) { return pixels * kTwipsPerInch / dpiX(); }
double fromPixelsY(int pixels) { return pixels * kTwipsPerInch / dpiY(); }

QSize size(double width, double height) { return {toPixelsX(width), toPixelsY(height)}; }

// Position and size round separately: at 96 dpi, left 8 and width 8 each give 1.
QRect rect(double left, double top, double width, double height) {
    return {toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height)};
}

}  // namespace zefo::twips
