#include "app/frmOptionsRun.h"
#include "platform/settings/UserSettings.h"

#include "base/window/Twips.h"
#include "engine/core/GlobalVar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>

#include <cstddef>

namespace {

// Window and control geometry in twips, converted with the screen's logical
// dpi (1440 twips per inch: 15 twips per pixel at 96 dpi).
constexpr int kFormWidth = 5100;
constexpr int kFormHeight = 3435;

struct FrameRow {
    const char* name;
    const char* caption;
    int left, top, width, height;  // twips, in the dialog
};

// The five frames: left column Frame1, Frame2; right column Frame3..Frame5.
constexpr std::array<FrameRow, 5> kFrames{{
    {"Frame1", "Structure Analysis", 60, 60, 2160, 1605},
    {"Frame2", "I/O Analysis", 60, 1785, 2160, 975},
    {"Frame3", "Cycle Analysis", 2280, 60, 2760, 975},
    {"Frame4", "Information Indices", 2280, 1155, 2760, 660},
    {"Frame5", "Lindeman Trophic", 2280, 1935, 2760, 660},
}};

// Check boxes inside a frame, from the top, in the order of the table below.
constexpr int kCheckLeft = 90, kCheckRight = 60, kCheckTop = 270, kCheckStep = 315,
              kCheckHeight = 300;
// The start button at the bottom right.
constexpr int kButtonLeft = 3240, kButtonTop = 2850, kButtonWidth = 1800, kButtonHeight = 420;

struct OptionRow {
    bool* flag;
    const char* key;      // in the settings section "RunOpt"
    const char* check;    // the check box's name
    const char* caption;
    std::size_t frame;    // index into kFrames
};

// The ten options, in the order they appear in their frames. The trailing
// blank of "Only Count Cycles " is the dialog's own caption, kept as it is.
constexpr std::array<OptionRow, 10> kOptions{{
    {&GlobalVar::OptPartF, "PartF", "ChkPartF", "Partial Feeding", 0},
    {&GlobalVar::OptPartH, "PartH", "ChkPartH", "Partial Host", 0},
    {&GlobalVar::OptTotDep, "TotDep", "ChkTotD", "Total Dependency", 0},
    {&GlobalVar::OptTotCon, "TotCon", "ChkTotC", "Total Contribution", 0},
    {&GlobalVar::OptInp, "Inp", "ChkInp", "Input Analysis", 1},
    {&GlobalVar::OptOutp, "Outp", "ChkOut", "Output Analysis", 1},
    {&GlobalVar::OptCycCount, "CycCount", "ChkCycCount", "Only Count Cycles ", 2},
    {&GlobalVar::OptCycComp, "CycComp", "ChkComplete", "Complete Cycle Analysis", 2},
    {&GlobalVar::OptInfo, "Info", "ChkInfo", "Information Indices", 3},
    {&GlobalVar::OptLin, "Lin", "ChkTropic", "Trophic Aggregations", 4},
}};

// The order in which the flags are read and stored (rows of kOptions).
constexpr std::array<std::size_t, 10> kSettingsOrder{4, 5, 9, 0, 1, 6, 7, 3, 2, 8};

constexpr const char* kSection = "RunOpt";

// Zefo's settings store: no organisation, application title "Zefo".
QSettings zefoSettings() { return zefo::userSettings(QStringLiteral("Zefo")); }

}  // namespace

frmOptionsRun::frmOptionsRun(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptionsRun"));
    setWindowTitle(QStringLiteral("Select "));
    setModal(true);
    const double dpi = logicalDpiX();
    const auto px = [dpi](int twips) { return zefo::twips::toPixels(twips, dpi); };
    setFixedSize(px(kFormWidth), px(kFormHeight));

    for (std::size_t f = 0; f < kFrames.size(); ++f) {
        const FrameRow& row = kFrames[f];
        auto* frame = new QGroupBox(QString::fromUtf8(row.caption), this);
        frame->setObjectName(QString::fromUtf8(row.name));
        frame->setGeometry(px(row.left), px(row.top), px(row.width), px(row.height));
        frames_[f] = frame;
    }
    std::array<int, kFrames.size()> inFrame{};
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const OptionRow& row = kOptions[i];
        QGroupBox* frame = frames_[row.frame];
        auto* box = new QCheckBox(QString::fromUtf8(row.caption), frame);
        box->setObjectName(QString::fromUtf8(row.check));
        const int top = kCheckTop + kCheckStep * inFrame[row.frame]++;
        box->setGeometry(px(kCheckLeft), px(top), px(kFrames[row.frame].width - kCheckLeft - kCheckRight),
                         px(kCheckHeight));
        checks_[i] = box;
    }
    cmdStartAn_ = new QPushButton(QStringLiteral("&Start Analysis"), this);
    cmdStartAn_->setObjectName(QStringLiteral("cmdStartAn"));
    cmdStartAn_->setGeometry(px(kButtonLeft), px(kButtonTop), px(kButtonWidth), px(kButtonHeight));
    connect(cmdStartAn_, &QPushButton::clicked, this, &frmOptionsRun::cmdStartAn_Click);

    Form_Load();
}

bool frmOptionsRun::StoredToBool(const QString& stored) {
    // The dialog itself writes only "True" and "False"; any other text (an
    // edited settings file) counts as True, as a missing key does, so that
    // the dialog always opens and closes normally.
    return stored.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

void frmOptionsRun::Form_Load() {
    QSettings settings = zefoSettings();
    settings.beginGroup(QLatin1String(kSection));
    for (std::size_t i : kSettingsOrder) {
        const OptionRow& row = kOptions[i];
        *row.flag = StoredToBool(
            settings.value(QLatin1String(row.key), QStringLiteral("True")).toString());
    }
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        checks_[i]->setCheckState(*kOptions[i].flag ? Qt::Checked : Qt::Unchecked);
}

bool frmOptionsRun::CheckToBool(Qt::CheckState value) { return value == Qt::Checked; }

void frmOptionsRun::cmdStartAn_Click() {
    for (std::size_t i : kSettingsOrder) *kOptions[i].flag = CheckToBool(checks_[i]->checkState());
    QSettings settings = zefoSettings();
    settings.beginGroup(QLatin1String(kSection));
    for (std::size_t i : kSettingsOrder) {
        const OptionRow& row = kOptions[i];
        settings.setValue(QLatin1String(row.key),
                          *row.flag ? QStringLiteral("True") : QStringLiteral("False"));
    }
    settings.endGroup();
    settings.sync();
    accept();
}
