// Quarlo2's window: a group of controls for each direction of conversion,
// the preview box through which every SCOR text passes, the wait label, the
// About frame with its two links, and the four uses of the file dialog with
// the folders they remember. (Zefo has a main window of the same name; this
// one lives in namespace quarlo.)
#pragma once

#include "converter/convert/ConverterView.h"
#include "base/core/Failures.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sheet {
class Office;
}

namespace quarlo {

// One showing of the common file dialog: open or save, the folder it starts
// in, its filter ("SCOR Files (*.dat)") and the file name it proposes.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString initialFolder;
    QString filter;
    QString fileName;
};
// Shows the dialog; no value when it was cancelled. Tests hand in their own.
using FileDialogFn = std::function<std::optional<QString>(QWidget* parent, const FileDialogRequest&)>;
// The platform's file dialog with its default titles.
std::optional<QString> showFileDialog(QWidget* parent, const FileDialogRequest& request);

class frmMain : public QWidget, public QuarloMOD::ConverterView {
    Q_OBJECT
public:
    frmMain(sheet::Office& office, std::filesystem::path dataFolder, FileDialogFn dialog = showFileDialog,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // What the conversions use of the window.
    QString previewText() const override;
    void setPreviewText(const QString& text) override;
    void repaintPreview() override;
    void setWaitVisible(bool visible) override;
    void setWaitCursor(bool on) override;

    // The failures of the last command, as the status line shows them.
    const zefo::FailureLog& failures() const { return failures_; }

public slots:
    void cmdBrowse_Click();
    void cmdBrowse4SCOR_Click();
    void cmdExport_Click();
    void cmdSaveAs_Click();
    void cmdExportS_Click();
    void Label6_Click();
    void Label8_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum DialogUse { PickWorkbook, PickScor, SaveScor, SaveWorkbook };
    class Busy;

    void createControls();
    void connectHandlers();
    std::optional<QString> showDialog(DialogUse use);
    QString folderSetting(const char* key) const;
    void storeFolderOf(const char* key, const QString& file);
    void yieldToEvents();
    void showOutcome(const QString& command, const QString& written);
    void setCommandsEnabled(bool enabled);
    int px(int twips) const;

    sheet::Office& office_;
    std::filesystem::path dataFolder_;
    FileDialogFn dialog_;
    QString cdFileName_;  // the dialog keeps its file name from one use to the next
    zefo::FailureLog failures_;
    bool waitCursor_ = false;
    qint64 lastYield_ = 0;

    QLineEdit* txtFilename = nullptr;
    QLineEdit* txtFilenameS = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdBrowse4SCOR = nullptr;
    QPushButton* cmdExportS = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPlainTextEdit* txtPreview = nullptr;
    QLabel* lblWait = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
};

}  // namespace quarlo
