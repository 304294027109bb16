// Quarlo2's window, headless: its controls, the four dialogs with their
// remembered folders, the load, both conversions through the buttons, the
// failures in the status line, and the two links.
#include "converter/convert/QuarloMOD.h"
#include "platform/settings/UserSettings.h"
#include "converter/frmMain.h"
#include "base/window/Twips.h"
#include "convert/ConvertSupport.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

using quarlo::FileDialogRequest;
using quarlo::frmMain;
using namespace quarlo::test;

namespace {

// Answers the dialogs from a queue (no value = cancel) and keeps each request.
struct FakeDialogs {
    // An entry without a value is a cancel, and so is an empty queue: a test that queues too few
    // answers sees the later dialogs cancelled, not an error.
    std::deque<std::optional<QString>> answers;
    std::vector<FileDialogRequest> requests;
    // The function holds a pointer to this object, so the object must stay in place and outlive
    // the window that got it. A call records its request before it answers, so requests[0] belongs
    // to the first dialog shown and requests[1] to the second.
    quarlo::FileDialogFn fn() {
        return [this](QWidget*, const FileDialogRequest& r) {
            requests.push_back(r);
            if (answers.empty()) return std::optional<QString>();
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

// An office that notes whether the conversion buttons were enabled while a
// conversion ran.
class WatchingOffice : public sheet::Office {
public:
    std::unique_ptr<sheet::Instance> newInstance() override {
        // A conversion asks for its instance while it runs, so this is the moment at which the
        // button's state can be noted. An instance adds one entry; without a watched widget none
        // is added.
        if (watch) enabledDuringRun.push_back(watch->isEnabled());
        return memory.newInstance();
    }
    sheet::MemoryOffice memory;
    QWidget* watch = nullptr;
    std::vector<bool> enabledDuringRun;
};

QString sets(const char* key) {
    // A key that was never stored gives an empty string, which is how a test tells that no folder
    // was remembered.
    QSettings s = zefo::userSettings(QStringLiteral("Brevant"));
    s.beginGroup(QStringLiteral("Sets"));
    return s.value(QString::fromLatin1(key)).toString();
}

void touch(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls << url; }
};

}  // namespace

// A test gets a new window over an in-memory office and queued dialog answers. It calls the click
// handlers directly or clicks a label, then reads the outcome from the preview, the status line,
// the stored folders, the office's workbooks and the files on disk. Workbooks live under their
// paths in office_.memory, while the window also looks for real files, so several tests create
// both.
class TestFrmMain : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    WatchingOffice office_;
    FakeDialogs dialogs_;
    // Declared last, the window is destroyed first, before the office and the dialogs it was built
    // with.
    std::unique_ptr<frmMain> w_;

    template <class T>
    T* child(const char* name) {
        // findChild searches all levels, so controls inside frames are found by object name too. A
        // wrong name ends the whole run through qFatal, so callers need not test for null.
        T* c = w_->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    QString file(const char* name) const { return dir_->filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() {
        // The path applies to QSettings objects made afterwards, so it is set before the first
        // test opens any. Both formats are redirected, which keeps settings stored in files inside
        // the temporary directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }
    // The settings, the count, the office and the dialogs are set back before the window is built,
    // so its constructor finds nothing left from the test before. The watched button can be looked
    // up only once the window exists.
    void init() {
        zefo::userSettings(QStringLiteral("Brevant")).clear();
        QuarloMOD::Reset();
        dir_ = std::make_unique<QTemporaryDir>();
        office_.memory.files.clear();
        office_.memory.instancesStarted = office_.memory.instancesQuit = 0;
        office_.memory.files[QuarloMOD::TemplatePath("/data")] = networkTemplate();
        office_.enabledDuringRun.clear();
        dialogs_ = {};
        w_ = std::make_unique<frmMain>(office_, "/data", dialogs_.fn());
        office_.watch = child<QPushButton>("cmdExportS");
    }
    void cleanup() { w_.reset(); }

    // Places are in twips, 1440 to the inch, and relative to the parent, as geometry() is: the 360
    // of Label1 counts from the top of Frame1. An empty caption means that no text is compared.
    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1") << "Label1" << QRect(120, 360, 2655, 255) << "Filename:";
        QTest::newRow("txtFilename") << "txtFilename" << QRect(120, 600, 3135, 285) << "Insert a Valid filename or click on Browse";
        QTest::newRow("cmdBrowse") << "cmdBrowse" << QRect(3240, 600, 735, 315) << "&Browse";
        QTest::newRow("cmdExport") << "cmdExport" << QRect(600, 1080, 2535, 375) << "&Export to SCOR Format";
        QTest::newRow("Frame2") << "Frame2" << QRect(0, 1680, 4215, 1575) << QString();
        QTest::newRow("txtFilenameS") << "txtFilenameS" << QRect(120, 2280, 3135, 285) << "Insert a Valid filename or click on Browse";
        QTest::newRow("cmdBrowse4SCOR") << "cmdBrowse4SCOR" << QRect(3240, 2280, 735, 315) << "&Browse";
        QTest::newRow("cmdExportS") << "cmdExportS" << QRect(600, 2760, 2535, 375) << "&Export to Excel Format";
        QTest::newRow("About") << "About" << QRect(120, 3360, 4095, 2535) << "About";
        QTest::newRow("Label5") << "Label5" << QRect(300, 1200, 3615, 495) << "For Infos, Bug Fixing, Updates.... please send a mail to:";
        QTest::newRow("Label6") << "Label6" << QRect(360, 1680, 3495, 375) << "quarlo2@example.org";
        QTest::newRow("Label7") << "Label7" << QRect(420, 1920, 3375, 255) << "Or visit the WebSite:";
        QTest::newRow("Label8") << "Label8" << QRect(720, 2160, 2775, 255) << "https://quarlo2.example.org/";
        QTest::newRow("txtPreview") << "txtPreview" << QRect(4320, 0, 5295, 4815) << QString();
        QTest::newRow("lblWait") << "lblWait" << QRect(4560, 5160, 4935, 495) << "Exporting... Please WAIT";
        QTest::newRow("cmdSaveAs") << "cmdSaveAs" << QRect(3600, 3480, 615, 375) << "&Save As...";
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        QWidget* c = w_->findChild<QWidget*>(name);
        QVERIFY(c);
        const int dpi = w_->logicalDpiX();
        // At 96 dpi a pixel is 15 twips, so cmdBrowse with 3240, 600, 735, 315 is expected at 216,
        // 40 with a size of 49 by 21. The four numbers are converted one by one, so rounding acts
        // on each separately.
        auto px = [&](int t) { return zefo::twips::toPixels(t, dpi); };
        QCOMPARE(c->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
        if (caption.isEmpty()) return;
        if (auto* l = qobject_cast<QLabel*>(c)) QCOMPARE(l->text(), caption);
        if (auto* b = qobject_cast<QPushButton*>(c)) QCOMPARE(b->text(), caption);
        if (auto* e = qobject_cast<QLineEdit*>(c)) QCOMPARE(e->text(), caption);
        if (auto* g = qobject_cast<QGroupBox*>(c)) QCOMPARE(g->title(), caption);
    }

    void startsAsItShould() {
        QCOMPARE(zefo::twips::toPixels(1500, 96), 100);
        QCOMPARE(zefo::twips::toPixels(1440, 120), 120);
        QCOMPARE(w_->previewText(), QStringLiteral("Preview\r\n"));
        // isVisibleTo tells whether the control would show if the window did; isVisible would be
        // false for any control as long as the window itself is not shown.
        QVERIFY(!child<QLabel>("lblWait")->isVisibleTo(w_.get()));
        QVERIFY(!child<QPushButton>("cmdSaveAs")->isVisibleTo(w_.get()));
        QVERIFY(child<QLabel>("Label1")->parentWidget() == child<QWidget>("Frame1"));
        QCOMPARE(child<QLabel>("lblWait")->font().pointSizeF(), 14.25);
        QVERIFY(child<QLabel>("lblWait")->font().bold());
        QCOMPARE(child<QPlainTextEdit>("txtPreview")->font().pointSizeF(), 9.75);
        QVERIFY(child<QLabel>("Label6")->font().underline());
        QVERIFY(!w_->windowTitle().isEmpty());
        QVERIFY(!w_->windowIcon().isNull());
    }

    void pickAWorkbookRemembersItsFolder() {
        const QString bay = file("bay.xls");
        touch(bay);
        dialogs_.answers = {bay, std::nullopt};
        w_->cmdBrowse_Click();
        QCOMPARE(child<QLineEdit>("txtFilename")->text(), bay);
        QCOMPARE(dialogs_.requests[0].kind, FileDialogRequest::Kind::Open);
        QCOMPARE(dialogs_.requests[0].filter, QStringLiteral("Excel Files (*.xls)"));
        QCOMPARE(dialogs_.requests[0].initialFolder, QDir::homePath());  // the default folder
        QCOMPARE(sets("StartDir"), dir_->path());
        // A cancel keeps the box and still stores the folder of the name held.
        zefo::userSettings(QStringLiteral("Brevant")).clear();
        // The clear above removed the folder stored by the first pick, so the StartDir checked at
        // the end can come only from this cancelled call. It is taken from the name still in the
        // box, which is also what the dialog was given as its file name.
        w_->cmdBrowse_Click();
        QCOMPARE(dialogs_.requests[1].initialFolder, QDir::homePath());
        QCOMPARE(dialogs_.requests[1].fileName, bay);
        QCOMPARE(child<QLineEdit>("txtFilename")->text(), bay);
        QCOMPARE(sets("StartDir"), dir_->path());
    }

    void loadAScorFile() {
        const QString dat = file("net.dat");
        // Blanks around a line are dropped, so " 2 1 " loads as "2 1", while the empty line
        // between A and B is kept as a line of its own. The last line, 7, is not part of the
        // expected preview.
        touch(dat, "T\r\n 2 1 \r\nA\r\n\r\nB\r\n7\r\n");
        dialogs_.answers = {dat};
        w_->cmdBrowse4SCOR_Click();
        QCOMPARE(w_->previewText(), QStringLiteral("T\r\n2 1\r\nA\r\n\r\nB\r\n"));
        QCOMPARE(child<QLineEdit>("txtFilenameS")->text(), dat);
        QCOMPARE(dialogs_.requests[0].filter, QStringLiteral("SCOR Files (*.dat)"));
        QCOMPARE(sets("StartDirS"), dir_->path());
        // The label keeps its last text when it is hidden, so the message of the load can still be
        // read afterwards.
        QCOMPARE(child<QLabel>("lblWait")->text(), QStringLiteral("Opening File... Please Wait"));
        QVERIFY(!child<QLabel>("lblWait")->isVisibleTo(w_.get()));
        QVERIFY(child<QPushButton>("cmdExport")->isEnabled());
        QVERIFY(child<QLabel>("lblStatus")->text().isEmpty());
        // A cancel changes nothing.
        w_->cmdBrowse4SCOR_Click();
        QCOMPARE(w_->previewText(), QStringLiteral("T\r\n2 1\r\nA\r\n\r\nB\r\n"));
    }

    // Lines ended by LF alone load one preview line per file line.
    void loadOfAFileWithLfLineEnds() {
        const QString dat = file("unix.dat");
        touch(dat, "T\n 2 1\n");
        dialogs_.answers = {dat};
        w_->cmdBrowse4SCOR_Click();
        QCOMPARE(w_->previewText(), QStringLiteral("T\r\n2 1\r\n"));
    }

    // A last line without any line end becomes the last preview line, and
    // the window says so.
    void loadOfALastLineWithoutEndSaysSo() {
        const QString dat = file("open.dat");
        touch(dat, "T\r\n 2 1");
        dialogs_.answers = {dat};
        w_->cmdBrowse4SCOR_Click();
        QCOMPARE(w_->previewText(), QStringLiteral("T\r\n2 1\r\n"));
        QVERIFY(!child<QLabel>("lblStatus")->text().isEmpty());
    }

    void exportToScorAndSave() {
        const QString bay = file("bay.xls");
        // The window checks for the file on disk, while the workbook itself comes from the memory
        // office, so the export needs an entry in both under the same path.
        touch(bay);
        auto wb = networkTemplate();
        put(wb.sheets[0], 4, 1, 1);
        put(wb.sheets[0], 7, 1, 1);
        put(wb.sheets[0], 10, 2, "Algae");
        put(wb.sheets[0], 10, 3, 1230);
        office_.memory.files[bay.toStdString()] = wb;
        dialogs_.answers = {bay, bay};  // pick it, then accept the proposed name
        w_->cmdBrowse_Click();
        w_->cmdExport_Click();
        const auto& save = dialogs_.requests[1];
        QCOMPARE(save.kind, FileDialogRequest::Kind::Save);
        QCOMPARE(save.filter, QStringLiteral("SCOR Files (*.dat)"));
        QCOMPARE(save.fileName, bay);  // the dialog keeps its name
        const QByteArray expected = (dir_->path() + "/bay\r\n  1  1\r\n1-Algae\r\n  1 .123E+04\r\n -1 0.\r\n -1 0.\r\n"
                                                    " -1 0.\r\n -1 0.\r\n -1 -1 0.\r\n").toLatin1();
        // The accepted name ends in .xls, not .dat, so .dat is added behind it: bay.xls becomes
        // bay.xls.dat. The first line of the text, in contrast, is the workbook's path with its
        // .xls taken off.
        QCOMPARE(contents(file("bay.xls.dat")), expected);
        QCOMPARE(sets("ExpDir"), dir_->path());
        QVERIFY(w_->failures().empty());
        QVERIFY(child<QLabel>("lblStatus")->text().contains(file("bay.xls.dat")));
    }

    // Commands that failed, or converted only part of their input, never
    // report a plain "Saved as": a workbook that is not there offers no save
    // of the preview it did not make, and a cut SCOR text is written but
    // named incomplete.
    void failuresAreNeverSavedAs_data() {
        QTest::addColumn<QString>("command");  // "scor" or "excel"
        QTest::addColumn<QString>("input");    // the workbook name, or the preview text
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("written");
        // With an empty input the file box keeps its prompt, which is then taken for a file name.
        QTest::newRow("the prompt as workbook") << "scor" << "" << "there is no such file" << false;
        QTest::newRow("no such workbook") << "scor" << "nothing.xls" << "there is no such file" << false;
        // bad.xls exists on disk but not in the memory office, so it passes the file check and
        // fails at opening.
        QTest::newRow("not a workbook") << "scor" << "bad.xls" << "open the workbook" << false;
        // The four value sections are closed, but the text stops after one flow line without the
        // closing -1 -1 0., so the workbook is written and called incomplete.
        QTest::newRow("cut in the flows")
            << "excel" << "T\r\n 2 2\r\nA\r\nB\r\n -1 0.\r\n -1 0.\r\n -1 0.\r\n -1 0.\r\n  5  2 52"
            << "incomplete: it ends in the flow section" << true;
        QTest::newRow("names run out") << "excel" << "T\r\n 3 3\r\nA\r\n" << "incomplete: it ends after 1 of the 3 names"
                                       << true;
        QTest::newRow("no SCOR file named") << "excel" << "" << "there is no such SCOR file" << false;
    }
    void failuresAreNeverSavedAs() {
        QFETCH(QString, command);
        QFETCH(QString, input);
        QFETCH(QString, told);
        QFETCH(bool, written);
        touch(file("bad.xls"), "not a workbook");
        const QString earlier = QStringLiteral("an earlier conversion\r\n");
        w_->setPreviewText(earlier);
        if (command == u"scor") {
            if (!input.isEmpty()) child<QLineEdit>("txtFilename")->setText(file(input.toLatin1().constData()));
            // An answer is queued although no dialog is expected: if a save were offered it would
            // be accepted, and both the recorded request and the file net.dat would give it away.
            dialogs_.answers = {file("net.dat")};
            w_->cmdExport_Click();
            QVERIFY(dialogs_.requests.empty());  // no save is offered
            QVERIFY(!QFile::exists(file("net.dat")));
            QCOMPARE(w_->previewText(), earlier);
        } else {
            if (!input.isEmpty()) {
                touch(file("net.dat"));
                child<QLineEdit>("txtFilenameS")->setText(file("net.dat"));
                w_->setPreviewText(input);
            }
            dialogs_.answers = {file("out.xls")};
            w_->cmdExportS_Click();
            // A save lands in the memory office under the chosen path, so this map, not the disk,
            // tells whether the workbook was written.
            QCOMPARE(office_.memory.files.count(file("out.xls").toStdString()), std::size_t(written ? 1 : 0));
        }
        const QString status = child<QLabel>("lblStatus")->text();
        QVERIFY2(status.contains(told), qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("Saved as")), qPrintable(status));
        QCOMPARE(status.contains(QStringLiteral(" wrote ") + file("out.xls")), written);
        QVERIFY(!child<QLabel>("lblWait")->isVisibleTo(w_.get()));
    }

    void aSaveThatFailsIsToldInTheWindow() {
        const QString bay = file("bay.xls");
        touch(bay);
        auto wb = networkTemplate();
        put(wb.sheets[0], 4, 1, 0.0);
        office_.memory.files[bay.toStdString()] = wb;
        child<QLineEdit>("txtFilename")->setText(bay);
        // The folder "missing" does not exist, so the conversion gets through and only the writing
        // of the file fails. ExpDir must then stay empty: a save that failed does not have its
        // folder remembered.
        dialogs_.answers = {file("missing/x.dat")};
        w_->cmdExport_Click();
        const QString status = child<QLabel>("lblStatus")->text();
        QVERIFY2(status.contains(QStringLiteral("write the SCOR file")) && !status.contains(QStringLiteral("Saved as")),
                 qPrintable(status));
        QVERIFY(!QFile::exists(file("missing/x.dat")));
        QVERIFY(sets("ExpDir").isEmpty());
    }

    void exportToExcelConvertsTheEditedPreview() {
        const QString dat = file("net.dat");
        touch(dat, "T\r\n 1 1\r\nA\r\n");
        const QString out = file("out.xls");
        touch(out);  // an existing file is replaced by the save
        dialogs_.answers = {dat, out};
        w_->cmdBrowse4SCOR_Click();
        // Now the file says A and the box says Edited. The workbook must hold Edited in row 10,
        // column 2, and 0.5 beside it in column 3, from the line "  1 .5", so the box is what gets
        // converted.
        w_->setPreviewText(QStringLiteral("T\r\n 1 1\r\nEdited\r\n  1 .5\r\n -1 0.\r\n"));
        w_->cmdExportS_Click();
        const auto& save = dialogs_.requests[1];
        QCOMPARE(save.kind, FileDialogRequest::Kind::Save);
        QCOMPARE(save.filter, QStringLiteral("Excel Files (*.xls)"));
        QCOMPARE(save.fileName, QString());  // emptied before it shows
        auto& saved = office_.memory.files[out.toStdString()];
        QCOMPARE(saved.find("main")->at(10, 2), sheet::Value::of(std::string("Edited")));
        QCOMPARE(saved.find("main")->at(10, 3), sheet::Value::of(0.5));
        QCOMPARE(sets("ExpDirS"), dir_->path());
        // The single entry shows that one instance was started, and false that cmdExportS was
        // disabled at that moment; the last check has it enabled again.
        QCOMPARE(office_.enabledDuringRun, std::vector<bool>{false});
        QCOMPARE(child<QLabel>("lblWait")->text(), QStringLiteral("Exporting to Excel, Please Wait..."));
        QVERIFY(!child<QLabel>("lblWait")->isVisibleTo(w_.get()));
        QVERIFY(child<QPushButton>("cmdExportS")->isEnabled());
    }

    // Neither template is ever the target of Export to Excel, named directly,
    // through "..", or through a symbolic link: the file keeps its bytes, no
    // conversion runs, and the status line says why.
    void exportToExcelRefusesTheTemplates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        for (const char* name : {"networkinput.xls", "OutputBase.xls"})
            for (const char* how : {"direct", "dots", "link"})
                QTest::addRow("%s, %s", name, how) << QString::fromLatin1(name) << QString::fromLatin1(how);
    }
    void exportToExcelRefusesTheTemplates() {
        QFETCH(QString, name);
        QFETCH(QString, how);
        const QString data = file("data");
        QVERIFY(QDir().mkpath(data + "/sub"));
        const QString tpl = data + "/" + name;
        touch(tpl, "the delivered template");
        QString target = tpl;
        if (how == u"dots") target = data + "/sub/../" + name;
        if (how == u"link") {
            target = file("chosen.xls");
            // The link has another name and another folder than the template, so comparing the
            // path texts would not recognise it; the target has to be resolved first.
            QVERIFY(QFile::link(tpl, target));
        }
        const QString dat = file("net.dat");
        touch(dat, "T\r\n 1 1\r\nA\r\n");
        office_.memory.files[(data + "/networkinput.xls").toStdString()] = networkTemplate();
        // The data folder is fixed when a window is built, and init gave its window /data. A new
        // window is needed for the folder in which this test has put a real template file.
        w_ = std::make_unique<frmMain>(office_, data.toStdString(), dialogs_.fn());
        dialogs_.answers = {dat, target};
        w_->cmdBrowse4SCOR_Click();
        w_->cmdExportS_Click();
        QCOMPARE(contents(tpl), QByteArray("the delivered template"));
        // No instance started means that the refusal came before any conversion, not after one
        // whose save was then held back.
        QCOMPARE(office_.memory.instancesStarted, 0);
        const QString status = child<QLabel>("lblStatus")->text();
        QVERIFY2(status.contains(QStringLiteral("it is the template ") + name), qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("Saved as")), qPrintable(status));
    }

    void linksOpenMailAndWebPage() {
        UrlRecorder rec;
        // Both schemes are taken over so that the clicks reach rec and start no mail program or
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &rec, "handle");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &rec, "handle");
        QTest::mouseClick(child<QLabel>("Label6"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>("Label8"), Qt::LeftButton);
        // The handlers are process-wide and point to the local rec, so they are removed before the
        // comparison, which leaves the function at once when it fails.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(rec.urls, (QList<QUrl>{QUrl(QStringLiteral("mailto:quarlo2@example.org")),
                                        QUrl(QStringLiteral("https://quarlo2.example.org/"))}));
    }
};

QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
