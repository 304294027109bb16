// The matrix viewer: a child window of the main window that shows one square
// matrix with "i- name" headings, a caption and a title line. It keeps its
// own copy of what it shows and never writes back. A new viewer is made for
// every matrix; no code closes one.
#pragma once

#include "base/core/Array.h"

#include <QMdiSubWindow>
#include <QString>

class QLabel;
class QTableView;

namespace zefo {
class MatrixModel;
}

class frmMatrixOut : public QMdiSubWindow {
    Q_OBJECT

public:
    // Made hidden; InitMatr fills it and shows it minimised.
    explicit frmMatrixOut(QWidget* parent = nullptr);
    ~frmMatrixOut() override;

    // Fills the viewer from copies of values (used from index 1, n = upper
    // bound of the first index) and names (1..n), sets caption and title,
    // then shows the window. A matrix that was never allocated or names
    // shorter than n+1 throw before anything is shown.
    void InitMatr(const zefo::DMatrix& values, const zefo::TextArray& names, const QString& caption,
                  const QString& title);

    // The number format "0.0000E+00;;0" with the user's decimal mark:
    // 1234.5 -> 1.2345E+03, -1 -> -1.0000E+00, 0 -> 0.
    static QString FormatValue(double value);
    // Heading of compartment i: "3- Detritus".
    static QString Heading(int i, const std::string& name);

    // The grid as the user sees it, addressed (row, column) from 0: row 0
    // and column 0 are the headings, (0, 0) the empty corner.
    int gridRows() const;
    int gridCols() const;
    QString gridText(int row, int col) const;
    Qt::Alignment gridAlignment(int row, int col) const;

    // The title line as given (the label may show it shortened).
    QString titleText() const;
    QLabel* MatrixDescription() const { return MatrixDescription_; }
    QTableView* MatrFrm() const { return MatrFrm_; }
    short MatrSize() const { return MatrSize_; }

private:
    // Load handler: an empty 2 by 2 matrix and two empty names.
    void Form_Load();
    // Resize handler: title band and grid in per cent of the client area.
    void layoutClient();
    // Fits each column to its heading and its widest value.
    void fitColumns();
    // The title line in MatrixDescription, cut to the label's width.
    void showTitle();
    bool eventFilter(QObject* watched, QEvent* event) override;

    zefo::DMatrix Matr_;
    zefo::TextArray MatrNames_;
    short MatrSize_ = 0;
    QString title_;

    QWidget* client_ = nullptr;
    QLabel* MatrixDescription_ = nullptr;
    QTableView* MatrFrm_ = nullptr;
    zefo::MatrixModel* model_ = nullptr;
};
