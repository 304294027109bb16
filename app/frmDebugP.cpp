#include "app/frmDebugP.h"

#include "base/window/Twips.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

frmDebugP::frmDebugP(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cycle Debug"));
    auto* client = new QWidget(this);
    txtLoopLog_ = new QPlainTextEdit(client);
    txtLoopLog_->setObjectName(QStringLiteral("txtLoopLog"));
    // A log: no wrapping (both scroll bars), no undo history to grow with it.
    txtLoopLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLoopLog_->setUndoRedoEnabled(false);
    txtLoopLog_->setReadOnly(true);
    txtLoopLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLoopLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLoopLog_->setMinimumSize(zefo::twips::size(2000, 1500));
    auto* layout = new QVBoxLayout(client);
    // The text box of 8775 by 7815 twips with its margin in a window of
    // 9015 by 8235 twips; it follows the window when the user resizes it.
    layout->setContentsMargins(zefo::twips::toPixelsX(120), zefo::twips::toPixelsY(120),
                               zefo::twips::toPixelsX(120), zefo::twips::toPixelsY(120));
    layout->addWidget(txtLoopLog_);
    setWidget(client);
    resize(zefo::twips::size(9015, 8235));
    // Load handler: the log starts empty.
    txtLoopLog_->setPlainText(QString());
}

void frmDebugP::append(QString text) {
    pending_ += text;
    if (!flushQueued_) {
        flushQueued_ = true;
        QTimer::singleShot(0, this, &frmDebugP::flush);
    }
}

QString frmDebugP::logText() {
    flush();
    return txtLoopLog_->toPlainText();
}

void frmDebugP::flush() {
    flushQueued_ = false;
    if (pending_.isEmpty()) return;
    // Stay at the end when the user was following it; keep the place when
    // the user scrolled up to read.
    QScrollBar* bar = txtLoopLog_->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor cursor(txtLoopLog_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pending_);
    pending_.clear();
    if (following) bar->setValue(bar->maximum());
}

void frmDebugP::closeEvent(QCloseEvent* event) {
    flush();
    QMdiSubWindow::closeEvent(event);
}
