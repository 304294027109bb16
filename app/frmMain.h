// Zefo's main window "Network": a multiple-document window whose client
// area holds every other window of the program, with the menus, the toolbar
// and the status bar, the one file dialog, and its rectangle kept in the
// settings section "Settings". It opens networks, hands Run to the run
// driver (as its RunUi) and shows the About box.
#pragma once

#include "app/QtHost.h"
#include "app/RunDriver.h"
#include "app/dlgCommonDialog.h"

#include <QMainWindow>
#include <QRect>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

class frmMain : public QMainWindow, public zefo::RunUi {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // NetLoaded: set by the first File Open that is not cancelled, never reset.
    bool NetLoaded = false;

    // The Click handlers of the menu items and the toolbar's ButtonClick.
    void mnuFileOpen_Click();
    void mnuFileExit_Click();
    void MnuRun_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(const QString& key);

    // The settings rectangle in twips as the Load handler reads it; a
    // missing key, or a stored text that is not a number, gives its default.
    static QRectF StoredRect();

    QtHost& host() { return *host_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    dlgCommonDialog& commonDialog() { return dlgCommonDialog_; }
    QToolBar* tbToolBar() const { return tbToolBar_; }
    QStatusBar* sbStatusBar() const;
    // A menu item or toolbar button by its name (mnuFileOpen) or key (Open).
    QAction* action(const QString& name) const;
    bool running() const { return running_; }

    // RunUi, for the run driver.
    bool netLoaded() const override { return NetLoaded; }
    std::string networkPath() const override { return networkPath_; }
    void showOptionsDialog() override;
    std::optional<std::string> askOutputPath() override;
    void loadProgress() override;
    void focusProgress() override;
    void unloadProgress() override;
    void showComplete(const std::string& failures) override;
    void setRunning(bool running) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void Form_Load();
    void Form_Unload();
    void runCommand(int command);
    void updateClock();
    void fillWindowList();

    QMdiArea* mdiArea_ = nullptr;
    std::unique_ptr<QtHost> host_;
    dlgCommonDialog dlgCommonDialog_;
    QMenu* mnuWindow_ = nullptr;
    QToolBar* tbToolBar_ = nullptr;
    QLabel* panelStatus_ = nullptr;
    QLabel* panelDate_ = nullptr;
    QLabel* panelTime_ = nullptr;
    QTimer* clock_ = nullptr;
    QList<QAction*> windowList_;
    bool running_ = false;
    bool closing_ = false;
    // The workbook the network in memory was read from.
    std::string networkPath_;
};
