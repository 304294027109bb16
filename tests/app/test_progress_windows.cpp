// The progress window's pulse rule and its single instance, and the
// cycle-log window: loaded on first use with an empty log, appended to
// exactly, cleared only when it is loaded anew after the user closed it.
#include "app/QtHost.h"
#include "app/frmDebugP.h"
#include "app/frmFeedback.h"

#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

class TestProgressWindows : public QObject {
    Q_OBJECT

private slots:
    void levelRunsUpAndDownInFiftyTwoTicks() {
        QList<int> expected;
        for (int l = 10; l <= 260; l += 10) expected << l;
        // Starts at 250 so that the peak of 260 occurs once: 26 values up and 26 down to 0 make
        // the 52 ticks.
        for (int l = 250; l >= 0; l -= 10) expected << l;
        QCOMPARE(expected.size(), 52);
        short level = 0;
        bool down = true;  // kept from an earlier load: the first tick corrects it
        // The second round goes on with the level and direction the first one left, which shows
        // that the pulse repeats without a reset.
        for (int cycle = 0; cycle < 2; ++cycle) {
            QList<int> got;
            for (int t = 0; t < 52; ++t) {
                frmFeedback::StepLevel(level, down);
                got << level;
            }
            QCOMPARE(got, expected);
        }
    }

    void colourHasBlue200AndCapsAt255_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<QColor>("colour");
        // 260 * 0.999 = 259.74 and 260 * 0.99 = 257.4, so both channels hit the cap.
        QTest::newRow("top of the pulse") << 260 << 0.999 << 0.99 << QColor(255, 255, 200);
        // 260 * 0.98 = 254.8 gives 255 by rounding, not by the cap.
        QTest::newRow("just under the cap") << 260 << 0.98 << 0.5 << QColor(255, 130, 200);
        // The products are exactly 2.5 and 7.5. Rounding halves up would give 3 and 8, truncating
        // 2 and 7.
        QTest::newRow("halves to even") << 10 << 0.25 << 0.75 << QColor(2, 8, 200);
        QTest::newRow("level zero") << 0 << 0.7 << 0.3 << QColor(0, 0, 200);
        QTest::newRow("middle") << 130 << 0.5 << 0.1 << QColor(65, 13, 200);
    }
    void colourHasBlue200AndCapsAt255() {
        QFETCH(int, level);
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(QColor, colour);
        QCOMPARE(frmFeedback::PulseColor(short(level), r1, r2), colour);
    }

    void progressWindowIsSingleAndRestartsAtEachLoad() {
        QMdiArea area;
        area.show();
        // Declared after the area, so it is destroyed first, while the area it points to still
        // exists.
        QtHost host(&area, &area);
        frmFeedback* first = host.loadProgress();
        QCOMPARE(first->windowTitle(), QStringLiteral("Feedback: What's Going On?"));
        QCOMPARE(first->lblAnalyze()->text(), QStringLiteral("    Analyzing... Please Wait"));
        QCOMPARE(first->Timer1()->interval(), 10);
        QVERIFY(first->Timer1()->isActive());
        QCOMPARE(host.loadProgress(), first);
        host.setProgressText("... Initializing Matrices");
        host.showProgress();
        QCOMPARE(first->stepText(), QStringLiteral("... Initializing Matrices"));
        QCOMPARE(area.subWindowList().size(), 1);
        // Waits until the pulse has visibly left 0; otherwise the check for 0 after the reload
        // would prove nothing. The test uses >= because polling can miss the exact value 30.
        QVERIFY(QTest::qWaitFor([&] { return first->ColorLevel() >= 30; }));

        host.unloadProgress();
        QVERIFY(!host.progressWindow());
        QCOMPARE(area.subWindowList().size(), 0);
        // Setting the text loads a new window; its pulse starts at 0 again.
        host.setProgressText("... Lindeman");
        QVERIFY(host.progressWindow());
        // The test runs no events between the load and this read, so a timer tick cannot have
        // raised the level yet.
        QCOMPARE(host.progressWindow()->ColorLevel(), short(0));
        QCOMPARE(host.progressWindow()->stepText(), QStringLiteral("... Lindeman"));
    }

    void progressWindowStaysNormalBesideAMaximisedViewer() {
        QMdiArea area;
        area.resize(300, 300);  // narrower than the progress window
        area.show();
        QtHost host(&area, &area);
        host.showMatrix(zefo::DMatrix(0, 1, 0, 1), zefo::TextArray(0, 1), "Transfer", "", true);
        frmFeedback* progress = host.loadProgress();
        // Lets pending activation and layout events take effect, so a late change of size or state
        // would be caught below.
        QCoreApplication::processEvents();
        QVERIFY(!progress->isMaximized());
        QCOMPARE(progress->size(), progress->sizeHint());
        // Centring a window wider than the area would give a negative x and hide its left edge.
        QVERIFY(progress->x() >= 0 && progress->y() >= 0);
    }

    // A text set is painted before the step it announces, even when that
    // step does not yield and the last yield was too recent to pump events.
    void progressTextIsPaintedAtOnce() {
        QMdiArea area;
        area.resize(800, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QtHost host(&area, &area);
        host.loadProgress();
        QCoreApplication::processEvents();
        PaintCounter paints;
        host.progressWindow()->txtFdBk()->viewport()->installEventFilter(&paints);
        host.yield();
        host.setProgressText("... Saving Partial Feeding Matrix in Excel");
        QVERIFY(paints.count > 0);
        const int before = paints.count;
        host.yield();  // throttled: no events pumped
        host.setProgressText("... Partial Host Matrix");
        QVERIFY(paints.count > before);
    }

    // The cycle log opens wholly inside the client area, also in a main
    // window smaller than the log's own size.
    void cycleLogOpensInsideTheClientArea() {
        QMdiArea area;
        area.resize(420, 380);
        area.show();
        QtHost host(&area, &area);
        host.loadProgress();
        host.showMatrix(zefo::DMatrix(0, 1, 0, 1), zefo::TextArray(0, 1), "Transfer", "", true);
        host.showCycleLog();
        QCoreApplication::processEvents();
        QVERIFY2(area.viewport()->rect().contains(host.cycleLogWindow()->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(host.cycleLogWindow()->x()).arg(host.cycleLogWindow()->y())
                                .arg(host.cycleLogWindow()->width()).arg(host.cycleLogWindow()->height())));
    }

    void cycleLogKeepsItsTextUntilClosed() {
        QMdiArea area;
        area.show();
        QtHost host(&area, &area);
        host.showCycleLog();
        frmDebugP* log = host.cycleLogWindow();
        QVERIFY(log && log->isVisible());
        QCOMPARE(log->windowTitle(), QStringLiteral("Cycle Debug"));
        QCOMPARE(log->logText(), QString());
        host.appendCycleLog("first search\n");
        // A piece without a newline must stay open, so that the next one continues the same line.
        host.appendCycleLog("1 2 ");
        host.appendCycleLog("3\n");
        // A second search without closing: its lines follow in the same text.
        host.showCycleLog();
        QCOMPARE(host.cycleLogWindow(), log);
        host.appendCycleLog("second search\n");
        // Compared before events are processed: the log text must be complete at once, while the
        // editor is checked only afterwards.
        QCOMPARE(log->logText(), QStringLiteral("first search\n1 2 3\nsecond search\n"));
        QCoreApplication::processEvents();
        QCOMPARE(log->txtLoopLog()->toPlainText(), QStringLiteral("first search\n1 2 3\nsecond search\n"));
        QVERIFY(log->txtLoopLog()->isReadOnly());

        // Closed by the user: the next search starts with an empty log.
        log->close();
        // The window may go only after close() returns, so this waits for the host to forget it.
        // The old pointer is not used from here on.
        QVERIFY(QTest::qWaitFor([&] { return !host.cycleLogWindow(); }));
        host.showCycleLog();
        QVERIFY(host.cycleLogWindow());
        QCOMPARE(host.cycleLogWindow()->logText(), QString());
    }

    void cycleLogTakesMillionsOfCharacters() {
        QMdiArea area;
        area.show();
        QtHost host(&area, &area);
        host.showCycleLog();
        const std::string line = "cycle 12 7 3 19 4 length 5\n";
        qsizetype total = 0;
        for (int i = 0; i < 100000; ++i) {
            host.appendCycleLog(line);
            total += qsizetype(line.size());
            // Runs events after every thousandth line, so display updates mix with the appends.
            // The last run is at i = 99000, leaving 999 lines appended after it.
            if (i % 1000 == 0) QCoreApplication::processEvents();
        }
        const QString text = host.cycleLogWindow()->logText();
        QCOMPARE(text.size(), total);
        QVERIFY(text.endsWith(QString::fromStdString(line)));
        // Each of the 100000 newlines ends a block, and the empty block after the last one makes
        // 100001.
        QCOMPARE(host.cycleLogWindow()->txtLoopLog()->blockCount(), 100001);
    }
};

QTEST_MAIN(TestProgressWindows)
#include "test_progress_windows.moc"
