#include "app/frmMain.h"
#include "platform/settings/UserSettings.h"

#include "app/Arrange.h"
#include "app/MenuStyle.h"
#include "app/MessageBox.h"
#include "app/Picture.h"
#include "base/window/Twips.h"
#include "app/frmAbout.h"
#include "app/frmOptionsRun.h"
#include "engine/core/Reader.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <array>

namespace {

// Separator rows carry kNone; they get no connection, so it does not reach runCommand.
enum Command { kNone, kFileOpen, kFileExit, kRun, kCascade, kTileHorizontal, kTileVertical, kQuickReference, kAbout };

// The menus, row by row: a row with a menu name opens that menu; a caption
// "-" is a separator line.
struct MenuRow {
    // Null means the row belongs to the menu opened last, so the first row of the table must name
    // a menu.
    const char* menu;
    const char* menuCaption;
    // Becomes the action's object name, the key by which action() finds it; setRunning depends on
    // "mnuFileOpen" and "MnuRun".
    const char* item;
    const char* caption;
    const char* shortcut;
    Command command;
};
// The size must equal the number of rows: a larger one adds zeroed rows at the end, whose null
// captions would show up as blank items in the Help menu.
constexpr std::array<MenuRow, 15> kMenus{{
    {"mnuFile", "&File", "mnuFileOpen", "&Open...", "Ctrl+O", kFileOpen},
    {nullptr, nullptr, "mnuFileBar0", "-", nullptr, kNone},
    {nullptr, nullptr, "mnuFileExit", "E&xit", nullptr, kFileExit},
    {nullptr, nullptr, "sep", "-", nullptr, kNone},
    {"NetworkAnalysis", "&Network Analysis", "sep3", "-", nullptr, kNone},
    {nullptr, nullptr, "MnuRun", "&Run", nullptr, kRun},
    {nullptr, nullptr, "sep2", "-", nullptr, kNone},
    {"mnuWindow", "&Window", "mnuWindowBar0", "-", nullptr, kNone},
    {nullptr, nullptr, "mnuWindowCascade", "&Cascade", nullptr, kCascade},
    {nullptr, nullptr, "mnuWindowTileHorizontal", "Tile &Horizontal", nullptr, kTileHorizontal},
    {nullptr, nullptr, "mnuWindowTileVertical", "Tile &Vertical", nullptr, kTileVertical},
    {nullptr, nullptr, "mnuWindowArrangeIcons", "-", nullptr, kNone},
    {"mnuHelp", "&Help", "mnuHelpContents", "&Quick Reference", nullptr, kQuickReference},
    {nullptr, nullptr, "mnuHelpBar0", "-", nullptr, kNone},
    // "&About " keeps its trailing blank, as the menu always had it.
    {nullptr, nullptr, "mnuHelpAbout", "&About ", nullptr, kAbout},
}};

// The toolbar tbToolBar; a row without a key is a separator.
struct ToolRow {
    // Serves as the button's text, object name and data, and is the string tbToolBar_ButtonClick
    // compares, so a change here needs one there and in setRunning.
    const char* key;
    const char* tooltip;
    QStyle::StandardPixmap icon;
};
constexpr std::array<ToolRow, 3> kToolBar{{
    {"Open", "Open", QStyle::SP_DialogOpenButton},
    {nullptr, nullptr, QStyle::SP_CustomBase},
    {"Run", "Run Network Analysis Calculus", QStyle::SP_MediaPlay},
}};

// Section "Settings": the main window's rectangle in twips, as texts.
struct RectKey {
    const char* key;
    double fallback;
};
// The order left, top, width, height is shared by index with StoredRect and Form_Unload;
// reordering the rows alone would swap stored values.
constexpr std::array<RectKey, 4> kRectKeys{{
    {"MainLeft", 1000}, {"MainTop", 1000}, {"MainWidth", 6500}, {"MainHeight", 6500}}};

QSettings zefoSettings() { return zefo::userSettings(QStringLiteral("Zefo")); }

const char* const kExcelFilter = "Excel Files (*.xls)|*.xls";

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), dlgCommonDialog_(this) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Network"));
    setWindowIcon(zefo::ZefoIcon());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A maximised window (the flow matrix as a network opens) stays so when
    // another child opens or is activated; the new one keeps its own state.
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdiArea_);
    host_ = std::make_unique<QtHost>(mdiArea_, this);
    createMenus();
    createToolBar();
    createStatusBar();
    Form_Load();
}

// Members are destroyed before the base class deletes the child widgets, so host_ goes while
// mdiArea_, whose pointer it was given, still exists.
frmMain::~frmMain() = default;

void frmMain::createMenus() {
    auto* menuStyle = new zefo::MenuStyle;
    menuStyle->setParent(this);
    QMenu* menu = nullptr;
    for (const MenuRow& row : kMenus) {
        if (row.menu) {
            menu = menuBar()->addMenu(QString::fromLatin1(row.menuCaption));
            menu->setObjectName(QString::fromLatin1(row.menu));
            // Leading and repeated separator lines stay, as in the table,
            // and are drawn where the platform's style would hide them.
            menu->setSeparatorsCollapsible(false);
            menu->setStyle(menuStyle);
        }
        QAction* item = nullptr;
        if (QLatin1String(row.caption) == QLatin1String("-")) {
            item = menu->addSeparator();
            item->setEnabled(false);
        } else {
            item = menu->addAction(QString::fromLatin1(row.caption));
            if (row.shortcut) item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            const int command = row.command;
            connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
        }
        item->setParent(this);
        item->setObjectName(QString::fromLatin1(row.item));
    }
    // The Window menu ends with the list of open child windows.
    mnuWindow_ = menuBar()->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    connect(mnuWindow_, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
}

// Rebuilds the list at each opening of the menu. Deleting an old action also takes it out of the
// menu, so the fixed items above stay and the entries do not pile up. Hidden children get no
// number: with a hidden window between two visible ones, the entries start with "&1" and "&2".
void frmMain::fillWindowList() {
    qDeleteAll(windowList_);
    windowList_.clear();
    // An action group is exclusive by default, so the check mark sits on one entry at a time.
    auto* group = new QActionGroup(this);
    int number = 0;
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (!child->isVisible()) continue;
        QAction* entry = mnuWindow_->addAction(QStringLiteral("&%1 %2").arg(++number).arg(child->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(child == mdiArea_->activeSubWindow());
        entry->setActionGroup(group);
        // The captured pointer serves until the next opening, when the entry is deleted and made
        // again from the windows that exist then.
        connect(entry, &QAction::triggered, this, [this, child] { mdiArea_->setActiveSubWindow(child); });
        windowList_ << entry;
    }
    // The group goes with the entries the next time the menu opens.
    connect(mnuWindow_, &QMenu::aboutToShow, group, &QObject::deleteLater, Qt::SingleShotConnection);
}

void frmMain::createToolBar() {
    tbToolBar_ = addToolBar(QStringLiteral("tbToolBar"));
    tbToolBar_->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar_->setMovable(false);
    for (const ToolRow& row : kToolBar) {
        if (!row.key) {
            tbToolBar_->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(row.key);
        QAction* button = tbToolBar_->addAction(style()->standardIcon(row.icon), key);
        // Made a direct child of the window, as the menu items are, so that action() finds "Open"
        // and "Run".
        button->setParent(this);
        button->setObjectName(key);
        button->setData(key);
        button->setToolTip(QString::fromLatin1(row.tooltip));
        connect(button, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
}

void frmMain::createStatusBar() {
    // Three panels: "Status", the date and the time; the clock keeps the
    // last two current.
    panelStatus_ = new QLabel(QStringLiteral("Status"));
    panelDate_ = new QLabel;
    panelTime_ = new QLabel;
    for (QLabel* panel : {panelStatus_, panelDate_, panelTime_}) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelDate_->setObjectName(QStringLiteral("sbDate"));
    panelTime_->setObjectName(QStringLiteral("sbTime"));
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    // The stretch of 1 gives this panel the spare width; the status bar takes ownership of the
    // three labels.
    statusBar()->addWidget(panelStatus_, 1);
    statusBar()->addPermanentWidget(panelDate_);
    statusBar()->addPermanentWidget(panelTime_);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &frmMain::updateClock);
    clock_->start();
    // The first timeout comes a second later, so the panels are filled once by hand.
    updateClock();
}

QStatusBar* frmMain::sbStatusBar() const { return statusBar(); }

void frmMain::updateClock() {
    const QLocale locale;
    panelDate_->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    panelTime_->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

// Returns null for an unknown name, which callers must check.
QAction* frmMain::action(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// The result holds twips, not pixels. A missing value yields its default in text form, so it takes
// the same path as a stored one.
QRectF frmMain::StoredRect() {
    QSettings settings = zefoSettings();
    settings.beginGroup(QStringLiteral("Settings"));
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < kRectKeys.size(); ++i) {
        const RectKey& k = kRectKeys[i];
        const QString stored =
            settings.value(QLatin1String(k.key), QString::number(k.fallback)).toString().trimmed();
        // Read as a single-precision number; a text that is none gives the
        // default rather than failing the window's load.
        bool ok = false;
        // The first attempt expects a decimal point, the second follows the user's locale:
        // "1000,5" fails at first and then reads as 1000.5 where the comma is the decimal sign.
        // Text such as "abc" fails both and gives the fallback.
        float number = stored.toFloat(&ok);
        if (!ok) number = QLocale().toFloat(stored, &ok);
        v[i] = ok ? double(number) : k.fallback;
    }
    return {v[0], v[1], v[2], v[3]};
}

void frmMain::Form_Load() {
    const QRectF r = StoredRect();
    move(zefo::twips::toPixelsX(r.left()), zefo::twips::toPixelsY(r.top()));
    resize(zefo::twips::toPixelsX(r.width()), zefo::twips::toPixelsY(r.height()));
    // No network is loaded at start; mnuFileOpen_Click sets the flag.
    NetLoaded = false;
}

void frmMain::Form_Unload() {
    // Minimised: the stored rectangle stays as it was. Maximised: the
    // maximised rectangle is stored.
    if (isMinimized()) return;
    // x() and y() include the window frame while width() and height() do not, which matches move()
    // and resize() in Form_Load, so the window does not creep or grow from one session to the
    // next.
    const std::array<double, 4> v{zefo::twips::fromPixelsX(x()), zefo::twips::fromPixelsY(y()),
                                  zefo::twips::fromPixelsX(width()), zefo::twips::fromPixelsY(height())};
    QSettings settings = zefoSettings();
    settings.beginGroup(QStringLiteral("Settings"));
    // Seven significant digits suit the single-precision reading in StoredRect, and the number is
    // written with a decimal point whatever the locale.
    for (std::size_t i = 0; i < kRectKeys.size(); ++i)
        settings.setValue(QLatin1String(kRectKeys[i].key), QString::number(v[i], 'g', 7));
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A further close event must not store the rectangle again.
    if (!closing_) Form_Unload();
    closing_ = true;
    // A run in progress ends at its next yield; the program ends when it has
    // unwound (MnuRun_Click).
    host_->interrupt();
    event->accept();
}

void frmMain::runCommand(int command) {
    switch (command) {
    case kFileOpen: mnuFileOpen_Click(); break;
    case kFileExit: mnuFileExit_Click(); break;
    case kRun: MnuRun_Click(); break;
    case kCascade: mnuWindowCascade_Click(); break;
    case kTileHorizontal: mnuWindowTileHorizontal_Click(); break;
    case kTileVertical: mnuWindowTileVertical_Click(); break;
    case kQuickReference: mnuHelpContents_Click(); break;
    case kAbout: mnuHelpAbout_Click(); break;
    default: break;
    }
}

void frmMain::mnuFileOpen_Click() {
    zefo::FailureLog& failures = host_->failures();
    failures.clear();
    const std::optional<QString> chosen = dlgCommonDialog_.ShowOpen(QStringLiteral("Open"), QLatin1String(kExcelFilter));
    if (!chosen || chosen->isEmpty()) return;
    const std::string path = chosen->toStdString();
    // Marked before the read, so a workbook that cannot be opened still
    // counts as loaded; one whose counts the reader refuses does not, and the
    // network before it stays the one in memory. The run refuses the
    // workbook the network in memory came from as its output.
    const bool wasLoaded = NetLoaded;
    NetLoaded = true;
    auto result = QuarloMOD::ReadResult::Unchanged;
    zefo::skipOnFailure(failures, "Reading the network workbook", path,
                        [&] { result = QuarloMOD::ReadNetworkXls(*host_, std::filesystem::path(path)); });
    if (result == QuarloMOD::ReadResult::Loaded) networkPath_ = path;
    const bool refused = result == QuarloMOD::ReadResult::Refused;
    if (refused) NetLoaded = wasLoaded;
    sheet::flushInto(host_->office(), failures);  // the end of a command
    // The reader skips what it cannot read; the user hears of it once.
    if (!failures.empty())
        host_->messageBox((refused ? "The network was not loaded:\n\n" : "Some of the network could not be read:\n\n") +
                          failures.report());
}

// Goes through closeEvent, so Exit stores the rectangle and interrupts a run just as the close box
// does.
void frmMain::mnuFileExit_Click() { close(); }

// Handles only the interruption; other exceptions pass to the caller, and tbToolBar_ButtonClick
// shows the standard ones.
void frmMain::MnuRun_Click() {
    try {
        zefo::RunAnalysis(*host_, *this);
    } catch (const zefo::Interrupted&) {
        // The main window was closed during the run.
        setRunning(false);
        // The exception left RunAnalysis before its end, so the enabled commands and the cursor
        // are restored here.
        host_->setWaitCursor(false);
        QCoreApplication::quit();
    }
}

void frmMain::tbToolBar_ButtonClick(const QString& key) {
    // Keys compare with letter case significant; any other key does nothing.
    try {
        if (key == QLatin1String("Open")) mnuFileOpen_Click();
        else if (key == QLatin1String("Run")) MnuRun_Click();
    } catch (const std::exception& e) {
        // Not silently: what the handler passed up is shown, the command ends.
        host_->messageBox(e.what());
    }
}

void frmMain::mnuWindowCascade_Click() { zefo::arrange::cascade(*mdiArea_); }
void frmMain::mnuWindowTileHorizontal_Click() { zefo::arrange::tile(*mdiArea_, true); }
void frmMain::mnuWindowTileVertical_Click() { zefo::arrange::tile(*mdiArea_, false); }

void frmMain::mnuHelpContents_Click() {
    // The desktop's opener (xdg-open) is started with the path as its one
    // argument; it ends when the document is open or with a code that says
    // why not. The user is told which file could not be opened and why.
    const QString pdf = QDir(QString::fromStdString(host_->dataFolder().string())).filePath(QStringLiteral("ZEFO_QR.pdf"));
    const auto tell = [this, pdf](const QString& why) {
        zefo::showMessage(this, QStringLiteral("Zefo"), QStringLiteral("The quick reference could not be opened:\n") + pdf,
                          why);
    };
    if (!QFileInfo::exists(pdf)) {
        tell(QStringLiteral("The file is missing."));
        return;
    }
    auto* opener = new QProcess(this);
    connect(opener, &QProcess::errorOccurred, this, [opener, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        tell(QStringLiteral("The program that opens documents (xdg-open) could not be started: ") + opener->errorString());
        opener->deleteLater();
    });
    connect(opener, &QProcess::finished, this, [opener, tell](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status == QProcess::NormalExit && code == 0) return;
        tell(status != QProcess::NormalExit ? QStringLiteral("The program that opens documents (xdg-open) crashed.")
             : code == 3 ? QStringLiteral("No program to show PDF documents is installed.")
             : code == 2 ? QStringLiteral("The file could not be found or read.")
             : code == 4 ? QStringLiteral("The program that shows PDF documents failed to open it.")
                         : QStringLiteral("xdg-open ended with code %1.").arg(code));
    });
    opener->start(QStringLiteral("xdg-open"), {pdf});
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(this);
    about.exec();
}

void frmMain::showOptionsDialog() {
    // The result of exec() is dropped, so the caller does not learn from this method how the
    // dialog was closed.
    frmOptionsRun dialog;
    dialog.exec();
}

// A cancelled dialog and an empty name both give nullopt, so the caller has one case to test for.
std::optional<std::string> frmMain::askOutputPath() {
    const std::optional<QString> chosen =
        dlgCommonDialog_.ShowSave(QStringLiteral("Save Output As"), QLatin1String(kExcelFilter));
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return chosen->toStdString();
}

// These three forward to the host because it, not the main window, keeps the single progress
// window.
void frmMain::loadProgress() { host_->loadProgress(); }
void frmMain::focusProgress() { host_->focusProgress(); }
void frmMain::unloadProgress() { host_->unloadProgress(); }

void frmMain::showComplete(const std::string& failures) {
    zefo::showMessage(this, QStringLiteral("ZEFO Analysis"), QStringLiteral("Complete!"),
                      failures.empty() ? QString()
                                       : QStringLiteral("Some steps failed and were skipped:\n\n") +
                                             QString::fromStdString(failures));
}

// A run yields to the event loop, so without this the user could start another Open or Run in the
// middle of it. Menu items and toolbar buttons are separate actions, hence four names; disabling
// "mnuFileOpen" also switches off Ctrl+O. Exit stays enabled, so a run can still be broken off.
void frmMain::setRunning(bool running) {
    running_ = running;
    for (const char* name : {"mnuFileOpen", "MnuRun", "Open", "Run"})
        if (QAction* a = action(QLatin1String(name))) a->setEnabled(!running);
}
