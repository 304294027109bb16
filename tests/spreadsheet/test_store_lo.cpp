// Stores held back by the LibreOffice layer, against a real office: a store
// that fails is reported and leaves the previous file whole, an office killed
// with saves held back leaves a workbook that opens, the common failures are
// told in plain words, and a strange folder in the temporary folder never
// keeps the office from starting.
#include "platform/spreadsheet/libreoffice/Connection.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "platform/spreadsheet/libreoffice/LoDocument.h"
#include "support/FileBytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <signal.h>

namespace fs = std::filesystem;
using sheet::Value;

namespace {

using zefo::test::bytesOf;

fs::path copyFixture(const fs::path& dir, const std::string& name, const std::string& as) {
    const fs::path to = dir / as;
    fs::copy_file(fs::path(ZEFO_FIXTURES) / name, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
    return to;
}

sheet::Sheet& mainSheet(sheet::Workbook& book) {
    for (sheet::Sheet* s : book.sheets())
        if (sheet::sameSheetName(s->name(), "main")) return *s;
    throw sheet::SpreadsheetError("no sheet main");
}

// One writer call: `rows` rows of text from row 20 of the sheet main, saved.
void writeAndSave(sheet::Office& office, const fs::path& file, double mark, int rows = 1) {
    auto inst = office.newInstance();
    sheet::Workbook& book = inst->open(file);
    sheet::Sheet& s = mainSheet(book);
    s.write(20, 1, mark);
    for (int r = 0; r < rows - 1; ++r)
        for (int c = 1; c <= 20; ++c) s.write(21 + r, c, "padding text " + std::to_string(r * 20 + c));
    book.save();
    inst->quit();
}

Value markIn(sheet::Office& office, const fs::path& file) {
    auto inst = office.newInstance();
    const Value v = mainSheet(inst->open(file)).read(20, 1);
    inst->quit();
    return v;
}

bool leftovers(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".~", 0) == 0) return true;
    return false;
}

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

sheet::LibreOffice::Options joinedStores() {
    sheet::LibreOffice::Options o;
    o.storeInterval = std::chrono::hours(1);
    return o;
}

}  // namespace

class TestStoreLo : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    fs::path root;
    std::optional<sheet::LibreOffice> office;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        root = dir.path().toStdString();
        office.emplace(joinedStores());
    }
    void cleanupTestCase() { office.reset(); }

    // The second command's store fails: the failure names the file, the
    // change that last wrote and the reason in words; the file is still the
    // first command's, whole, and no temporary file is left beside it.
    void failedStoreKeepsThePreviousFile_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("words");
        QTest::newRow("read-only file") << "read-only" << "the file is read-only";
        QTest::newRow("full disk") << "full" << "the disk is full";
    }
    void failedStoreKeepsThePreviousFile() {
        QFETCH(QString, cause);
        QFETCH(QString, words);
        fs::path folder = root / cause.toStdString();
        fs::create_directories(folder);
        struct Unmount {
            QString folder;
            ~Unmount() {
                if (!folder.isEmpty()) run("umount", {folder});
            }
        } unmount;
        if (cause == "full") {
            // A small disk of its own, when this machine lets the test mount one.
            const QString at = QString::fromStdString(folder);
            if (!run("mount", {"-t", "tmpfs", "-o", "size=96k", "tmpfs", at})) QSKIP("no small disk can be mounted here");
            unmount.folder = at;
        }
        const fs::path file = copyFixture(folder, "cone_spring.xls", "out.xls");
        writeAndSave(*office, file, 1.0);
        QVERIFY(office->flush().empty());
        const std::string first = bytesOf(file);

        if (cause == "read-only") {
            writeAndSave(*office, file, 2.0);
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else {
            writeAndSave(*office, file, 2.0, 2000);  // far more than the disk holds
        }
        const auto failed = office->flush();
        QCOMPARE(bytesOf(file), first);
        QVERIFY(!leftovers(folder));
        QCOMPARE(int(failed.size()), 1);
        QCOMPARE(failed[0].file, file);
        QCOMPARE(failed[0].lastChange, std::string("write the sheet main"));
        QVERIFY2(failed[0].reason.starts_with("save " + file.string() + ": " + words.toStdString()),
                 failed[0].reason.c_str());
    }

    // An office killed with saves held back: the loss is reported, and the
    // file is the last one stored, which opens.
    void killedOfficeLeavesAWorkbookThatOpens() {
        const fs::path file = copyFixture(root, "cone_spring.xls", "killed.xls");
        writeAndSave(*office, file, 1.0);
        QVERIFY(office->flush().empty());
        writeAndSave(*office, file, 2.0);
        ::kill(pid_t(office->pid()), SIGKILL);
        const auto failed = office->flush();
        QCOMPARE(int(failed.size()), 1);
        QCOMPARE(failed[0].lastChange, std::string("write the sheet main"));
        QVERIFY2(failed[0].reason.find("the office stopped unexpectedly") != std::string::npos,
                 failed[0].reason.c_str());
        QCOMPARE(markIn(*office, file), Value::of(1.0));
    }

    // Once the interval has passed since the file last received the
    // workbook, the next save stores it without waiting for the flush.
    void saveStoresOnceTheIntervalHasPassed() {
        sheet::LibreOffice::Options o;
        o.storeInterval = std::chrono::milliseconds(20);
        sheet::LibreOffice soon(o);
        const fs::path file = copyFixture(root, "cone_spring.xls", "soon.xls");
        auto inst = soon.newInstance();
        sheet::Workbook& book = inst->open(file);
        mainSheet(book).write(20, 1, 3.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        book.save();
        inst->quit();
        sheet::LibreOffice other;  // reads the file, not the office's document
        QCOMPARE(markIn(other, file), Value::of(3.0));
        QVERIFY(soon.flush().empty());
    }

    // The office's error codes in plain words, the detail kept after them.
    void failuresInPlainWords_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        const QString store = "SfxBaseModel::impl_store <file:///x/out.xls> failed: ";
        QTest::newRow("full disk") << store + "0x909(Error Area:Io Class:Space Code:9)"
                                   << "save /x/out.xls: the disk is full (" + store +
                                          "0x909(Error Area:Io Class:Space Code:9))";
        QTest::newRow("permission") << store + "0x507(Error Area:Io Class:Access Code:7)"
                                    << "save /x/out.xls: permission denied (" + store +
                                           "0x507(Error Area:Io Class:Access Code:7))";
        QTest::newRow("locked") << store + "0x708(Error Area:Io Class:Locking Code:8)"
                                << "save /x/out.xls: the file is locked by another user (" + store +
                                       "0x708(Error Area:Io Class:Locking Code:8))";
        QTest::newRow("other") << store + "0x20d(Error Area:Io Class:General Code:13)"
                               << "save /x/out.xls: " + store + "0x20d(Error Area:Io Class:General Code:13)";
    }
    void failuresInPlainWords() {
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(sheet::lo::failureText("save /x/out.xls", detail.toStdString())), expected);
    }

    void passwordProtectedWorkbookIsNamedSo() {
        // A protected copy, made by the office itself.
        const fs::path plain = copyFixture(root, "cone_spring.xls", "plain.xls");
        const fs::path locked = root / "locked.xls";
        {
            namespace css = com::sun::star;
            using css::beans::PropertyValue;
            using css::uno::Any;
            auto prop = [](const char* n, Any v) {
                PropertyValue p;
                p.Name = rtl::OUString::createFromAscii(n);
                p.Value = std::move(v);
                return p;
            };
            sheet::lo::Connection c{sheet::LibreOffice::Options{}};
            c.ensureRunning();
            const PropertyValue load[] = {prop("Hidden", Any(true)),
                                          prop("FilterName", Any(rtl::OUString("MS Excel 97")))};
            css::uno::Reference<css::frame::XComponentLoader> loader(c.desktop(), css::uno::UNO_QUERY_THROW);
            auto doc = loader->loadComponentFromURL(sheet::lo::fileUrl(plain), "_blank", 0,
                                                    css::uno::Sequence<PropertyValue>(load, 2));
            const PropertyValue store[] = {prop("FilterName", Any(rtl::OUString("MS Excel 97"))),
                                           prop("Password", Any(rtl::OUString("secret")))};
            css::uno::Reference<css::frame::XStorable>(doc, css::uno::UNO_QUERY_THROW)
                ->storeToURL(sheet::lo::fileUrl(locked), css::uno::Sequence<PropertyValue>(store, 2));
            css::uno::Reference<css::util::XCloseable>(doc, css::uno::UNO_QUERY_THROW)->close(true);
            c.shutdown();
        }
        auto inst = office->newInstance();
        try {
            inst->open(locked);
            QFAIL("a protected workbook opened");
        } catch (const sheet::SpreadsheetError& e) {
            QCOMPARE(std::string(e.what()), "open " + locked.string() + ": the workbook is protected by a password");
        }
    }

    // An office started ahead serves the first call; one never used ends
    // with its object, at once.
    void prestartedOffice() {
        long pid = -1;
        {
            sheet::LibreOffice unused;
            unused.prestart();
            pid = unused.pid();
            QVERIFY(pid > 0);
        }
        QVERIFY(::kill(pid_t(pid), 0) == -1 && errno == ESRCH);
        sheet::LibreOffice early;
        early.prestart();
        QCOMPARE(markIn(early, copyFixture(root, "cone_spring.xls", "early.xls")), Value::empty());
    }

    // Folders named like the office's temporary profiles but not made by
    // it: the office starts, and what is not a stale profile stays.
    void strangeProfileFoldersNeverStopTheStart() {
        const fs::path tmp = root / "tmp";
        const fs::path absurd = tmp / "zefo-office-99999999999999999999999-x";
        const fs::path letters = tmp / "zefo-office-12ab-x";
        fs::create_directories(absurd);
        fs::create_directories(letters);
        const char* before = std::getenv("TMPDIR");
        const std::string saved = before ? before : "";
        setenv("TMPDIR", tmp.c_str(), 1);
        {
            sheet::LibreOffice fresh;
            QCOMPARE(markIn(fresh, copyFixture(root, "cone_spring.xls", "start.xls")), Value::empty());
        }
        if (before)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        QVERIFY(fs::exists(absurd));
        QVERIFY(fs::exists(letters));
    }
};

QTEST_GUILESS_MAIN(TestStoreLo)
#include "test_store_lo.moc"
