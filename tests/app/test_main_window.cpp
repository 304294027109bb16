// The main window: menus and toolbar as their tables give them, the
// rectangle in section "Settings" (first start, round trip, unreadable
// values, minimised and maximised close), File Open with the one file dialog,
// the toolbar dispatch, commands disabled during a run, the Window menu's
// tiling, and the Host's yield once the window is closing.
#include "ModalCatcher.h"
#include "platform/settings/UserSettings.h"
#include "base/window/Twips.h"
#include "app/frmMain.h"
#include "engine/core/GlobalVar.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using zefo::test::ModalCatcher;
namespace tw = zefo::twips;

namespace {

QSettings zefoSettings() { return zefo::userSettings(QStringLiteral("Zefo")); }

void storeRect(const QStringList& values) {
    QSettings s = zefoSettings();
    s.beginGroup(QStringLiteral("Settings"));
    const QStringList keys{"MainLeft", "MainTop", "MainWidth", "MainHeight"};
    for (int i = 0; i < 4; ++i) s.setValue(keys[i], values[i]);
}

QStringList storedTexts() {
    QSettings s = zefoSettings();
    s.beginGroup(QStringLiteral("Settings"));
    QStringList out;
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) out << s.value(key).toString();
    return out;
}

// The window's place (its frame's top left corner) and size, in pixels.
QRect pixels(double l, double t, double w, double h) {
    return {tw::toPixelsX(l), tw::toPixelsY(t), tw::toPixelsX(w), tw::toPixelsY(h)};
}
QRect placeOf(const QWidget& w) { return {w.pos(), w.size()}; }

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;

private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }
    void init() { zefoSettings().clear(); }

    void menusFollowTheirTable() {
        frmMain form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Network"));
        struct Row {
            const char* menu;
            QStringList items;  // name=caption; "-" a separator
        };
        const QList<Row> expected{
            {"&File", {"mnuFileOpen=&Open...", "mnuFileBar0=-", "mnuFileExit=E&xit", "sep=-"}},
            {"&Network Analysis", {"sep3=-", "MnuRun=&Run", "sep2=-"}},
            {"&Window",
             {"mnuWindowBar0=-", "mnuWindowCascade=&Cascade", "mnuWindowTileHorizontal=Tile &Horizontal",
              "mnuWindowTileVertical=Tile &Vertical", "mnuWindowArrangeIcons=-"}},
            {"&Help", {"mnuHelpContents=&Quick Reference", "mnuHelpBar0=-", "mnuHelpAbout=&About "}},
        };
        const QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), expected.size());
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(menus[m]->text(), QString::fromLatin1(expected[m].menu));
            const QList<QAction*> items = menus[m]->menu()->actions();
            QStringList got;
            for (QAction* a : items) got << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
            QCOMPARE(got, expected[m].items);
        }
        QCOMPARE(form.action("mnuFileOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QAction* arrange = form.action("mnuWindowArrangeIcons");
        QVERIFY(arrange->isSeparator());
        QVERIFY(!arrange->isEnabled());
    }

    void toolBarHasItsKeysAndTooltips() {
        frmMain form;
        const QList<QAction*> buttons = form.tbToolBar()->actions();
        QCOMPARE(buttons.size(), 3);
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
        storeRect({"abc", "1500", "", "7000.5"});
        QCOMPARE(frmMain::StoredRect(), QRectF(1000, 1500, 6500, 7000.5));
    }

    void rectangleRoundTrips() {
        {
            frmMain form;
            form.show();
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
        form.move(0, 0);
        form.showMinimized();
        QVERIFY(form.isMinimized());
        form.close();
        QCOMPARE(storedTexts(), (QStringList{"2000", "2000", "8000", "8000"}));
    }

    void maximisedCloseStoresTheMaximisedRectangle() {
        frmMain form;
        form.showMaximized();
        QVERIFY(QTest::qWaitFor([&] { return form.isMaximized() && form.width() > tw::toPixelsX(6500); }));
        const QRect maximised = form.geometry();
        form.close();
        const QStringList t = storedTexts();
        QCOMPARE(tw::toPixelsX(t[2].toDouble()), maximised.width());
        QCOMPARE(tw::toPixelsY(t[3].toDouble()), maximised.height());
    }

    void fileOpenUsesTheOneDialogAndReportsFailuresOnce() {
        GlobalVar::Reset();
        frmMain form;
        form.host().setOffice(std::make_unique<sheet::MemoryOffice>());
        QList<dlgCommonDialog::Request> asked;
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
        QCOMPARE(asked.last().fileName, missing);
        QVERIFY(form.NetLoaded);
        QVERIFY(form.host().failures().empty());  // cleared by the new command
        QCOMPARE(form.commonDialog().FileName(), missing);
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
        form.tbToolBar_ButtonClick(QStringLiteral("Stop"));
        QCOMPARE(opened, 0);
        form.tbToolBar_ButtonClick(QStringLiteral("Open"));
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
        QVERIFY_THROWS_EXCEPTION(zefo::Interrupted, form.host().yield());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
