// The per-user settings store of a program, addressed by its application
// title; sections are groups and every value is a text. The store is the
// file ~/.config/<title>.conf (the title as organisation name, no
// application name, so that Qt makes no "Unknown Organization" folder).
#pragma once

#include <QSettings>
#include <QString>

namespace zefo {

inline QSettings userSettings(const QString& title) { return QSettings(title); }

}  // namespace zefo
