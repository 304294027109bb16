// The main window's one file dialog, used for File Open and for the run's
// "Save Output As". It remembers the name last chosen in it, and each use
// starts with that name; neither use clears it.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

class dlgCommonDialog {
public:
    enum class Mode { Open, Save };
    // What one use asks for; tests replace the dialog with a chooser that
    // answers it.
    struct Request {
        Mode mode;
        QString title;
        QString filter;    // in Qt's form
        QString fileName;  // the name the dialog starts with
    };
    using Chooser = std::function<std::optional<QString>(const Request&)>;

    explicit dlgCommonDialog(QWidget* parent);

    // Shows the dialog; no value when it was cancelled. A chosen name is
    // remembered as FileName.
    std::optional<QString> ShowOpen(const QString& title, const QString& filter);
    std::optional<QString> ShowSave(const QString& title, const QString& filter);

    // The name last chosen (empty at first).
    QString FileName() const { return fileName_; }

    // "Excel Files (*.xls)|*.xls" (description|patterns, pairs joined by
    // "|") in Qt's form "Excel Files (*.xls)"; several pairs give ";;".
    static QString QtFilter(const QString& filter);

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    std::optional<QString> show(Mode mode, const QString& title, const QString& filter);

    QWidget* parent_;
    QString fileName_;
    Chooser chooser_;
};
