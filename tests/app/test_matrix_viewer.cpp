// The matrix viewer: the number format "0.0000E+00;;0" in the user's locale,
// the "i- name" headings and alignments, the private copy, the layout in per
// cent, what a viewer of a matrix that was never allocated does, and the
// viewers of a run restored, cascaded and tiled.
#include "FontSizes.h"
#include "app/QtHost.h"
#include "app/frmMain.h"
#include "app/frmMatrixOut.h"

#include <QLabel>
#include <QLocale>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTableView>
#include <QtTest>

using zefo::DMatrix;
using zefo::TextArray;

namespace {

// The bounds run from 0 to 3, but only indices 1 to 3 carry data. The four values cover an
// ordinary number, a small one, a negative one and a three-digit exponent; the entries not set are
// expected to show as "0".
DMatrix matrix3() {
    DMatrix m(0, 3, 0, 3);
    m(1, 1) = 1234.5;
    m(1, 2) = 0.000123;
    m(2, 3) = -1;
    m(3, 1) = 1E-120;
    return m;
}

// A 20-compartment matrix, enough rows to fill any window.
DMatrix matrix20() {
    DMatrix m(0, 20, 0, 20);
    for (int i = 1; i <= 20; ++i) m(i, 21 - i) = i;
    return m;
}
TextArray names20() {
    TextArray n(0, 20);
    for (int i = 1; i <= 20; ++i) n(i) = "Compartment " + std::to_string(i);
    return n;
}

// The viewer shows its title line whole above its grid, and the grid at
// least `rows` rows of values below its heading.
bool usable(frmMatrixOut* v, int rows) {
    QTableView* grid = v->MatrFrm();
    QLabel* title = v->MatrixDescription();
    const bool titleClear = title->height() >= title->fontMetrics().height() && grid->y() > title->geometry().bottom();
    const int shown = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    if (!titleClear || shown < rows) qWarning("%s: grid %d rows, title %d high", qPrintable(v->windowTitle()), shown, title->height());
    return titleClear && shown >= rows;
}

// Uses the same bounds as matrix3(), with element 0 left unset, so that names3()(i) belongs to row
// and column i.
TextArray names3() {
    TextArray n(0, 3);
    n(1) = "Plants";
    n(2) = "Bacteria";
    n(3) = "Detritus";
    return n;
}

}  // namespace

class TestMatrixViewer : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;

private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatsValues_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("positive") << "C" << 1234.5 << "1.2345E+03";
        QTest::newRow("small") << "C" << 0.000123 << "1.2300E-04";
        QTest::newRow("negative") << "C" << -1.0 << "-1.0000E+00";
        // The exponent has at least two digits and grows to three when needed.
        QTest::newRow("three-digit exponent") << "C" << 1E-120 << "1.0000E-120";
        QTest::newRow("large") << "C" << 6.02214e23 << "6.0221E+23";
        // Rounding 9.99996 to four decimals gives 10.0000, so the mantissa has to go back to
        // 1.0000 and the exponent up by one.
        QTest::newRow("rounds up a digit") << "C" << 9.99996 << "1.0000E+01";
        QTest::newRow("zero") << "C" << 0.0 << "0";
        // Negative zero has to take the zero section of the format and show no sign.
        QTest::newRow("negative zero") << "C" << -0.0 << "0";
        QTest::newRow("comma locale") << "de_DE" << 1234.5 << "1,2345E+03";
        QTest::newRow("comma locale negative") << "de_DE" << -0.000123 << "-1,2300E-04";
        QTest::newRow("comma locale zero") << "de_DE" << 0.0 << "0";
    }
    void formatsValues() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, shown);
        // FormatValue takes no locale, so the default has to be set before the call.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(frmMatrixOut::FormatValue(value), shown);
    }

    // Each column is as wide as the grid itself would make it by measuring
    // every cell: its widest value (a sign, a third exponent digit) or its
    // heading, whichever is wider.
    void columnsFitTheirWidestValue() {
        const std::vector<double> shapes{0.0, 1.5, -2.5, 9.99996e99, -5e-101, 1e-99, -0.0, 3e100};
        const int n = int(shapes.size());
        DMatrix m(0, n, 0, n);
        TextArray names(0, n);
        for (int i = 1; i <= n; ++i) {
            names(i) = i == 2 ? "A NAME WIDER THAN ANY VALUE OF ITS COLUMN" : "C";
            // Column j holds the shapes rotated, so each column's widest
            // value sits in another row.
            for (int j = 1; j <= n; ++j) m(i, j) = i <= j ? shapes[std::size_t((i + j) % n)] : 0.0;
        }
        frmMatrixOut viewer;
        viewer.InitMatr(m, names, QStringLiteral("Input"), QStringLiteral("Input analysis"));
        QTableView* grid = viewer.MatrFrm();
        std::vector<int> fitted;
        for (int c = 0; c < n; ++c) fitted.push_back(grid->columnWidth(c));
        grid->horizontalHeader()->setResizeContentsPrecision(-1);  // every row
        grid->resizeColumnsToContents();
        for (int c = 0; c < n; ++c) QCOMPARE(fitted[std::size_t(c)], grid->columnWidth(c));
    }

    void fillsGridWithHeadingsAndAlignments() {
        TextArray names = names3();
        names(3) = "";  // an empty name gives the number and the dash alone
        frmMatrixOut viewer;
        viewer.InitMatr(matrix3(), names, QStringLiteral("Transfer"), QStringLiteral("Flows"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Transfer"));
        QCOMPARE(viewer.titleText(), QStringLiteral("Flows"));
        QCOMPARE(viewer.MatrixDescription()->alignment(), Qt::AlignCenter);
        QCOMPARE(viewer.MatrSize(), short(3));
        // Three data rows and the heading row make four; the columns count the same way.
        QCOMPARE(viewer.gridRows(), 4);
        QCOMPARE(viewer.gridCols(), 4);
        QCOMPARE(viewer.gridText(0, 0), QString());
        // The list starts at 0 and the grid's data at 1, hence headings[i - 1]. The same text
        // heads row i and column i.
        const QStringList headings{"1- Plants", "2- Bacteria", "3- "};
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(viewer.gridText(0, i), headings[i - 1]);
            QCOMPARE(viewer.gridText(i, 0), headings[i - 1]);
            QCOMPARE(viewer.gridAlignment(0, i), Qt::AlignLeft | Qt::AlignVCenter);
            QCOMPARE(viewer.gridAlignment(i, 0), Qt::AlignLeft | Qt::AlignVCenter);
        }
        // Row = first index (source), column = second (target).
        QCOMPARE(viewer.gridText(1, 1), QStringLiteral("1.2345E+03"));
        QCOMPARE(viewer.gridText(1, 2), QStringLiteral("1.2300E-04"));
        QCOMPARE(viewer.gridText(2, 3), QStringLiteral("-1.0000E+00"));
        QCOMPARE(viewer.gridText(3, 1), QStringLiteral("1.0000E-120"));
        QCOMPARE(viewer.gridText(2, 1), QStringLiteral("0"));
        // Values sit at the bottom of their cell, whereas headings are centred vertically.
        QCOMPARE(viewer.gridAlignment(2, 3), Qt::AlignLeft | Qt::AlignBottom);
    }

    void keepsPrivateCopies() {
        DMatrix m = matrix3();
        TextArray names = names3();
        frmMatrixOut a, b;
        a.InitMatr(m, names, QStringLiteral("A"), QString());
        // The matrix and the names change after a was filled and before b is. The old values in a
        // prove the copy, and the 7 in b proves that the change really took place.
        m(1, 1) = 7;
        names(1) = "Changed";
        b.InitMatr(m, names, QStringLiteral("B"), QString());
        QCOMPARE(a.gridText(1, 1), QStringLiteral("1.2345E+03"));
        QCOMPARE(a.gridText(0, 1), QStringLiteral("1- Plants"));
        QCOMPARE(b.gridText(1, 1), QStringLiteral("7.0000E+00"));
    }

    void emptyMatrixGivesTheCornerOnly() {
        frmMatrixOut viewer;
        // Bounds 0 to 0 are an allocated matrix without data rows, so this is no error, unlike the
        // DMatrix() in the next test.
        viewer.InitMatr(DMatrix(0, 0, 0, 0), TextArray(0, 0), QStringLiteral("Empty"), QString());
        QCOMPARE(viewer.gridRows(), 1);
        QCOMPARE(viewer.gridCols(), 1);
        QCOMPARE(viewer.gridText(0, 0), QString());
    }

    void failuresLeaveTheViewerHiddenAndUnchanged() {
        frmMatrixOut viewer;
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError,
                                 viewer.InitMatr(DMatrix(), names3(), QStringLiteral("X"), QString()));
        // Names end at index 2 while the matrix has three rows, so the third heading has no name
        // to read.
        TextArray shortNames(0, 2);
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError,
                                 viewer.InitMatr(matrix3(), shortNames, QStringLiteral("X"), QString()));
        QVERIFY(!viewer.isVisible());
        // A size of 0 and a single grid row are the state of a new viewer, so a failed InitMatr
        // must not leave a half-filled grid behind.
        QCOMPARE(viewer.MatrSize(), short(0));
        QCOMPARE(viewer.gridRows(), 1);
    }

    void hostShowsViewersMinimisedOrMaximised() {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        QtHost host(&area, &area);
        // The last argument decides how the child appears: false minimised, true maximised. It
        // also decides below whether a viewer whose filling failed stays in the area.
        host.showMatrix(matrix3(), names3(), "Partial Feeding", "G", false);
        host.showMatrix(matrix3(), names3(), "Transfer", "Flows", true);
        const QList<QMdiSubWindow*> children = area.subWindowList();
        QCOMPARE(children.size(), 2);
        QVERIFY(children[0]->isVisible() && children[0]->isMinimized());
        QVERIFY(children[1]->isVisible() && children[1]->isMaximized());
        QCOMPARE(children[1]->windowTitle(), QStringLiteral("Transfer"));

        // The reader's viewer of a matrix never allocated: an empty window is
        // shown and the failure goes to the caller.
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, host.showMatrix(DMatrix(), TextArray(), "Transfer", "", true));
        QCOMPARE(area.subWindowList().size(), 3);
        auto* empty = qobject_cast<frmMatrixOut*>(area.subWindowList().last());
        QVERIFY(empty && empty->isMaximized());
        QCOMPARE(empty->gridRows(), 1);
        // Anyone else's failed viewer is not left behind unseen.
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, host.showMatrix(DMatrix(), TextArray(), "Residual", "", false));
        // A deletion queued with deleteLater waits for the event loop, to which this test does not
        // return. Sending those events by hand lets the count below see the area without the
        // failed viewer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 3);
    }

    // A tall enough window lays out in per cent of its client area; a low
    // one (tiled, say) keeps one line of title above the grid, and a title
    // wider than the window is cut at its end and shown whole in the tooltip.
    void laysOutInPerCentAndNotWhenMinimised() {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto* viewer = new frmMatrixOut;
        area.addSubWindow(viewer);
        viewer->InitMatr(matrix3(), names3(), QStringLiteral("V"), QStringLiteral("title"));
        viewer->showNormal();
        viewer->widget()->resize(400, 500);
        QCoreApplication::processEvents();
        const QRect grid = viewer->MatrFrm()->geometry();
        QCOMPARE(grid, QRect(0, 30, 380, 465));  // 95 % by 93 % below a 6 % band
        QCOMPARE(viewer->MatrixDescription()->width(), 392);
        viewer->showMinimized();
        QCoreApplication::processEvents();
        QCOMPARE(viewer->MatrFrm()->geometry(), grid);

        viewer->showNormal();
        viewer->widget()->resize(200, 100);
        QCoreApplication::processEvents();
        QLabel* title = viewer->MatrixDescription();
        QVERIFY(title->height() >= title->fontMetrics().height());
        QVERIFY(viewer->MatrFrm()->y() > title->geometry().bottom());
        QVERIFY(viewer->MatrFrm()->geometry().bottom() < 100);

        const QString wide = QStringLiteral("Transfer Matrix: flows from row-Compartment to column-Compartment");
        viewer->InitMatr(matrix3(), names3(), QStringLiteral("V"), wide);
        viewer->showNormal();
        viewer->widget()->resize(200, 100);
        QCoreApplication::processEvents();
        QVERIFY2(title->text().startsWith(QStringLiteral("Transfer")), qPrintable(title->text()));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
        QCOMPARE(title->toolTip(), wide);
        QCOMPARE(viewer->titleText(), wide);
    }

    // The windows of a run as the user finds them: the flow matrix
    // maximised as it was read, a viewer per result minimised. Restored,
    // cascaded or tiled, each shows its title above a grid of several rows,
    // and a size the user gives a viewer is kept; at a larger font too.
    void viewersRestoreCascadeAndTileUsable_data() { zefo::test::addFontSizeRows(); }
    void viewersRestoreCascadeAndTileUsable() {
        QFETCH(qreal, points);
        const zefo::test::FontSize font(points);
        frmMain form;
        form.resize(1200, 1000);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QtHost& host = form.host();
        QMdiArea* area = form.mdiArea();
        host.showMatrix(matrix20(), names20(), "Transfer", "Transfer Matrix: flows from row-Compartment to column-Compartment", true);
        for (int i = 0; i < 12; ++i) {
            host.showMatrix(matrix20(), names20(), "Result " + std::to_string(i), "Matrix", false);
            if (i == 4) {
                host.setProgressText("... working");
                host.showProgress();
                host.focusProgress();
            }
        }
        host.unloadProgress();
        QCoreApplication::processEvents();
        QList<frmMatrixOut*> viewers;
        for (QMdiSubWindow* child : area->subWindowList()) viewers << qobject_cast<frmMatrixOut*>(child);
        QCOMPARE(viewers.size(), 13);
        QVERIFY(viewers[0]->isMaximized());
        QVERIFY(usable(viewers[0], 10));
        for (int i = 1; i < 13; ++i) QVERIFY(viewers[i]->isMinimized());

        // Restored: the usual share of the client area, each a step further.
        viewers[3]->showNormal();
        viewers[4]->showNormal();
        QCoreApplication::processEvents();
        QVERIFY(viewers[0]->isMaximized());
        QVERIFY(usable(viewers[3], 5));
        QVERIFY(viewers[3]->width() >= area->viewport()->width() / 2);
        QVERIFY(viewers[4]->pos() != viewers[3]->pos());
        QVERIFY(area->viewport()->rect().contains(viewers[4]->geometry()));
        // The size the user gives it stays through minimising and restoring.
        viewers[3]->setGeometry(40, 30, 420, 330);
        viewers[3]->showMinimized();
        viewers[3]->showNormal();
        QCOMPARE(viewers[3]->geometry(), QRect(40, 30, 420, 330));

        form.mnuWindowCascade_Click();
        QCoreApplication::processEvents();
        for (frmMatrixOut* v : viewers) {
            QVERIFY2(!v->isMinimized() && !v->isMaximized(), qPrintable(v->windowTitle()));
            QVERIFY2(usable(v, 5), qPrintable(v->windowTitle()));
            QVERIFY(area->viewport()->rect().contains(v->geometry()));
        }
        for (bool horizontal : {true, false}) {
            if (horizontal) form.mnuWindowTileHorizontal_Click();
            else form.mnuWindowTileVertical_Click();
            QCoreApplication::processEvents();
            for (frmMatrixOut* v : viewers) QVERIFY2(usable(v, 2), qPrintable(v->windowTitle()));
        }
    }
};

QTEST_MAIN(TestMatrixViewer)
#include "test_matrix_viewer.moc"
