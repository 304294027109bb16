#include "app/QtHost.h"

#include "app/Arrange.h"
#include "app/MessageBox.h"
#include "app/frmDebugP.h"
#include "app/frmFeedback.h"
#include "app/frmMatrixOut.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QTextEdit>

#include <algorithm>

namespace {

// Events are pumped at most this often; in between a yield is one clock read.
constexpr qint64 kPumpIntervalMs = 15;

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

QtHost::QtHost(QMdiArea* area, QWidget* owner) : area_(area), owner_(owner) {}

QtHost::~QtHost() {
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

void QtHost::showMatrix(const zefo::DMatrix& values, const zefo::TextArray& names, std::string_view caption,
                        std::string_view title, bool maximised) {
    auto* viewer = new frmMatrixOut;
    area_->addSubWindow(viewer);
    // Its normal place, taken up when the user restores it (or when it is
    // shown maximised and restored): made minimised, it has had none.
    viewer->setGeometry(zefo::arrange::newChildPlace(*area_, placed_++));
    try {
        viewer->InitMatr(values, names, text(caption), text(title));
    } catch (...) {
        // The reader shows its window whatever happened (an empty viewer);
        // any other caller's failed viewer stays unseen, so it goes.
        if (maximised) viewer->showMaximized();
        else viewer->deleteLater();
        throw;
    }
    if (maximised) viewer->showMaximized();
}

frmFeedback* QtHost::loadProgress() {
    if (!feedback_) {
        feedback_ = new frmFeedback;
        area_->addSubWindow(feedback_);
        // Fixed: the client area's size plus the frame the area gives it.
        feedback_->setFixedSize(feedback_->sizeHint());
        feedback_->show();
        // Wider than a small main window: keep its left part, the label, in view.
        feedback_->move(std::max(0, feedback_->x()), std::max(0, feedback_->y()));
    }
    return feedback_;
}

void QtHost::focusProgress() {
    frmFeedback* window = loadProgress();
    area_->setActiveSubWindow(window);
    window->setFocus();
}

void QtHost::unloadProgress() {
    if (feedback_) {
        frmFeedback* window = feedback_;
        feedback_ = nullptr;
        area_->removeSubWindow(window);
        delete window;
    }
}

// The text is painted at once: the step it announces may not yield (a large
// save), and the next yield may come too soon after the last to pump events.
void QtHost::setProgressText(std::string_view s) {
    frmFeedback* window = loadProgress();
    window->setStepText(text(s));
    window->txtFdBk()->viewport()->repaint();
}

std::string QtHost::progressText() const {
    return feedback_ ? feedback_->stepText().toStdString() : std::string();
}

void QtHost::showProgress() {
    frmFeedback* window = loadProgress();
    window->show();
    window->raise();
}

frmDebugP* QtHost::loadCycleLog() {
    if (!debugLog_) {
        debugLog_ = new frmDebugP;
        area_->addSubWindow(debugLog_);
        debugLog_->show();
        // Wholly inside the client area, however the area placed it.
        debugLog_->setGeometry(zefo::arrange::keepInside(debugLog_->geometry(), area_->viewport()->rect()));
    }
    return debugLog_;
}

void QtHost::showCycleLog() {
    frmDebugP* window = loadCycleLog();
    window->show();
}

void QtHost::appendCycleLog(std::string_view s) { loadCycleLog()->append(text(s)); }

void QtHost::messageBox(std::string_view s) {
    zefo::showMessage(owner_, QStringLiteral("Zefo"), text(s));
}

void QtHost::yield() {
    if (interrupted_) throw zefo::Interrupted{};
    if (sincePump_.isValid() && sincePump_.elapsed() < kPumpIntervalMs) return;
    QCoreApplication::processEvents();
    sincePump_.start();
    // The main window may have been closed while events were handled.
    if (interrupted_) throw zefo::Interrupted{};
}

void QtHost::setWaitCursor(bool on) {
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

sheet::Office& QtHost::office() {
    if (!office_) office_ = std::make_unique<sheet::LibreOffice>();
    return *office_;
}

void QtHost::setOffice(std::unique_ptr<sheet::Office> office) { office_ = std::move(office); }

std::filesystem::path QtHost::dataFolder() const {
    if (!dataFolder_.empty()) return dataFolder_;
    return std::filesystem::path(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")).toStdString());
}
