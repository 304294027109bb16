// The splash window: the program's picture, 5910 by 3030 twips, without
// caption or control box, shown while the program starts.
#pragma once

#include <QWidget>

class frmSplash : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
