// Zefo's message boxes: one OK button, and wide enough for the window
// manager to show their whole title beside its buttons.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace zefo {

// Shows `text` (and `details` below it, when given) modally, owned by `owner`.
void showMessage(QWidget* owner, const QString& title, const QString& text, const QString& details = {});

// The width a window needs for its title bar to show `title` whole: the
// text in a bold title font plus the icon and three buttons.
int titleBarWidth(const QString& title);

// Makes `box` at least as wide as its title needs.
void fitTitle(QMessageBox& box);

}  // namespace zefo
