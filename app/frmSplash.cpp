/*
 * Sizes and centres a frameless splash window, and paints the picture first so that the grey
 * border stays on top.
 */
#include "app/frmSplash.h"

#include "app/Picture.h"
#include "base/window/Twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(zefo::twips::size(5910, 3030));
    // Centred on the screen, as splash windows are.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    zefo::DrawPicture(painter, rect());
    painter.setPen(QColor(90, 90, 90));
    // The outline reaches one pixel beyond the rectangle's size; unshrunk, its right and bottom
    // edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
