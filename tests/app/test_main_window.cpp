// The main window: every menu command and the toolbar, the
// rectangle in section "Settings" (first start, round trip, unreadable
// values, minimised and maximised close), File Open with the one file dialog,
// the toolbar dispatch, commands disabled during a run, the Window menu's
// tiling, and the Host's yield once the window is closing.
#include "FontSizes.h"
#include "ModalCatcher.h"
#include "platform/settings/UserSettings.h"
#include "base/window/Twips.h"
#include "app/frmMain.h"
#include "engine/core/GlobalVar.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <QFile>
#include <QDialog>
#include <QMdiArea>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using zefo::test::ModalCatcher;
namespace tw = zefo::twips;

namespace {

// Each call opens its own QSettings object. It cannot be copied, so it is built straight in the
// caller, and what the caller changed is written out at the latest when that object is destroyed.
QSettings zefoSettings() { return zefo::userSettings(QStringLiteral("Zefo")); }

// `values` must hold four texts in the order left, top, width, height. They are stored as given,
// unchecked, so a test can also plant values that are not numbers.
void storeRect(const QStringList& values) {
    QSettings s = zefoSettings();
    s.beginGroup(QStringLiteral("Settings"));
    const QStringList keys{"MainLeft", "MainTop", "MainWidth", "MainHeight"};
    for (int i = 0; i < 4; ++i) s.setValue(keys[i], values[i]);
}

// Reads the four values back in the order storeRect takes them. They stay texts, so a comparison
// also checks the written form; a missing key gives an empty string.
QStringList storedTexts() {
    QSettings s = zefoSettings();
    s.beginGroup(QStringLiteral("Settings"));
    QStringList out;
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) out << s.value(key).toString();
    return out;
}

// The window's place (its frame's top left corner) and size, in pixels.
QRect pixels(double l, double t, double w, double h) {
    // The arguments are twips, 1440 to the inch. On a screen of 96 dots per inch that makes 15
    // twips a pixel, so 1500 becomes 100.
    return {tw::toPixelsX(l), tw::toPixelsY(t), tw::toPixelsX(w), tw::toPixelsY(h)};
}
// Mixes two Qt measures on purpose: pos() includes the window frame, size() leaves it out. These
// are also the values move() and resize() take, so a rectangle set with them compares equal here.
QRect placeOf(const QWidget& w) { return {w.pos(), w.size()}; }

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test function and each data row. The tests share the settings store, the three
// folders and the PATH variable, so whatever one of them changes there has to be undone or
// overwritten before the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;
    // Holds the ZEFO_QR.pdf that initTestCase creates; the menu test hands this folder to the host
    // as its data folder.
    QTemporaryDir dataDir_;
    QTemporaryDir openerDir_;
    // Read when the test object is built, before fakeOpener changes the variable; cleanup() puts
    // this value back.
    QByteArray path_ = qgetenv("PATH");

    // Puts an xdg-open first on the path that notes the file it was asked to
    // open and ends with `code`; with code -1 there is no xdg-open at all.
    // Returns the file of its notes.
    QString fakeOpener(int code) {
        const QString script = openerDir_.filePath(QStringLiteral("xdg-open"));
        const QString notes = openerDir_.filePath(QStringLiteral("opened.txt"));
        // Both files outlive a single test. A script left behind would be found in the "no opener"
        // case, and old notes would show up in the next list, since the script appends to them.
        QFile::remove(script);
        QFile::remove(notes);
        if (code < 0) {
            // The path now holds this folder alone, so an xdg-open installed on the system is not
            // found either.
            qputenv("PATH", openerDir_.path().toLocal8Bit());
            return notes;
        }
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) return notes;
        // With code 3 the script's last line reads "exit 3". The quotes around the file name keep
        // a path with blanks in one piece.
        file.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit %2\n").arg(notes).arg(code).toLocal8Bit());
        // Closing writes the script out in full before anything can start it; Linux also refuses
        // to execute a file that is still open for writing.
        file.close();
        // A newly created file has no execute permission, and without it the script could not be
        // started by name.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        // The folder comes first, so this script wins over an installed xdg-open while other
        // programs are still found.
        qputenv("PATH", openerDir_.path().toLocal8Bit() + ':' + path_);
        return notes;
    }
    // Gives an empty list while the notes do not exist yet, so callers can poll it until the
    // opener has run. The script ends each name with a line break; skipping empty parts drops the
    // blank entry after the last one.
    static QStringList openedFiles(const QString& notes) {
        QFile file(notes);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid() && dataDir_.isValid() && openerDir_.isValid());
        // An empty file is enough, since the fake opener notes the name and never reads the
        // content.
        QFile pdf(dataDir_.filePath(QStringLiteral("ZEFO_QR.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // setPath only affects QSettings objects created afterwards, so this has to come before
        // the first test opens the settings or builds a main window.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }
    // Every test starts with no stored rectangle, as on a first start; a test that needs one calls
    // storeRect itself.
    void init() { zefoSettings().clear(); }
    void cleanup() { qputenv("PATH", path_); }

    // Each command as a user reaches it, by its menu and caption (and its
    // shortcut), does what it promises; the separator lines, leading ones
    // included, take their place in the menus.
    void everyMenuItemDoesItsCommand() {
        GlobalVar::Reset();
        frmMain form;
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Network"));
        QStringList asked;  // titles of the file dialogs opened
        // Returning no value counts as a cancelled dialog: the title is noted, no real file dialog
        // opens and the command goes no further.
        form.commonDialog().setChooser([&](const dlgCommonDialog::Request& r) {
            asked << r.title;
            return std::optional<QString>();
        });
        const QString opened = fakeOpener(0);
        form.host().setDataFolder(dataDir_.path().toStdString());
        QStringList modals;  // titles of the modal windows that came up, each closed
        QTimer closer;
        closer.setInterval(5);
        // A modal dialog holds up the command that opened it in an event loop of its own. This
        // timer still fires in that loop and rejects the dialog, which lets trigger() return. It
        // looks for any QDialog, whereas ModalCatcher only answers message boxes.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modals << dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start();
        QList<QMdiSubWindow*> children;
        for (int i = 0; i < 2; ++i) {
            children << form.mdiArea()->addSubWindow(new QWidget);
            // A small size, so that the full width or height checked after tiling can only come
            // from the tiling command.
            children.last()->setGeometry(10, 10, 200, 150);
            children.last()->show();
        }
        const QRect area = form.mdiArea()->viewport()->rect();

        // Finds the item by its exact captions, with the "&" and any trailing blank. The checks in
        // here return from the lambda only: a failure is recorded, but the test goes on with its
        // next line.
        const auto choose = [&](const QString& menu, const QString& caption) {
            for (QAction* m : form.menuBar()->actions()) {
                if (m->text() != menu) continue;
                for (QAction* item : m->menu()->actions())
                    if (!item->isSeparator() && item->text() == caption) {
                        // trigger() does nothing on a disabled action, so without this check the
                        // failure would only show later as a missing effect.
                        QVERIFY2(item->isEnabled(), qPrintable(caption));
                        item->trigger();
                        return;
                    }
            }
            QFAIL(qPrintable(menu + " > " + caption + " is not there"));
        };

        choose("&File", "&Open...");
        QCOMPARE(asked, QStringList{"Open"});
        // The shortcut is only delivered to an active window, which is why the test waits for
        // activation at its start.
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(asked, (QStringList{"Open", "Open"}));

        // Run does nothing while NetLoaded is false, so the flag is set by hand instead of loading
        // a workbook.
        form.NetLoaded = true;
        choose("&Network Analysis", "&Run");
        // "Select " is a real modal window, closed by the timer, while the output name is asked
        // through the chooser. The two therefore end up in different lists.
        QCOMPARE(modals, QStringList{"Select "});
        QCOMPARE(asked.last(), QStringLiteral("Save Output As"));

        choose("&Window", "Tile &Horizontal");
        for (QMdiSubWindow* child : children) QCOMPARE(child->width(), area.width());
        choose("&Window", "Tile &Vertical");
        for (QMdiSubWindow* child : children) QCOMPARE(child->height(), area.height());
        choose("&Window", "&Cascade");
        QVERIFY(children[0]->pos() != children[1]->pos());
        // After Tile Vertical both children had the full height, so a smaller one shows that
        // Cascade resized them as well as moving them.
        QVERIFY(children[0]->height() < area.height());

        choose("&Help", "&Quick Reference");
        // The opener is a process of its own and writes its note some time after the command has
        // returned, hence the repeated comparison.
        QTRY_COMPARE(openedFiles(opened), QStringList{dataDir_.filePath(QStringLiteral("ZEFO_QR.pdf"))});
        choose("&Help", "&About ");
        QCOMPARE(modals.last(), QStringLiteral("About Z.E.F.O."));

        // Each menu draws its separator lines, a leading one at the top.
        const QList<QPair<QString, int>> separators{
            {"&File", 2}, {"&Network Analysis", 2}, {"&Window", 2}, {"&Help", 1}};
        for (const auto& [caption, count] : separators) {
            QMenu* menu = nullptr;
            for (QAction* m : form.menuBar()->actions())
                if (m->text() == caption) menu = m->menu();
            QVERIFY2(menu, qPrintable(caption));
            // popup() returns at once, unlike exec(), so the open menu can be examined from here.
            menu->popup(form.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // A separator is drawn when its place holds a line clearly
            // darker than the menu around it.
            const QImage image = menu->grab().toImage();
            int drawn = 0;
            for (QAction* item : menu->actions())
                if (item->isSeparator()) {
                    QVERIFY(!item->isEnabled());
                    const QRect r = menu->actionGeometry(item);
                    // The starting values are reversed so that the first pixel replaces both. The
                    // loop then runs down the middle column of the separator: a background of gray
                    // 240 with a line of 160 differs by 80 and counts, a line of 170 differs by 70
                    // and does not.
                    int lightest = 0, darkest = 255;
                    for (int y = r.top(); y <= r.bottom(); ++y) {
                        const int gray = qGray(image.pixel(r.center().x(), y));
                        lightest = std::max(lightest, gray);
                        darkest = std::min(darkest, gray);
                    }
                    if (r.height() > 2 && lightest - darkest >= 80) ++drawn;
                }
            QCOMPARE(drawn, count);
            if (caption == "&Network Analysis" || caption == "&Window")
                QVERIFY(menu->actions().first()->isSeparator() &&
                        menu->actionGeometry(menu->actions().first()).top() < menu->actionGeometry(menu->actions()[1]).top());
            menu->hide();
        }

        choose("&File", "E&xit");
        QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }));
        // The two are "Select " and the About box.
        QCOMPARE(modals.size(), 2);  // no message came up on the way
    }

    // Help > Quick Reference tells the user which file could not be opened
    // and why; a document that opens brings no message.
    void quickReferenceSaysWhyItCannotOpen_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("openerCode");  // -1: no opener installed
        QTest::addColumn<QString>("why");
        QTest::newRow("opens") << true << 0 << QString();
        QTest::newRow("file missing") << false << 0 << "The file is missing.";
        // The exit code selects the message. 3 and 4 are xdg-open's own codes for a tool it could
        // not find and for an action that failed.
        QTest::newRow("no PDF viewer") << true << 3 << "No program to show PDF documents is installed.";
        QTest::newRow("viewer fails") << true << 4 << "The program that shows PDF documents failed to open it.";
        QTest::newRow("no opener") << true << -1 << "could not be started";
    }
    void quickReferenceSaysWhyItCannotOpen() {
        QFETCH(bool, present);
        QFETCH(int, openerCode);
        QFETCH(QString, why);
        // A folder of its own, because the shared data folder always contains the PDF.
        QTemporaryDir data;
        const QString pdf = data.filePath(QStringLiteral("ZEFO_QR.pdf"));
        if (present) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString opened = fakeOpener(openerCode);
        frmMain form;
        form.host().setDataFolder(data.path().toStdString());
        ModalCatcher catcher;
        form.mnuHelpContents_Click();
        // An empty `why` marks the row in which the document opens.
        if (why.isEmpty()) {
            QTRY_COMPARE(openedFiles(opened), QStringList{pdf});
            // The opener has ended (and told what it had to) once it is gone.
            QTRY_VERIFY(form.findChildren<QProcess*>().isEmpty());
            QVERIFY(catcher.texts.isEmpty());
            return;
        }
        // The message may come only after the opener process has ended or failed to start, so the
        // test waits for it.
        QTRY_COMPARE(catcher.texts.size(), 1);
        QCOMPARE(catcher.titles[0], QStringLiteral("Zefo"));
        QVERIFY2(catcher.texts[0].contains(pdf), qPrintable(catcher.texts[0]));
        QVERIFY2(catcher.informative[0].contains(why), qPrintable(catcher.informative[0]));
    }

    // "Complete!" is wide enough for the window manager to show its title
    // "ZEFO Analysis" whole beside the title bar's buttons, with or without
    // a list of failures; at a larger font too.
    void completeBoxShowsItsTitle_data() { zefo::test::addFontSizeRows(); }
    void completeBoxShowsItsTitle() {
        QFETCH(qreal, points);
        // Set before the form and its boxes are built, so that they take up the font. The guard
        // restores the old font on every way out, including a failed check that returns early.
        const zefo::test::FontSize font(points);
        frmMain form;
        ModalCatcher catcher;
        form.showComplete("");
        form.showComplete("write the sheet Lindeman (/tmp/out.xls): no such sheet");
        // Also makes sure that two widths were recorded; with an empty list the loop below would
        // pass without checking anything.
        QCOMPARE(catcher.titles, (QStringList{"ZEFO Analysis", "ZEFO Analysis"}));
        const QFont bold = zefo::test::FontSize::bold();
        QMdiSubWindow probe;
        // Allows for three buttons, each as wide as the title bar is high: a bar of 24 pixels adds
        // 72 to the width of the bold title.
        const int buttons = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &probe);
        for (int width : catcher.widths)
            QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("ZEFO Analysis")) + buttons,
                     qPrintable(QString::number(width)));
    }

    void toolBarHasItsKeysAndTooltips() {
        frmMain form;
        const QList<QAction*> buttons = form.tbToolBar()->actions();
        QCOMPARE(buttons.size(), 3);
        // data() holds the key that tbToolBar_ButtonClick compares with case, so its spelling
        // matters more than that of the tooltip.
        QCOMPARE(buttons[0]->data().toString(), QStringLiteral("Open"));
        QCOMPARE(buttons[0]->toolTip(), QStringLiteral("Open"));
        QVERIFY(buttons[1]->isSeparator());
        QCOMPARE(buttons[2]->data().toString(), QStringLiteral("Run"));
        QCOMPARE(buttons[2]->toolTip(), QStringLiteral("Run Network Analysis Calculus"));
        QVERIFY(!buttons[0]->icon().isNull() && !buttons[2]->icon().isNull());
    }

    void firstStartUsesTheDefaultRectangle() {
        frmMain form;
        QCOMPARE(placeOf(form), pixels(1000, 1000, 6500, 6500));
        QVERIFY(!form.NetLoaded);
    }

    void unreadableValuesGiveTheirDefaults() {
        // Each value falls back by itself: "abc" and the empty text give the defaults 1000 and
        // 6500, while 1500 and 7000.5 are kept, the latter with its fraction.
        storeRect({"abc", "1500", "", "7000.5"});
        QCOMPARE(frmMain::StoredRect(), QRectF(1000, 1500, 6500, 7000.5));
    }

    void rectangleRoundTrips() {
        {
            frmMain form;
            form.show();
            // All four are multiples of 15, so at 96 dots per inch they are whole pixels (100, 50,
            // 600 and 400) and come back as the same texts.
            const QRect r = pixels(1500, 750, 9000, 6000);
            form.move(r.topLeft());
            form.resize(r.size());
            form.close();
        }
        QCOMPARE(storedTexts(), (QStringList{"1500", "750", "9000", "6000"}));
        frmMain again;
        QCOMPARE(placeOf(again), pixels(1500, 750, 9000, 6000));
    }

    void minimisedCloseKeepsTheStoredRectangle() {
        storeRect({"2000", "2000", "8000", "8000"});
        frmMain form;
        form.show();
        // Moves the window away from the stored place, so that a close which did write the
        // rectangle would show up in the texts.
        form.move(0, 0);
        form.showMinimized();
        QVERIFY(form.isMinimized());
        form.close();
        QCOMPARE(storedTexts(), (QStringList{"2000", "2000", "8000", "8000"}));
    }

    void maximisedCloseStoresTheMaximisedRectangle() {
        frmMain form;
        form.showMaximized();
        // The window manager maximises in its own time, and the state can change before the size
        // does. Waiting for more than the default width of 6500 twips makes sure the new size has
        // arrived.
        QVERIFY(QTest::qWaitFor([&] { return form.isMaximized() && form.width() > tw::toPixelsX(6500); }));
        const QRect maximised = form.geometry();
        form.close();
        const QStringList t = storedTexts();
        // Compared in pixels, because a stored twip value only has to lead back to the same pixel.
        QCOMPARE(tw::toPixelsX(t[2].toDouble()), maximised.width());
        QCOMPARE(tw::toPixelsY(t[3].toDouble()), maximised.height());
    }

    void fileOpenUsesTheOneDialogAndReportsFailuresOnce() {
        GlobalVar::Reset();
        frmMain form;
        form.host().setOffice(std::make_unique<sheet::MemoryOffice>());
        QList<dlgCommonDialog::Request> asked;
        // The chooser captures this by reference, so each step sets the next reply here: no value
        // is a cancel, an empty string is an empty name.
        std::optional<QString> answer;
        form.commonDialog().setChooser([&](const dlgCommonDialog::Request& r) {
            asked << r;
            return answer;
        });

        // Cancelled, then an empty name: nothing changes.
        form.mnuFileOpen_Click();
        answer = QString();
        form.mnuFileOpen_Click();
        QVERIFY(!form.NetLoaded);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].title, QStringLiteral("Open"));
        QCOMPARE(asked[0].filter, QStringLiteral("Excel Files (*.xls)"));
        QCOMPARE(asked[0].mode, dlgCommonDialog::Mode::Open);

        // A file that is no workbook: the network counts as loaded, and the
        // user is told once what could not be read.
        const QString missing = settingsDir_.filePath(QStringLiteral("no such network.xls"));
        answer = missing;
        // Created only now, so that it records just the messages of the openings that follow.
        ModalCatcher catcher;
        form.mnuFileOpen_Click();
        QVERIFY(form.NetLoaded);
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(catcher.titles[0], QStringLiteral("Zefo"));
        QCOMPARE(catcher.buttons[0], int(QMessageBox::Ok));
        QVERIFY2(catcher.texts[0].contains(QStringLiteral("no such network.xls")), qPrintable(catcher.texts[0]));
        QVERIFY(!form.host().failures().empty());

        // The next opening proposes that name; a cancel keeps NetLoaded.
        answer.reset();
        form.mnuFileOpen_Click();
        // The name is remembered although the file could not be read.
        QCOMPARE(asked.last().fileName, missing);
        QVERIFY(form.NetLoaded);
        QVERIFY(form.host().failures().empty());  // cleared by the new command
        QCOMPARE(form.commonDialog().FileName(), missing);
    }

    // A workbook whose counts are refused is not loaded: before any network,
    // NetLoaded stays False and the message says why. The workbook the run
    // refuses as its output is the one the network in memory came from.
    void refusedWorkbookIsNotLoaded() {
        GlobalVar::Reset();
        frmMain form;
        auto office = std::make_unique<sheet::MemoryOffice>();
        // The negative number in this cell is what gets the workbook refused; the empty "main"
        // sheet of the other one loads.
        office->files["/bad.xls"].add("main").cells[{4, 1}] = sheet::Value::of(-2.0);
        office->files["/good.xls"].add("main");
        // The office is handed over here, so its files have to be filled in before.
        form.host().setOffice(std::move(office));
        QString answer = QStringLiteral("/bad.xls");
        form.commonDialog().setChooser([&](const dlgCommonDialog::Request&) { return answer; });
        ModalCatcher catcher;
        form.mnuFileOpen_Click();
        QVERIFY(!form.NetLoaded);
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY2(catcher.texts[0].contains(QStringLiteral("The network was not loaded")) &&
                     catcher.texts[0].contains(QStringLiteral("cannot be negative")),
                 qPrintable(catcher.texts[0]));
        QCOMPARE(form.networkPath(), std::string());
        // The order matters: /good.xls sets the path first, then a refused and a missing workbook
        // must both leave it, and NetLoaded, as they were. The catcher is still alive and closes
        // any message boxes they bring up.
        for (const char* path : {"/good.xls", "/bad.xls", "/no such workbook.xls"}) {
            answer = QString::fromLatin1(path);
            form.mnuFileOpen_Click();
            QVERIFY(form.NetLoaded);
            QCOMPARE(form.networkPath(), std::string("/good.xls"));
        }
    }

    void toolBarDispatchesByKeyWithCase() {
        frmMain form;
        int opened = 0;
        form.commonDialog().setChooser([&](const dlgCommonDialog::Request&) {
            ++opened;
            return std::optional<QString>();
        });
        form.tbToolBar_ButtonClick(QStringLiteral("open"));
        form.tbToolBar_ButtonClick(QStringLiteral("OPEN"));
        // A key that no button has is ignored, just like one in the wrong case.
        form.tbToolBar_ButtonClick(QStringLiteral("Stop"));
        QCOMPARE(opened, 0);
        form.tbToolBar_ButtonClick(QStringLiteral("Open"));
        // A click on the button itself must reach the same command, which brings the count to two.
        form.tbToolBar()->actions()[0]->trigger();
        QCOMPARE(opened, 2);
    }

    void runBeforeOpenDoesNothingAndRunningDisablesCommands() {
        GlobalVar::Reset();
        frmMain form;
        int asked = 0;
        form.commonDialog().setChooser([&](const dlgCommonDialog::Request&) {
            ++asked;
            return std::optional<QString>();
        });
        form.MnuRun_Click();
        QCOMPARE(asked, 0);
        QCOMPARE(form.mdiArea()->subWindowList().size(), 0);

        form.setRunning(true);
        // The first two names are the menu items, the last two the toolbar buttons; each pair must
        // be switched together.
        for (const char* name : {"mnuFileOpen", "MnuRun", "Open", "Run"}) QVERIFY(!form.action(name)->isEnabled());
        QVERIFY(form.action("mnuFileExit")->isEnabled());
        form.setRunning(false);
        for (const char* name : {"mnuFileOpen", "MnuRun", "Open", "Run"}) QVERIFY(form.action(name)->isEnabled());
    }

    void windowMenuTilesTheChildren() {
        frmMain form;
        form.resize(900, 700);
        form.show();
        QList<QWidget*> children;
        for (int i = 0; i < 3; ++i) {
            auto* child = form.mdiArea()->addSubWindow(new QWidget);
            child->show();
            children << child;
        }
        const QRect area = form.mdiArea()->viewport()->rect();
        form.mnuWindowTileHorizontal_Click();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(children[i]->width(), area.width());
            // Multiplying before dividing keeps the rows spread out: a height of 650 gives 0, 216
            // and 433, whereas i / 3 on its own would be 0 for every row.
            QCOMPARE(children[i]->y(), area.height() * i / 3);
        }
        form.mnuWindowTileVertical_Click();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(children[i]->height(), area.height());
            QCOMPARE(children[i]->x(), area.width() * i / 3);
        }
        form.mnuWindowCascade_Click();
        QVERIFY(children[1]->pos() != children[0]->pos());
    }

    void closingTheWindowInterruptsTheNextYield() {
        frmMain form;
        form.show();
        form.host().yield();  // fine while the window is open
        form.close();
        QVERIFY_THROWS_EXCEPTION(zefo::Interrupted, form.host().yield());
        // The second call shows that the first exception does not use up the interruption: each
        // later yield throws again.
        QVERIFY_THROWS_EXCEPTION(zefo::Interrupted, form.host().yield());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots of one
// TestMainWindow object, so its members are shared by all the tests.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
