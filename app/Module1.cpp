#include "app/Module1.h"

#include "app/Picture.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <QApplication>
#include <QDateTime>
#include <QThread>

#include <memory>

namespace Module1 {

namespace {
frmMain* mainForm = nullptr;
}

frmMain* MainForm() { return mainForm; }

int Main() {
    QApplication::setWindowIcon(zefo::ZefoIcon());
    // The office starts while the splash window shows, so that the first
    // File Open finds it running instead of waiting a second or two for it.
    auto office = std::make_unique<sheet::LibreOffice>();
    office->prestart();
    auto splash = std::make_unique<frmSplash>();
    splash->show();
    const QDateTime start = QDateTime::currentDateTime();
    splash->repaint();
    // Until the seconds part of the elapsed time exceeds 2: about three
    // seconds, as the original waited.
    while ((start.secsTo(QDateTime::currentDateTime()) % 60) <= 2) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    auto form = std::make_unique<frmMain>();
    form->host().setOffice(std::move(office));
    mainForm = form.get();
    splash.reset();
    form->show();
    const int code = QApplication::exec();
    mainForm = nullptr;
    return code;
}

}  // namespace Module1
