// Answers the modal boxes that a handler under test opens: every message box
// that comes up is recorded (title and text) and closed with OK.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zefo::test {

class ModalCatcher : public QObject {
public:
    ModalCatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                titles << box->windowTitle();
                texts << box->text();
                informative << box->informativeText();
                widths << box->width();
                buttons << int(box->standardButtons());
                box->accept();
            }
        });
        timer_.start();
    }

    QStringList titles;
    QStringList texts;
    QStringList informative;
    QList<int> widths;  // as the box was shown
    QList<int> buttons;

private:
    QTimer timer_;
};

}  // namespace zefo::test
