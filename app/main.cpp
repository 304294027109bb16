// Zefo: ecological network analysis.
#include "app/Module1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Qt needs the application object before any widget is made.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zefo"));
    return Module1::Main();
}
