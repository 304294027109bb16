// Quarlo2: starts with its window; closing the window ends the program. The
// program owns the one spreadsheet application of its session and finds its
// data folder beside itself.
#include "converter/frmMain.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sheet::LibreOffice office;
    office.prestart();  // starts while the window opens; the first conversion finds it running
    const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    quarlo::frmMain window(office, QFile::encodeName(data).toStdString());
    window.show();
    return app.exec();
}
