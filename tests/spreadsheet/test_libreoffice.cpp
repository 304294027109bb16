// The spreadsheet layer against a real LibreOffice, started by the tests:
// round trips in each format, texts kept as texts, formatting, sheet
// deletion, errors that name file and operation, a killed or hung office,
// and nothing left behind when the office object goes.
#include "platform/spreadsheet/libreoffice/Inspect.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <com/sun/star/table/BorderLineStyle.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using sheet::Value;

namespace {

using zefo::test::bytesOf;

// A writable copy of a fixture (the fixtures themselves are read-only).
fs::path copyFixture(const QTemporaryDir& dir, const std::string& name, const std::string& as = {}) {
    // An empty as keeps the fixture's own name. Tests that share the folder pass different names
    // where they must not meet each other's changes.
    const fs::path to = fs::path(dir.path().toStdString()) / (as.empty() ? name : as);
    fs::copy_file(fs::path(ZEFO_FIXTURES) / name, to, fs::copy_options::overwrite_existing);
    // copy_file carries the permissions over, so a copy of a read-only fixture would be read-only
    // too and a save into it could fail.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
    return to;
}

// Names are compared by sameSheetName, not by ==, so "flows" finds a sheet stored as "FLOWS".
// Returns null when no sheet matches.
sheet::Sheet* findSheet(sheet::Workbook& book, std::string_view name) {
    for (sheet::Sheet* s : book.sheets())
        if (sheet::sameSheetName(s->name(), name)) return s;
    return nullptr;
}

std::vector<std::string> sheetNames(sheet::Workbook& book) {
    std::vector<std::string> names;
    for (sheet::Sheet* s : book.sheets()) names.push_back(s->name());
    return names;
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means gone:
// EPERM would mean it exists but belongs to someone else, and a dead child that nobody has waited
// for still counts as existing.
bool processGone(long pid) { return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }

// Children of this process whose command is the office.
int officeChildren() {
    int count = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Only the all-digit entries of /proc are processes; the others are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        // If the process ends between the listing and this read, line stays empty and the check
        // for the bracket below skips it.
        std::string line;
        std::getline(stat, line);
        // The command stands in brackets and may itself hold spaces or brackets, so the fields
        // after it are found from the last closing one.
        const auto close = line.rfind(')');
        if (close == std::string::npos || line.find("(soffice.bin)") == std::string::npos) continue;
        // Steps over the bracket and the space behind it: "4242 (soffice.bin) S 4100 ..." leaves
        // "S 4100 ...", from which the state is S and the parent 4100.
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == long(getpid())) ++count;
    }
    return count;
}

// Stops at the first lock file and prints its path, so that a failed check tells which document
// was still locked.
bool hasLockFile(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".~lock.", 0) == 0) {
            qWarning("lock file %s", e.path().c_str());
            return true;
        }
    return false;
}

// The first bytes that tell the formats apart: OLE compound file for .xls,
// a zip with the OpenDocument mimetype first for .ods, a zip without it for .xlsx.
bool isFormat(const fs::path& p, const std::string& ext) {
    const std::string b = bytesOf(p);
    if (ext == ".xls") return b.rfind("\xD0\xCF\x11\xE0", 0) == 0;
    const bool zip = b.rfind("PK\x03\x04", 0) == 0;
    // An OpenDocument zip stores its mimetype entry first and uncompressed: 30 bytes of entry
    // header and 8 of the name "mimetype" put the text at offset 38. When it is absent, find gives
    // npos, the largest value, and the comparison is false.
    const bool ods = b.find("application/vnd.oasis.opendocument.spreadsheet") < 100;
    return zip && (ext == ".ods" ? ods : !ods);
}

// Runs f and returns the text of the SpreadsheetError it throws, or an empty string when it throws
// nothing. Other exceptions pass through and fail the test.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const sheet::SpreadsheetError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// One office is started for the whole class and each test takes its own instance from it. The
// tests that kill, stop or destroy an office create a separate one, so the shared office stays
// usable whatever the order of the tests.
class TestLibreOffice : public QObject {
    Q_OBJECT
    std::optional<sheet::LibreOffice> office;
    // Holds the copies and outputs of all tests, so a file left by one test is visible to the next
    // under the same name.
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        office.emplace();
    }
    // Ends the office while the folder still exists. Left to the destructor, dir would go first,
    // since members are destroyed in reverse order of declaration.
    void cleanupTestCase() { office.reset(); }

    void roundTripKeepsValuesAndFormat_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("xls") << "cone_spring.xls";
        QTest::newRow("xlsx") << "cone_spring.xlsx";
        QTest::newRow("ods") << "cone_spring.ods";
    }
    // Writes, saves and quits in one instance, then reads everything back through a second one,
    // for the format of each fixture.
    void roundTripKeepsValuesAndFormat() {
        QFETCH(QString, fixture);
        const fs::path file = copyFixture(dir, fixture.toStdString());
        const std::string ext = file.extension().string();
        {
            // The inner block ends the first instance, and with it the references to its book and
            // sheets, before the file is checked and opened again.
            auto inst = office->newInstance();
            sheet::Workbook& book = inst->open(file);
            QCOMPARE(inst->workbooks().size(), std::size_t(1));
            sheet::Sheet* main = findSheet(book, "main");
            QVERIFY(main);
            // What the fixture holds: a number, a text, an empty cell, a cell
            // beyond the used area.
            QCOMPARE(main->read(4, 1), Value::of(5.0));
            QCOMPARE(main->read(10, 2), Value::of(std::string("PLANTS")));
            QCOMPARE(main->read(14, 3), Value::of(3579.4));
            QVERIFY(main->read(5, 1).isEmpty());
            QVERIFY(main->read(500, 40).isEmpty());

            main->write(20, 1, 1.5);
            main->write(20, 2, -2.25e-7);
            // Passed as text, so it must stay the four characters and not become a formula with
            // the value 2; likewise "007" below must not turn into the number 7.
            main->write(21, 1, "=1+1");
            main->write(21, 2, "007");
            main->write(21, 3, "Étang ∑");
            // Writing an empty text clears the cell: after the reopening it reads as empty, not as
            // a text of length zero.
            main->write(2, 1, "");  // the title goes
            main->write(10, 3, 42.0);  // over a value of the fixture
            QCOMPARE(main->read(21, 1), Value::of(std::string("=1+1")));  // a read sees the write before the save
            book.save();
            inst->quit();
            QVERIFY(inst->workbooks().empty());
        }
        QVERIFY2(isFormat(file, ext), "saved in another format");
        auto inst = office->newInstance();
        sheet::Sheet* main = findSheet(inst->open(file), "main");
        QVERIFY(main);
        QCOMPARE(main->read(20, 1), Value::of(1.5));
        QCOMPARE(main->read(20, 2), Value::of(-2.25e-7));
        QCOMPARE(main->read(21, 1), Value::of(std::string("=1+1")));
        QCOMPARE(main->read(21, 2), Value::of(std::string("007")));
        QCOMPARE(main->read(21, 3), Value::of(std::string("Étang ∑")));
        QVERIFY(main->read(2, 1).isEmpty());
        QCOMPARE(main->read(10, 3), Value::of(42.0));
        QCOMPARE(main->read(11, 3), Value::of(117.0));  // untouched neighbours keep their values
        QCOMPARE(main->read(10, 2), Value::of(std::string("PLANTS")));
        inst->quit();
    }

    // Discards two kinds of change in turn, a deleted sheet and a written cell, and opens the file
    // again after each. A document that stays loaded must not carry either of them into the next
    // open.
    void quitDiscardsUnsavedWrites() {
        const fs::path file = copyFixture(dir, "cone_spring.xls", "unsaved.xls");
        const std::string before = bytesOf(file);
        auto inst = office->newInstance();
        const Value original = findSheet(inst->open(file), "flows")->read(2, 2);
        inst->quit();  // read only: the office may keep the document for the next open
        sheet::Workbook& book = inst->open(file);
        book.deleteSheet(*findSheet(book, "main"));
        inst->quit();
        sheet::Workbook& second = inst->open(file);
        QVERIFY(findSheet(second, "main"));  // the deletion went with the quit
        sheet::Sheet* flows = findSheet(second, "flows");
        QVERIFY(flows);
        // The changed value is read back first, which proves that the write took effect and that
        // the quit is what undoes it.
        flows->write(2, 2, 99.0);
        QCOMPARE(flows->read(2, 2), Value::of(99.0));
        inst->quit();
        // Compares the whole file, so even a save that left all the values equal would show if it
        // altered a byte.
        QVERIFY(bytesOf(file) == before);
        QVERIFY(!hasLockFile(file.parent_path()));
        QCOMPARE(findSheet(inst->open(file), "flows")->read(2, 2), original);
        inst->quit();
    }

    // A document kept loaded between calls is reused only while its file is
    // what the office stored last; a file changed behind the layer's back,
    // even to the same size and modification time, is loaded afresh.
    void fileChangedBetweenCallsIsReloaded_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten in place, same size and time") << "in place";
        QTest::newRow("renamed into place") << "rename";
        QTest::newRow("another workbook copied over") << "copy";
    }
    // Saves 1.0, then 2.0, and puts the bytes of the first save back by one of three ways. Reading
    // 1.0 then means the file was loaded afresh; 2.0 would come from the document kept in the
    // office.
    void fileChangedBetweenCallsIsReloaded() {
        QFETCH(QString, change);
        const fs::path file = copyFixture(dir, "cone_spring.xls", "changed.xls");
        auto writeAndSave = [&](double x) {
            auto inst = office->newInstance();
            sheet::Workbook& book = inst->open(file);
            findSheet(book, "main")->write(20, 1, x);
            book.save();
            inst->quit();
            QVERIFY(office->flush().empty());  // the end of a command
        };
        writeAndSave(1.0);
        const std::string first = bytesOf(file);
        writeAndSave(2.0);
        const std::string second = bytesOf(file);
        // Without a difference between the two saves, the steps below would change nothing and the
        // test would prove nothing.
        QVERIFY(first != second);
        Value expected = Value::of(1.0);
        if (change == "in place") {
            QCOMPARE(first.size(), second.size());  // the size alone cannot tell the two apart
            const auto stored = fs::last_write_time(file);
            // Opening with in and out does not truncate, so the same file is overwritten in place.
            // The temporary stream is closed at the end of this statement, before the time is set
            // back; a later write would move the time again.
            std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out).write(first.data(), std::streamsize(first.size()));
            fs::last_write_time(file, stored);
        } else if (change == "rename") {
            // The new content is written beside the file and then moved over it, so the path leads
            // to a different file from the one the office stored.
            const fs::path next = file.string() + ".new";
            std::ofstream(next, std::ios::binary).write(first.data(), std::streamsize(first.size()));
            fs::rename(next, file);
        } else {
            fs::copy_file(fs::path(ZEFO_FIXTURES) / "cone_spring.xls", file, fs::copy_options::overwrite_existing);
            // The plain fixture has nothing in row 20, column 1, so here a fresh load shows an
            // empty cell instead of 1.0.
            expected = Value::empty();
        }
        auto inst = office->newInstance();
        QCOMPARE(findSheet(inst->open(file), "main")->read(20, 1), expected);
        inst->quit();
    }

    // The extension of the target does not choose the format: the workbook was opened as .xls and
    // copy.ods must hold an .xls. The source must keep its bytes although the sheet was written to
    // before the save.
    void saveAsWritesTheOpenedFormat() {
        const fs::path file = copyFixture(dir, "cone_spring.xls", "source.xls");
        const std::string before = bytesOf(file);
        const fs::path target = fs::path(dir.path().toStdString()) / "copy.ods";
        auto inst = office->newInstance();
        inst->setAlerts(false);
        sheet::Workbook& book = inst->open(file);
        inst->show();  // a headless office has no window to show: no effect, no failure
        findSheet(book, "main")->write(3, 1, "saved as");
        book.saveAs(target);
        // After saveAs the book goes by the new path.
        QCOMPARE(book.path(), target);
        inst->quit();
        QVERIFY(isFormat(target, ".xls"));  // opened as .xls, so written as .xls whatever the name
        QVERIFY(bytesOf(file) == before);
    }

    // Sheet names come back in the case in which they are stored, while the lookup ignores case.
    // The deletion must show at once in the open book and again after saving and reopening.
    void sheetNamesAsStoredAndDeletion() {
        const fs::path file = copyFixture(dir, "mixed_case.ods");
        {
            auto inst = office->newInstance();
            sheet::Workbook& book = inst->open(file);
            QCOMPARE(sheetNames(book), (std::vector<std::string>{"MaIn", "FLOWS"}));
            sheet::Sheet* flows = findSheet(book, "flows");
            QVERIFY(flows);
            book.deleteSheet(*flows);
            QCOMPARE(sheetNames(book), std::vector<std::string>{"MaIn"});
            book.save();
            inst->quit();
        }
        auto inst = office->newInstance();
        QCOMPARE(sheetNames(inst->open(file)), std::vector<std::string>{"MaIn"});
        inst->quit();
    }

    void bottomBorderAndFontColour() {
        const fs::path file = copyFixture(dir, "cone_spring.xls", "format.xls");
        auto inst = office->newInstance();
        sheet::Sheet* main = findSheet(inst->open(file), "main");
        // The border is read back as the office holds it: the last argument, 3, has become the
        // colour 0xFF0000. The same argument as 57 is refused with an error further down.
        main->setBottomBorder(12, 2, 1, 2, 3);
        // Colours the rectangle from row 10, column 3 to row 11, column 4. The colour is given as
        // BGR with red in the lowest byte, so 255 reads back as 0xFF0000 in RGB.
        main->setFontColor(10, 3, 11, 4, 255);
        const auto border = sheet::lo::inspectCell(*main, 12, 2);
        QCOMPARE(border.bottomWidth, 26);
        QCOMPARE(border.bottomColor, 0xFF0000L);
        QCOMPARE(border.bottomStyle, int(com::sun::star::table::BorderLineStyle::SOLID));
        QCOMPARE(sheet::lo::inspectCell(*main, 11, 4).fontColor, 0xFF0000L);  // BGR 255 is red
        // Row 12 lies just below the coloured rectangle. It is compared with row 13, which is also
        // untouched, so the test need not know the fixture's own font colour.
        QCOMPARE(sheet::lo::inspectCell(*main, 12, 4).fontColor, sheet::lo::inspectCell(*main, 13, 4).fontColor);
        main->setFontColor(13, 3, 13, 3, 0xFF0000);  // BGR blue
        QCOMPARE(sheet::lo::inspectCell(*main, 13, 3).fontColor, 0x0000FFL);
        QVERIFY(!errorOf([&] { main->setBottomBorder(12, 2, 1, 2, 57); }).empty());
        inst->quit();
    }

    // Each row gives a file name, what to put there and a part of the expected message.
    void failuresNameFileAndOperation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.xls" << QByteArray() << "no such file";
        QTest::newRow("random bytes .xls") << "noise.xls" << QByteArray(4096, '\x5a') << "";
        QTest::newRow("random bytes .xlsx") << "noise.xlsx" << QByteArray("not a zip at all") << "";
        QTest::newRow("unknown extension") << "network.txt" << QByteArray("1,2,3") << ".xls, .xlsx or .ods";
        QTest::newRow("folder") << "folder.xls" << QByteArray("dir") << "not a file";
    }
    // Every failed open must report "open", the full path and a colon before the reason, whatever
    // went wrong, and must leave no workbook in the instance.
    void failuresNameFileAndOperation() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const fs::path file = fs::path(dir.path().toStdString()) / name.toStdString();
        // The content "dir" is a marker, not file content: a folder is created under the name
        // instead.
        if (content == "dir") {
            fs::create_directories(file);
        } else if (!content.isEmpty()) {
            std::ofstream(file, std::ios::binary).write(content.constData(), content.size());
        }
        auto inst = office->newInstance();
        const std::string message = errorOf([&] { inst->open(file); });
        QVERIFY2(message.rfind("open " + file.string() + ": ", 0) == 0, message.c_str());
        QVERIFY2(message.find(reason.toStdString()) != std::string::npos, message.c_str());
        QVERIFY(inst->workbooks().empty());
        // The office goes on serving the instance.
        sheet::Workbook& good = inst->open(copyFixture(dir, "cone_spring.xls", "after-error.xls"));
        QCOMPARE(findSheet(good, "main")->read(4, 1), Value::of(5.0));
        inst->quit();
    }

    // A workbook named without a known extension (an output workbook the
    // user called "results") is known by its content and keeps its format.
    void workbookWithoutExtensionOpensByContent_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("ext");
        QTest::newRow("Excel 97 named results") << "cone_spring.xls" << "results" << ".xls";
        QTest::newRow("OpenDocument named net.dat") << "cone_spring.ods" << "net.dat" << ".ods";
        QTest::newRow("Excel 2007 named out.bak") << "cone_spring.xlsx" << "out.bak" << ".xlsx";
    }
    // The name gives no hint of the format, so after the save the file is checked against the
    // extension in the data row rather than its own.
    void workbookWithoutExtensionOpensByContent() {
        QFETCH(QString, fixture);
        QFETCH(QString, as);
        QFETCH(QString, ext);
        const fs::path file = copyFixture(dir, fixture.toStdString(), as.toStdString());
        {
            auto inst = office->newInstance();
            sheet::Workbook& wb = inst->open(file);
            QCOMPARE(findSheet(wb, "main")->read(4, 1), Value::of(5.0));
            findSheet(wb, "main")->write(2, 1, std::string_view("renamed"));
            wb.save();
            inst->quit();
        }
        QVERIFY(isFormat(file, ext.toStdString()));
        auto inst = office->newInstance();
        QCOMPARE(findSheet(inst->open(file), "main")->read(2, 1), Value::of(std::string("renamed")));
        inst->quit();
    }

    // Cells count from 1, and an .xls sheet has 65536 rows and 256 columns. The four pairs lie one
    // step outside each edge: row 0, column 0, row 65537 and column 257. The write itself must
    // fail, before any save.
    void cellsOutsideTheSheetAreRefused() {
        const fs::path file = copyFixture(dir, "cone_spring.xls", "bounds.xls");
        auto inst = office->newInstance();
        sheet::Sheet* main = findSheet(inst->open(file), "main");
        for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {65537, 1}, {1, 257}}) {
            const std::string message = errorOf([&] { main->write(row, col, 1.0); });
            QVERIFY2(message.rfind("write " + file.string(), 0) == 0, message.c_str());
        }
        QVERIFY(!errorOf([&] { main->read(0, 0); }).empty());
        inst->quit();
    }

    // Kills a separate office while a workbook is open in it. The old instance must report the
    // loss and still be able to quit, and the next newInstance must start another process.
    void killedOfficeIsRespawned() {
        sheet::LibreOffice own;
        const fs::path file = copyFixture(dir, "cone_spring.xls", "killed.xls");
        auto first = own.newInstance();
        sheet::Sheet* main = findSheet(first->open(file), "main");
        const long pid = own.pid();
        // Guards the kill below: kill with 0 signals the whole process group of the test, and with
        // -1 every process it may signal.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        // The dead office's instance fails cleanly...
        const std::string message = errorOf([&] {
            // The message checked below begins with "save", so this write must not throw although
            // the office is already dead; the failure is reported by the save.
            main->write(1, 1, 1.0);
            first->workbooks()[0]->save();
        });
        QVERIFY2(message.rfind("save " + file.string(), 0) == 0, message.c_str());
        // Quitting an instance whose office is gone must not throw, since an exception here would
        // fail the test.
        first->quit();
        // ...and the next instance has a new office.
        auto second = own.newInstance();
        QVERIFY(own.pid() != pid);
        QCOMPARE(findSheet(second->open(file), "main")->read(4, 1), Value::of(5.0));
        second->quit();
    }

    // A stopped process still exists and its connection stays open, so nothing but the time limit
    // can end the call. The office must then be given up, and the next instance must run in a new
    // process.
    void hungOfficeIsStoppedAndReported() {
        sheet::LibreOffice::Options options;
        // Two seconds keep the test short, as the open below waits the limit out. Starting an
        // office takes much longer than a call, hence the separate limit of a minute.
        options.timeout = std::chrono::milliseconds(2000);
        options.startTimeout = std::chrono::milliseconds(60000);
        sheet::LibreOffice own(options);
        const fs::path file = copyFixture(dir, "cone_spring.xls", "hung.xls");
        auto inst = own.newInstance();
        const long pid = own.pid();
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        const std::string message = errorOf([&] { inst->open(file); });
        QVERIFY2(message.rfind("open " + file.string() + ": ", 0) == 0, message.c_str());
        QVERIFY2(message.find("did not answer") != std::string::npos, message.c_str());
        inst->quit();
        auto next = own.newInstance();
        QVERIFY(own.pid() != pid);
        QCOMPARE(findSheet(next->open(file), "main")->read(4, 1), Value::of(5.0));
        next->quit();
    }

    // Goes through open, write, save and quit with an office of its own and looks for traces after
    // its destructor: the process, children of the test and lock files.
    void nothingLeftBehind() {
        const fs::path file = copyFixture(dir, "cone_spring.xls", "left.xls");
        long pid = -1;
        {
            sheet::LibreOffice own;
            auto inst = own.newInstance();
            sheet::Workbook& book = inst->open(file);
            findSheet(book, "main")->write(3, 1, 7.0);
            book.save();
            QVERIFY(!hasLockFile(file.parent_path()));  // not even while it is open
            // Taken while the office lives, because own no longer exists when the number is needed
            // after the block.
            pid = own.pid();
            // Ends the instance while its office is still there; the office itself goes at the
            // closing bracket.
            inst.reset();  // the destructor quits
        }
        QVERIFY(pid > 0);
        // Checked at once, with no waiting, so the destructor may return only when the process has
        // ended and been waited for.
        QVERIFY(processGone(pid));
        // The optional tells how many to expect: 1 while the shared office is held, 0 without it.
        // A second child would be a process that the destroyed office left running.
        QCOMPARE(officeChildren(), office ? 1 : 0);  // only the shared office of this test
        QVERIFY(!hasLockFile(file.parent_path()));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestLibreOffice)
#include "test_libreoffice.moc"
