#include "app/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace zefo {

int titleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    QMdiSubWindow probe;
    const int button = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &probe);
    // Icon, three buttons and the frame around them, each about a title
    // bar's height, plus room on both sides of the text.
    return QFontMetrics(font).horizontalAdvance(title) + 5 * button;
}

void fitTitle(QMessageBox& box) {
    // A message box sizes itself from its layout, so the width goes in as a
    // spacer across the whole grid.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void showMessage(QWidget* owner, const QString& title, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    if (!details.isEmpty()) box.setInformativeText(details);
    fitTitle(box);
    box.exec();
}

}  // namespace zefo
