// The workbook frame both programs use: what it visits, saves and records,
// and how it ends when a step fails, skipped or not.
#include "base/workbook/WorkbookFrame.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <QtTest>

#include <stdexcept>

namespace {

// This path is the key in the office's file table, the path the visit opens and the record whose
// saves are counted, so the three must stay equal.
const std::filesystem::path kBook = "/n/net.xls";

// What one frame did, in the order it happened.
struct Trace {
    // The passes, the beforeQuit hook, the cursor callback and the catch block all append here, so
    // one list comparison checks both what ran and in which order.
    QStringList events;
    zefo::FailureLog log;
};

enum class Setup { Plain, NoStart, NoFile, FailingWork, FailingWorkUnskipped, SaveAs, AlertsAndCursor };

}  // namespace

// QTest columns carry values in a QVariant, so the enum must be known to Qt's meta-type system.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestWorkbookFrame : public QObject {
    Q_OBJECT
private slots:
    void frames_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("failedSteps");
        QTest::addColumn<int>("saves");
        // The sheet "other" matches no pass and so leaves no event. The events show the sheet's
        // own spelling, MAIN, although the pass asks for "main".
        QTest::newRow("both passes in turn, the names matched case-blind, one save")
            << Setup::Plain << QStringList{"main MAIN", "flows Flows", "before quit opened"} << QStringList{} << 1;
        QTest::newRow("an office that cannot start: nothing to visit, the last work still runs")
            << Setup::NoStart << QStringList{"before quit"} << QStringList{"start the spreadsheet application"} << 0;
        QTest::newRow("a workbook that cannot open leaves nothing to visit")
            << Setup::NoFile << QStringList{"before quit"} << QStringList{"open the workbook"} << 0;
        // "main MAIN" is still among the events because the failing work notes its sheet before it
        // throws.
        QTest::newRow("a failing pass is skipped, the next one runs, the workbook is saved")
            << Setup::FailingWork << QStringList{"main MAIN", "flows Flows", "before quit opened"}
            << QStringList{"read the sheet main"} << 1;
        // "before quit" is absent: an unskipped failure leaves the frame without running that
        // hook, and it reaches the caller instead of the log.
        QTest::newRow("unskipped, the failure ends the frame and nothing is saved")
            << Setup::FailingWorkUnskipped << QStringList{"main MAIN", "thrown"} << QStringList{} << 0;
        // The 0 counts saves of the opened workbook; that the new name exists is checked
        // separately at the end.
        QTest::newRow("the template saved under another name stays as it was")
            << Setup::SaveAs << QStringList{"main MAIN", "flows Flows", "before quit opened"} << QStringList{} << 0;
        QTest::newRow("the wait cursor from the start and back at the end")
            << Setup::AlertsAndCursor
            << QStringList{"cursor on", "main MAIN", "flows Flows", "before quit opened", "cursor off"}
            << QStringList{} << 1;
    }
    void frames() {
        QFETCH(Setup, setup);
        QFETCH(QStringList, events);
        QFETCH(QStringList, failedSteps);
        QFETCH(int, saves);

        sheet::MemoryOffice office;
        office.files[kBook].add("MAIN");
        office.files[kBook].add("other");
        office.files[kBook].add("Flows");
        Trace trace;
        zefo::WorkbookVisit visit;
        visit.path = kBook;
        auto note = [&](const char* pass) {
            // The pass name is captured by value because the returned function runs long after
            // note has returned.
            return [&trace, pass](sheet::Sheet& s) {
                trace.events << QString("%1 %2").arg(pass, QString::fromStdString(s.name()));
            };
        };
        visit.passes = {{"main", "read the sheet main", note("main")}, {"flows", "read the sheet flows", note("flows")}};
        visit.save = true;
        visit.beforeQuit = [&](const zefo::VisitOutcome& o) { trace.events << (o.opened ? "before quit opened" : "before quit"); };
        switch (setup) {
        case Setup::Plain: break;
        case Setup::NoStart: office.failStart = true; break;
        case Setup::NoFile: visit.path = "/n/missing.xls"; break;
        case Setup::FailingWork:
        case Setup::FailingWorkUnskipped:
            // The initialiser copies the old work before the assignment replaces it. Captured by
            // reference, the wrapper would call itself without end.
            visit.passes[0].work = [&, main = visit.passes[0].work](sheet::Sheet& s) {
                main(s);
                throw std::runtime_error("type mismatch");
            };
            // The two failing setups share their work and differ only in this flag.
            visit.skipFailures = setup == Setup::FailingWork;
            break;
        case Setup::SaveAs: visit.saveAs = "/n/new.xls"; break;
        case Setup::AlertsAndCursor:
            visit.alertsOff = true;
            visit.showWait = true;
            visit.waitCursor = [&](bool on) { trace.events << (on ? "cursor on" : "cursor off"); };
            break;
        }
        try {
            zefo::visitWorkbook(office, trace.log, visit);
        } catch (const std::runtime_error&) {
            // Added after the frame has unwound, so it follows whatever the frame noted on its way
            // out.
            trace.events << "thrown";
        }

        QCOMPARE(trace.events, events);
        QStringList failed;
        for (const zefo::Failure& f : trace.log.entries()) failed << QString::fromStdString(f.step);
        QCOMPARE(failed, failedSteps);
        QCOMPARE(office.files[kBook].saves, saves);
        // Looked up with count because operator[] would create the very entry whose absence is
        // tested.
        QCOMPARE(office.files.count("/n/new.xls"), std::size_t(setup == Setup::SaveAs ? 1 : 0));
        // Holds for each setup, the thrown failure and the failed start included: an instance that
        // was started must also be quit.
        QCOMPARE(office.instancesQuit, office.instancesStarted);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookFrame)
#include "test_workbook_frame.moc"
