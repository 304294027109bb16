// The cycle-log window "Cycle Debug": the growing log of the cycle searches
// in txtLoopLog. One instance at a time (the Host keeps it). A window loaded
// anew starts empty; a loaded one keeps its text for later searches. No code
// closes it, only the user.
#pragma once

#include <QMdiSubWindow>
#include <QString>

class QPlainTextEdit;

class frmDebugP : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit frmDebugP(QWidget* parent = nullptr);

    // Adds text at the end of the log exactly as given. The searches append
    // many short lines; they are gathered and put into the text box once per
    // turn of the event loop, so millions of characters stay cheap.
    void append(QString text);
    // The whole log, pending text included.
    QString logText();

    QPlainTextEdit* txtLoopLog() const { return txtLoopLog_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void flush();

    QPlainTextEdit* txtLoopLog_ = nullptr;
    QString pending_;
    bool flushQueued_ = false;
};
