// The matrix viewer: the number format "0.0000E+00;;0" in the user's locale,
// the "i- name" headings and alignments, the private copy, the layout in per
// cent, and what a viewer of a matrix that was never allocated does.
#include "app/QtHost.h"
#include "app/frmMatrixOut.h"

#include <QLabel>
#include <QLocale>
#include <QMdiArea>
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

// Most tests work on a viewer alone; the last two put it into a QMdiArea, because minimising,
// maximising and the layout need a real child window.
class TestMatrixViewer : public QObject {
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process. cleanup() runs after every test, also after
    // a failed one, so a German locale cannot reach the next test.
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

    void laysOutInPerCentAndNotWhenMinimised() {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        // Created with new because the area takes ownership of the child window.
        auto* viewer = new frmMatrixOut;
        area.addSubWindow(viewer);
        viewer->InitMatr(matrix3(), names3(), QStringLiteral("V"), QStringLiteral("title"));
        viewer->showNormal();
        viewer->widget()->resize(400, 200);
        // Lets pending resize and layout events arrive before the geometry is read.
        QCoreApplication::processEvents();
        const QRect grid = viewer->MatrFrm()->geometry();
        // For 400 by 200 this is 0.95 * 400 = 380 wide and 0.93 * 200 = 186 high, starting at 0.06
        // * 200 = 12.
        QCOMPARE(grid, QRect(0, 12, 380, 186));  // 95 % by 93 % below a 6 % band
        // The title is wider than the grid: 98 % of 400 is 392.
        QCOMPARE(viewer->MatrixDescription()->width(), 392);
        viewer->showMinimized();
        QCoreApplication::processEvents();
        // Minimising shrinks the window, but the grid has to keep its last geometry.
        QCOMPARE(viewer->MatrFrm()->geometry(), grid);
        viewer->showNormal();
        viewer->widget()->resize(200, 100);
        QCoreApplication::processEvents();
        // At half the size every measure halves, which shows that the layout follows the window
        // again once it is restored.
        QCOMPARE(viewer->MatrFrm()->geometry(), QRect(0, 6, 190, 93));
    }
};

QTEST_MAIN(TestMatrixViewer)
#include "test_matrix_viewer.moc"
