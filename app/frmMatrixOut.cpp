#include "app/frmMatrixOut.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zefo {

// The grid's cells over the viewer's own copy: rows are the first index of
// the matrix (1..n), columns the second; the headings are the header data.
// A model instead of one item per cell keeps large matrices cheap to show.
class MatrixModel : public QAbstractTableModel {
public:
    MatrixModel(const DMatrix& values, const TextArray& names, QObject* parent)
        : QAbstractTableModel(parent), values_(values), names_(names) {}

    // Takes the shape of the copy once it is filled.
    void refill(int rows, int cols) {
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole)
            return frmMatrixOut::FormatValue(values_(index.row() + 1, index.column() + 1));
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignBottom));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation, int role) const override {
        if (role == Qt::DisplayRole) {
            // A non-square matrix may have more columns than names.
            const int i = section + 1;
            return frmMatrixOut::Heading(i, i <= names_.ubound() ? names_(i) : std::string());
        }
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

private:
    const DMatrix& values_;
    const TextArray& names_;
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace zefo

namespace {

// Layout of the client area in per cent (the window's own 100 by 100 scale).
constexpr double kTitleWidth = 98, kTitleHeight = 5;
constexpr double kGridTop = 6, kGridLeft = 0, kGridHeight = 93, kGridWidth = 95;

}  // namespace

frmMatrixOut::frmMatrixOut(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    client_ = new QWidget(this);
    MatrixDescription_ = new QLabel(client_);
    MatrixDescription_->setAlignment(Qt::AlignCenter);
    MatrFrm_ = new QTableView(client_);
    model_ = new zefo::MatrixModel(Matr_, MatrNames_, this);
    MatrFrm_->setModel(model_);
    MatrFrm_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MatrFrm_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MatrFrm_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MatrFrm_->setWordWrap(false);
    client_->installEventFilter(this);
    setWidget(client_);
    Form_Load();
    hide();
}

// The grid's model reads the viewer's own copies, which as members end
// before the child widgets do, and a grid being hidden as it closes still
// asks for its headings: the grid lets go of the model first.
frmMatrixOut::~frmMatrixOut() { MatrFrm_->setModel(nullptr); }

void frmMatrixOut::Form_Load() {
    MatrSize_ = 0;
    Matr_.redim(0, 1, 0, 1);
    MatrNames_.redim(0, 1);
}

QString frmMatrixOut::FormatValue(double value) {
    // "0.0000E+00;;0": the empty second section gives negatives the first
    // section's form with a minus sign; the third shows zero as "0".
    if (value == 0.0) return QStringLiteral("0");
    char text[48];
    std::snprintf(text, sizeof text, "%.4E", value);
    QString shown = QString::fromLatin1(text);
    const QString mark = QLocale().decimalPoint();
    if (mark != QLatin1String(".")) shown.replace(u'.', mark);
    return shown;
}

QString frmMatrixOut::Heading(int i, const std::string& name) {
    return QString::number(i) + QStringLiteral("- ") + QString::fromStdString(name);
}

void frmMatrixOut::InitMatr(const zefo::DMatrix& values, const zefo::TextArray& names,
                            const QString& caption, const QString& title) {
    hide();
    // Copies first, checked against each other, so that a failure leaves the
    // window as it was (hidden, still the empty matrix of its Load handler).
    const int n = values.ubound1();
    const int cols = values.ubound2();
    if (values.lbound1() > std::min(n, 1) || values.lbound2() > std::min(cols, 1))
        throw zefo::IndexError("matrix not used from index 1");
    if (n > 0) (void)names(n);
    zefo::DMatrix copy = values;
    zefo::TextArray nameCopy = names;
    Matr_ = std::move(copy);
    MatrNames_ = std::move(nameCopy);
    MatrSize_ = short(n);

    model_->refill(n, cols);
    fitColumns();

    setWindowTitle(caption);
    title_ = title;
    showTitle();
    // Shown in the state it was made in, minimised (among the icons of the
    // client area); a caller may change the state afterwards.
    showMinimized();
}

namespace {

// The shape of a value as FormatValue shows it, without formatting it: 0 for
// "0", else 1 plus 1 for a sign plus 2 for a third exponent digit (1E+100,
// rounded, and up; below 1E-99). Values of one shape show texts of one
// length that differ only in their digits, which are equally wide.
int shapeOf(double value) {
    if (value == 0.0) return 0;
    const double size = std::fabs(value);
    return 1 + (value < 0 ? 1 : 0) + (size >= 9.99995e99 || size < 9.99995e-100 ? 2 : 0);
}
constexpr int kShapes = 5;

}  // namespace

// Makes each column as wide as its heading and its widest value. Measuring
// every cell the way the grid would costs a run of a large network seconds,
// with one viewer per analysed compartment; instead one cell of each shape
// of value the column holds is measured (see shapeOf), at most five.
void frmMatrixOut::fitColumns() {
    const int rows = model_->rowCount();
    const int cols = model_->columnCount();
    QHeaderView* header = MatrFrm_->horizontalHeader();
    // The grid adds its line to a cell's own width, as it does when it fits
    // a column itself.
    const int line = MatrFrm_->showGrid() ? 1 : 0;
    for (int c = 0; c < cols; ++c) {
        std::array<int, kShapes> rowOf;
        rowOf.fill(-1);
        for (int r = 0; r < rows; ++r) {
            int& first = rowOf[std::size_t(shapeOf(Matr_(r + 1, c + 1)))];
            if (first < 0) first = r;
        }
        int width = header->sectionSizeHint(c);
        for (int r : rowOf)
            if (r >= 0) width = std::max(width, MatrFrm_->sizeHintForIndex(model_->index(r, c)).width() + line);
        MatrFrm_->setColumnWidth(c, width);
    }
}

int frmMatrixOut::gridRows() const { return model_->rowCount() + 1; }
int frmMatrixOut::gridCols() const { return model_->columnCount() + 1; }

QString frmMatrixOut::gridText(int row, int col) const {
    if (row == 0 && col == 0) return {};
    if (row == 0) return model_->headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
    if (col == 0) return model_->headerData(row - 1, Qt::Vertical, Qt::DisplayRole).toString();
    return model_->data(model_->index(row - 1, col - 1), Qt::DisplayRole).toString();
}

Qt::Alignment frmMatrixOut::gridAlignment(int row, int col) const {
    QVariant a;
    if (row == 0 && col == 0) return {};
    if (row == 0) a = model_->headerData(col - 1, Qt::Horizontal, Qt::TextAlignmentRole);
    else if (col == 0) a = model_->headerData(row - 1, Qt::Vertical, Qt::TextAlignmentRole);
    else a = model_->data(model_->index(row - 1, col - 1), Qt::TextAlignmentRole);
    return a.value<Qt::Alignment>();
}

QString frmMatrixOut::titleText() const { return title_; }

bool frmMatrixOut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) layoutClient();
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmMatrixOut::layoutClient() {
    // Not when minimised: the layout stays as it was until the window is
    // restored and has a client area again.
    const int w = client_->width(), h = client_->height();
    if (w <= 0 || h <= 0 || isMinimized()) return;
    const auto x = [w](double units) { return int(std::lround(units * w / 100.0)); };
    const auto y = [h](double units) { return int(std::lround(units * h / 100.0)); };
    // The title band is a share of the height, but never lower than one line
    // of its text: in a low window (tiled, say) the grid moves down instead
    // of running under the title.
    const int band = std::max(y(kTitleHeight), MatrixDescription_->fontMetrics().height() + 2);
    const int gridTop = std::max(y(kGridTop), band + 1);
    MatrixDescription_->setGeometry(0, 0, x(kTitleWidth), band);
    MatrFrm_->setGeometry(x(kGridLeft), gridTop, x(kGridWidth), std::max(0, std::min(y(kGridHeight), h - gridTop)));
    showTitle();
}

void frmMatrixOut::showTitle() {
    // A title wider than its label is cut at its end, not at both sides, and
    // shown whole in the tooltip.
    const QFontMetrics metrics = MatrixDescription_->fontMetrics();
    const int room = std::max(0, MatrixDescription_->width() - 4);
    const bool fits = metrics.horizontalAdvance(title_) <= room;
    MatrixDescription_->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    MatrixDescription_->setText(fits ? title_ : metrics.elidedText(title_, Qt::ElideRight, room));
    MatrixDescription_->setToolTip(fits ? QString() : title_);
}
