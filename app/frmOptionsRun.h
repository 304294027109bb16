// The analysis options dialog "Select ": ten check boxes in five frames,
// filled from the settings section "RunOpt" when the dialog is made, stored
// in the option flags of GlobalVar and in the settings by "&Start Analysis".
// It has no owner window and no cancel button; closing it by its close box
// leaves the flags as the settings gave them and saves nothing. Show it
// modally with exec(); the run driver reads the flags afterwards.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

class frmOptionsRun : public QDialog {
    Q_OBJECT

public:
    explicit frmOptionsRun(QWidget* parent = nullptr);

    // Reads the stored text of one "RunOpt" value as a flag: "False" (any
    // letter case) is False, anything else - a missing key, "True", or a text
    // that is neither - is True.
    static bool StoredToBool(const QString& stored);

private:
    // Load handler: reads the ten flags from the settings, then sets the boxes.
    void Form_Load();
    // Click handler of cmdStartAn: flags from the boxes, stored, dialog closed.
    void cmdStartAn_Click();
    // True only for a checked box; unchecked and partially checked give False.
    static bool CheckToBool(Qt::CheckState value);

    std::array<QGroupBox*, 5> frames_{};
    std::array<QCheckBox*, 10> checks_{};
    QPushButton* cmdStartAn_ = nullptr;
};
