// The About box: its captions, Enter and Esc close it, the registry
// stand-in's values through GetKeyValue (the 1024-byte buffer rule, number
// and binary values, missing keys), and StartSysInfo's message when the
// system information program is missing or cannot be started.
#include "FontSizes.h"
#include "ModalCatcher.h"
#include "app/frmAbout.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using zefo::test::ModalCatcher;

namespace {

// This is the key as GetKeyValue takes it, with a plain blank. The registry file spells the same
// key with %20, so the two spellings have to change together.
const char* const kMsInfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
// The list holds one entry in the "title: text" form that runSysInfo returns. Comparing whole
// lists therefore also proves that exactly one box came up.
const QStringList kUnavailable{QStringLiteral("Zefo: System Information Is Unavailable At This Time")};

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString file_;

    // Writes the registry file as scripts/setup.sh writes it: one section
    // per root, "\" between the parts of a key, a blank as %20.
    void writeRegistry(const QByteArray& lines) {
        QFile f(file_);
        // Truncating drops the keys of the previous call, so each call defines the whole registry.
        // The file is flushed and closed when f goes out of scope, before the caller reads it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[HKEY_LOCAL_MACHINE]\n" + lines);
    }

    // The message boxes StartSysInfo showed, as "title: text".
    static QStringList runSysInfo() {
        // The catcher's timer has to run before StartSysInfo is called. A modal box holds that
        // call in its own event loop, and the timer firing there is what closes the box.
        ModalCatcher catcher;
        frmAbout about;
        about.StartSysInfo();
        QStringList shown;
        for (qsizetype i = 0; i < catcher.texts.size(); ++i) shown << catcher.titles[i] + u':' + u' ' + catcher.texts[i];
        return shown;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("registry.ini"));
        qputenv(registry::kFileVariable, file_.toLocal8Bit());
    }

    void showsItsControls() {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Z.E.F.O."));
        QCOMPARE(about.findChild<QLabel*>("lblDisclaimer")->text(), QStringLiteral("Z.E.F.O. - Developed by "));
        QCOMPARE(about.findChild<QLabel*>("Label1")->text(), QStringLiteral("KORV Home Page"));
        QVERIFY(about.findChild<QLabel*>("Label4")->font().underline());
        QCOMPARE(about.cmdOK()->text(), QStringLiteral("OK"));
        QCOMPARE(about.cmdSysInfo()->text(), QStringLiteral("&System Info..."));
        QVERIFY(about.cmdOK()->isDefault());
    }

    // Every text has room: the credit line's three labels follow one another
    // without touching, the notices hold their wrapped text, the buttons
    // their captions, and all of it lies inside the box, at the usual font
    // and a larger one.
    void textsFit_data() { zefo::test::addFontSizeRows(); }
    void textsFit() {
        QFETCH(qreal, points);
        const zefo::test::FontSize font(points);
        frmAbout about;
        const auto labelNamed = [&](const char* name) { return about.findChild<QLabel*>(QLatin1String(name)); };
        const auto textRight = [](QLabel* l) { return l->x() + l->fontMetrics().horizontalAdvance(l->text()); };
        QLabel* disclaimer = labelNamed("lblDisclaimer");
        QLabel* author = labelNamed("Label4");
        QLabel* institution = labelNamed("Label5");
        QVERIFY(textRight(disclaimer) <= author->x());
        QVERIFY(textRight(author) + 4 <= institution->x());
        for (const char* name : {"Label2", "Label3"}) {
            QLabel* l = labelNamed(name);
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), name);
        }
        QVERIFY(labelNamed("Label3")->geometry().bottom() < labelNamed("Label1")->y());
        for (QPushButton* b : {about.cmdOK(), about.cmdSysInfo()})
            QVERIFY2(b->width() > b->sizeHint().width() && b->height() >= b->sizeHint().height(), qPrintable(b->text()));
        QVERIFY(!about.cmdOK()->geometry().intersects(about.cmdSysInfo()->geometry()));
        const QRect box = about.rect();
        for (QWidget* w : about.findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
                QVERIFY2(textRight(l) <= box.right(), qPrintable(l->text()));
            QVERIFY2(box.contains(w->geometry()), qPrintable(w->objectName()));
        }
    }

    void enterAndEscapeClose_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscapeClose() {
        QFETCH(int, key);
        frmAbout about;
        bool pressed = false;
        // QDialog closes on Esc by itself, so a closed box alone would prove little. The flag
        // shows that the key went through the OK button's click.
        connect(about.cmdOK(), &QPushButton::clicked, this, [&] { pressed = true; });
        // exec() blocks until the box closes, so the key press has to be scheduled beforehand.
        QTimer::singleShot(50, &about, [&] { QTest::keyClick(&about, Qt::Key(key)); });
        // 99 differs from QDialog's Rejected (0) and Accepted (1), so it marks the forced end.
        // When the box closes in time, the timer goes with about, its context object.
        QTimer::singleShot(3000, &about, [&] { about.done(99); });  // a box that did not close
        const int result = about.exec();
        QVERIFY(result != 99);
        QVERIFY(pressed);
        QVERIFY(!about.isVisible());
    }

    void readsValuesThroughTheBuffer() {
        // 1023 characters and a closing zero make 1024 bytes, which just fit. One character more
        // is reported as not found, with an empty text.
        const QByteArray fits(1023, 'a');
        const QByteArray tooLong(1024, 'b');
        writeRegistry("SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\PATH=/usr/bin/sysinfo\n"
                      "SOFTWARE\\Test\\Fits=" + fits + "\n"
                      "SOFTWARE\\Test\\TooLong=" + tooLong + "\n"
                      "SOFTWARE\\Test\\Number=dword:00000400\n"
                      "SOFTWARE\\Test\\Negative=dword:ffffffff\n"
                      "SOFTWARE\\Test\\Blob=\"hex:01,02\"\n"
                      "SOFTWARE\\Test\\Commas=\"a, b\"\n");
        struct Case {
            const char* key;
            const char* name;
            bool found;
            QString text;
        };
        // dword:00000400 is 4 * 256 = 1024, and ffffffff read as a signed 32-bit number is -1. A
        // value that is not found clears the text.
        const QList<Case> cases{
            {kMsInfo, "PATH", true, "/usr/bin/sysinfo"},
            {"SOFTWARE\\Test", "Fits", true, QString::fromLatin1(fits)},
            {"SOFTWARE\\Test", "TooLong", false, ""},
            {"SOFTWARE\\Test", "Number", true, "1024"},
            {"SOFTWARE\\Test", "Negative", true, "-1"},
            {"SOFTWARE\\Test", "Blob", true, "before"},  // other types leave the text alone
            {"SOFTWARE\\Test", "Commas", true, "a, b"},
            {"SOFTWARE\\Test", "Missing", false, ""},
            {"SOFTWARE\\Nowhere", "PATH", false, ""},
        };
        for (const Case& c : cases) {
            // The starting text tells a cleared result from one that was never touched.
            QString text = QStringLiteral("before");
            QCOMPARE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, QString::fromLatin1(c.key),
                                           QString::fromLatin1(c.name), text),
                     c.found);
            QCOMPARE(text, c.text);
        }
        QString text = QStringLiteral("before");
        // The file has a section for HKEY_LOCAL_MACHINE only, so the same key under another root
        // is missing.
        QVERIFY(!frmAbout::GetKeyValue(registry::HKEY_CURRENT_USER, QString::fromLatin1(kMsInfo), "PATH", text));
        QCOMPARE(text, QString());
    }

    void startSysInfoSaysWhenTheProgramIsMissing() {
        QFile::remove(file_);
        QCOMPARE(runSysInfo(), kUnavailable);  // no registry file at all
        writeRegistry("SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\PATH=" + dir_.filePath("no-such-program").toLocal8Bit() + "\n");
        QCOMPARE(runSysInfo(), kUnavailable);  // a path that names no file
        writeRegistry("SOFTWARE\\Microsoft\\Shared%20Tools%20Location\\MSINFO=" + dir_.path().toLocal8Bit() + "\n");
        QCOMPARE(runSysInfo(), kUnavailable);  // a folder without MSINFO32.EXE
    }

    void startSysInfoStartsTheRegisteredProgram() {
        // A program that only leaves a mark, started by its path.
        const QString mark = dir_.filePath(QStringLiteral("started"));
        const QString program = dir_.filePath(QStringLiteral("MSINFO32.EXE"));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + mark.toLocal8Bit() + "'\n");
        // The script has to be written out and marked executable before it can be started.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        writeRegistry("SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\PATH=" + program.toLocal8Bit() + "\n");
        QCOMPARE(runSysInfo(), QStringList());
        // The program runs as a process of its own, so its mark may appear only after StartSysInfo
        // has returned.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(mark); }));
        // A mark left from the first start would let the second check pass without any program
        // running.
        QFile::remove(mark);
        // Found through the folder of the second key.
        writeRegistry("SOFTWARE\\Microsoft\\Shared%20Tools%20Location\\MSINFO=" + dir_.path().toLocal8Bit() + "\n");
        QCOMPARE(runSysInfo(), QStringList());
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(mark); }));
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
