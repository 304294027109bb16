#include "converter/frmMain.h"
#include "platform/settings/UserSettings.h"

#include "base/files/Files.h"
#include "base/links/URL.h"
#include "base/window/Twips.h"
#include "converter/Links.h"
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorFile.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <map>

namespace quarlo {

namespace {

// Captions the window leaves to its own wording.
const char* const kCaption = "Quarlo2 - Excel Network to SCOR Converter";
const char* const kFrame1Caption = "Excel Network to SCOR";
const char* const kFrame2Caption = "SCOR to Excel Network";
const char* const kDescription =
    "Converts network workbooks to SCOR files and back, for network analysis";

// This is real text in both file name boxes, not a placeholder. Until a name replaces it, the
// isFile tests in the export commands treat it as a path like any other.
const char* const kFilePrompt = "Insert a Valid filename or click on Browse";
const char* const kWaitExporting = "Exporting... Please WAIT";
const char* const kWaitOpening = "Opening File... Please Wait";
const char* const kWaitExcel = "Exporting to Excel, Please Wait...";
// setPreviewText turns the CR LF into a block boundary, so the box starts with the line "Preview"
// and an empty line after it.
const char* const kInitialPreview = "Preview\r\n";

// Selects the widget class that createControls makes: QGroupBox, QLabel, QLineEdit, QPushButton or
// QPlainTextEdit.
enum class Kind { Frame, Label, TextBox, Button, Preview };

// How a control looks beyond its kind.
struct Look {
    // Every frame row must set both background and color, because createControls puts the two into
    // one style sheet. For other kinds the background is not read.
    const char* background = nullptr;  // frames: "#C0C0FF"
    const char* color = nullptr;       // caption or text colour
    // Only the size is replaced; the family still comes from the window's font.
    double points = 0;                 // Arial of this size; 0 keeps the window's font
    bool bold = false;
    bool underline = false;
    // Read for labels only, and it centres horizontally; the text stays at the top of the label.
    bool centred = false;
    bool hidden = false;
};

// The window's controls: name, kind, frame it sits in (a label in a frame
// is placed relative to it), caption, left, top, width, height in twips.
struct Control {
    const char* name;
    Kind kind;
    // Must name a frame that stands earlier in the table, since createControls looks it up with
    // frames.at, which throws for an unknown name. Null places the control directly on the window.
    const char* frame;
    // Null for Label6 and Label8, whose captions createControls takes from Links. A Preview row's
    // caption is not used there either; the box gets its text after the loop.
    const char* caption;
    int left, top, width, height;
    Look look;
};

// Look values are given by position. The one for lblWait, {nullptr, "#C00000", 14.25, true, false,
// true, true}, reads: no background, red text, 14.25 points, bold, not underlined, centred,
// hidden. Text boxes and buttons have no frame, so their places count from the window:
// txtFilenameS at top 2280 lies 600 twips below the top of Frame2 at 1680.
const Control kControls[] = {
    {"Frame1", Kind::Frame, nullptr, kFrame1Caption, 0, 0, 4215, 1575, {"#C0C0FF", "#000080", 8.25, true}},
    {"Label1", Kind::Label, "Frame1", "Filename:", 120, 360, 2655, 255, {}},
    {"txtFilename", Kind::TextBox, nullptr, kFilePrompt, 120, 600, 3135, 285, {}},
    {"cmdBrowse", Kind::Button, nullptr, "&Browse", 3240, 600, 735, 315, {}},
    {"cmdExport", Kind::Button, nullptr, "&Export to SCOR Format", 600, 1080, 2535, 375, {}},
    {"Frame2", Kind::Frame, nullptr, kFrame2Caption, 0, 1680, 4215, 1575, {"#C0FFC0", "#004000", 8.25, true}},
    {"Label2", Kind::Label, "Frame2", "Filename:", 120, 360, 2655, 255, {}},
    {"txtFilenameS", Kind::TextBox, nullptr, kFilePrompt, 120, 2280, 3135, 285, {}},
    {"cmdBrowse4SCOR", Kind::Button, nullptr, "&Browse", 3240, 2280, 735, 315, {}},
    {"cmdExportS", Kind::Button, nullptr, "&Export to Excel Format", 600, 2760, 2535, 375, {}},
    {"About", Kind::Frame, nullptr, "About", 120, 3360, 4095, 2535, {"#C0C0FF", "#0000C0", 8.25, true}},
    {"Label3", Kind::Label, "About", kDescription, 120, 240, 3975, 495, {nullptr, nullptr, 0, true, false, true}},
    {"Label5", Kind::Label, "About", "For Infos, Bug Fixing, Updates.... please send a mail to:", 300, 1200, 3615,
     495, {nullptr, nullptr, 0, false, false, true}},
    {"Label6", Kind::Label, "About", nullptr, 360, 1680, 3495, 375, {nullptr, "#0000FF", 0, false, true, true}},
    {"Label7", Kind::Label, "About", "Or visit the WebSite:", 420, 1920, 3375, 255, {nullptr, nullptr, 0, false, false, true}},
    {"Label8", Kind::Label, "About", nullptr, 720, 2160, 2775, 255, {nullptr, "#0000FF", 0, false, true, true}},
    {"txtPreview", Kind::Preview, nullptr, kInitialPreview, 4320, 0, 5295, 4815, {nullptr, nullptr, 9.75}},
    {"lblWait", Kind::Label, nullptr, kWaitExporting, 4560, 5160, 4935, 495,
     {nullptr, "#C00000", 14.25, true, false, true, true}},
    {"cmdSaveAs", Kind::Button, nullptr, "&Save As...", 3600, 3480, 615, 375, {nullptr, nullptr, 0, false, false, false, true}},
};

// The window: place and size in twips.
constexpr int kLeft = 1635, kTop = 1500, kWidth = 9660, kHeight = 5955;
// The status line under the preview box, where failures are told (the
// program has no message box).
constexpr int kStatusLeft = 4320, kStatusTop = 4860, kStatusWidth = 5295, kStatusHeight = 1035;

// The four uses of the file dialog, in the order of DialogUse: kind,
// filter, the settings key of its folder, whether its file name is emptied.
struct DialogSpec {
    FileDialogRequest::Kind kind;
    const char* filter;
    const char* key;
    // The file name is shared by all uses, so without this the dialog for saving a workbook would
    // propose the name last chosen, for instance that of a .dat file.
    bool emptyName;
};
// Indexed directly with a DialogUse value, so a new use needs its row at the same position:
// SaveScor is 2 and finds the third row, with the key "ExpDir".
constexpr std::array<DialogSpec, 4> kDialogs{{
    {FileDialogRequest::Kind::Open, "Excel Files (*.xls)", "StartDir", false},
    {FileDialogRequest::Kind::Open, "SCOR Files (*.dat)", "StartDirS", false},
    {FileDialogRequest::Kind::Save, "SCOR Files (*.dat)", "ExpDir", false},
    {FileDialogRequest::Kind::Save, "Excel Files (*.xls)", "ExpDirS", true},
}};

// The settings store: application "Brevant", section "Sets".
const char* const kSettingsApp = "Brevant";
const char* const kSettingsGroup = "Sets";

// The length is passed along because a string_view need not end in a zero character.
QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A small icon of the window's own: the two group colours and "Q2".
QIcon makeIcon() {
    QPixmap pm(32, 32);
    // A new pixmap has undefined content, so it is cleared before the rounded corners leave parts
    // of it unpainted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#C0C0FF"));
    p.drawRoundedRect(QRectF(1, 1, 30, 15), 3, 3);
    p.setBrush(QColor("#C0FFC0"));
    p.drawRoundedRect(QRectF(1, 16, 30, 15), 3, 3);
    p.setPen(QColor("#000080"));
    QFont f(QStringLiteral("Arial"));
    // A size in pixels keeps the letters in proportion to the 32-pixel icon at any screen dpi.
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Q2"));
    return QIcon(pm);
}

}  // namespace

// The platform's dialog: a proposed name with a folder of its own opens
// there, as the common dialog does; otherwise the initial folder is used.
std::optional<QString> showFileDialog(QWidget* parent, const FileDialogRequest& request) {
    QString start = request.initialFolder;
    if (!request.fileName.isEmpty())
        start = QFileInfo(request.fileName).isAbsolute() ? request.fileName
                                                         : QDir(request.initialFolder).filePath(request.fileName);
    const QString chosen = request.kind == FileDialogRequest::Kind::Open
                               ? QFileDialog::getOpenFileName(parent, QString(), start, request.filter)
                               : QFileDialog::getSaveFileName(parent, QString(), start, request.filter);
    // Qt returns an empty string when the dialog is cancelled; callers get no value instead.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

// Disables the commands that could start a second conversion while one runs.
class frmMain::Busy {
public:
    // Not made for nesting: the destructor enables the buttons without regard to their earlier
    // state, so an inner Busy would release them while an outer one still runs.
    explicit Busy(frmMain& w) : w_(w) { w_.setCommandsEnabled(false); }
    // Runs on every way out of the scope, an exception included, so the buttons cannot stay
    // disabled.
    ~Busy() { w_.setCommandsEnabled(true); }
    // A copy would enable the buttons a second time, when its own life ends.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    frmMain& w_;
};

// The order of the body matters: createControls copies the window's font into each control, so the
// font is set before it, and connectHandlers needs the control pointers that createControls fills.
// The office is held by reference and must outlive the window.
frmMain::frmMain(sheet::Office& office, std::filesystem::path dataFolder, FileDialogFn dialog, QWidget* parent)
    : QWidget(parent), office_(office), dataFolder_(std::move(dataFolder)), dialog_(std::move(dialog)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(makeIcon());
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(8.25);
    setFont(base);
    createControls();
    connectHandlers();
    move(px(kLeft), px(kTop));
    setFixedSize(px(kWidth), px(kHeight));
}

// The override cursor belongs to the whole application, so a wait cursor still on would outlast
// the window. When it is off, the call does nothing.
frmMain::~frmMain() { setWaitCursor(false); }

int frmMain::px(int twips) const { return zefo::twips::toPixels(twips, logicalDpiX()); }

// Builds the controls of the table in its order; the frames come first
// among their neighbours, so the text boxes and buttons placed over a frame
// lie on top of it.
void frmMain::createControls() {
    // Frames made so far, by name, so that later rows can find their parent.
    std::map<QString, QWidget*> frames;
    for (const Control& c : kControls) {
        const QString name = QString::fromLatin1(c.name);
        QWidget* parent = c.frame ? frames.at(QString::fromLatin1(c.frame)) : this;
        QString caption = c.caption ? QString::fromLatin1(c.caption) : QString();
        if (name == u"Label6") caption = fromView(Links::MailAddress);
        if (name == u"Label8") caption = fromView(Links::WebPage);
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Frame: {
            auto* box = new QGroupBox(caption, parent);
            box->setStyleSheet(QStringLiteral("QGroupBox { background-color: %1; border: 1px solid #808080;"
                                              " margin-top: 0px; padding-top: 0px; }"
                                              "QGroupBox::title { color: %2; subcontrol-origin: padding;"
                                              " left: 6px; top: 0px; padding: 0px 2px; }")
                                   .arg(QString::fromLatin1(c.look.background), QString::fromLatin1(c.look.color)));
            frames[name] = box;
            w = box;
            break;
        }
        case Kind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setWordWrap(true);
            label->setAlignment(c.look.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
            w = label;
            break;
        }
        case Kind::TextBox: w = new QLineEdit(caption, parent); break;
        case Kind::Button: w = new QPushButton(caption, parent); break;
        case Kind::Preview: {
            auto* edit = new QPlainTextEdit(parent);
            // Keeps each SCOR line on one row of the box; long lines are reached with the scroll
            // bar.
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            w = edit;
            break;
        }
        }
        w->setObjectName(name);
        // Coordinates count from the parent, so a label in a frame moves with that frame.
        w->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
        // Every control gets its font explicitly: a label in a styled frame
        // would not take the window's.
        QFont f = font();
        if (c.look.points > 0) f.setPointSizeF(c.look.points);
        f.setBold(c.look.bold);
        f.setUnderline(c.look.underline);
        w->setFont(f);
        // Frames are left out because their colour is already in the style sheet set above, which
        // a second setStyleSheet call would replace.
        if (c.look.color && c.kind != Kind::Frame)
            w->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(c.look.color)));
        // Without an explicit hide, a child becomes visible together with the window.
        if (c.look.hidden) w->hide();
    }
    // The lookups go by the object names set in the loop and also reach controls inside frames. A
    // name that differs from the table gives null, and several of these pointers are used without
    // a test, some just below.
    txtFilename = findChild<QLineEdit*>(QStringLiteral("txtFilename"));
    txtFilenameS = findChild<QLineEdit*>(QStringLiteral("txtFilenameS"));
    cmdBrowse = findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
    cmdExport = findChild<QPushButton*>(QStringLiteral("cmdExport"));
    cmdBrowse4SCOR = findChild<QPushButton*>(QStringLiteral("cmdBrowse4SCOR"));
    cmdExportS = findChild<QPushButton*>(QStringLiteral("cmdExportS"));
    cmdSaveAs = findChild<QPushButton*>(QStringLiteral("cmdSaveAs"));
    txtPreview = findChild<QPlainTextEdit*>(QStringLiteral("txtPreview"));
    lblWait = findChild<QLabel*>(QStringLiteral("lblWait"));
    Label6 = findChild<QLabel*>(QStringLiteral("Label6"));
    Label8 = findChild<QLabel*>(QStringLiteral("Label8"));
    Label6->setCursor(Qt::PointingHandCursor);
    // Has to follow the lookups, since it writes through txtPreview.
    setPreviewText(QString::fromLatin1(kInitialPreview));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(px(kStatusLeft), px(kStatusTop), px(kStatusWidth), px(kStatusHeight));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The wait label lies inside the area of the status line (tops 5160 and 4860 twips). The
    // status label was created later and would otherwise be stacked above it.
    lblWait->raise();
}

void frmMain::connectHandlers() {
    connect(cmdBrowse, &QPushButton::clicked, this, &frmMain::cmdBrowse_Click);
    connect(cmdBrowse4SCOR, &QPushButton::clicked, this, &frmMain::cmdBrowse4SCOR_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmMain::cmdExport_Click);
    connect(cmdSaveAs, &QPushButton::clicked, this, &frmMain::cmdSaveAs_Click);
    connect(cmdExportS, &QPushButton::clicked, this, &frmMain::cmdExportS_Click);
    // QLabel has no clicked signal, so mouse releases on the two links are caught in eventFilter.
    Label6->installEventFilter(this);
    Label8->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label6) Label6_Click();
        if (watched == Label8) Label8_Click();
    }
    // The base class lets the event go on, so the labels still receive it.
    return QWidget::eventFilter(watched, event);
}

// The preview box keeps lines as blocks; the conversions see its text with
// CR LF line ends. The raw text keeps every character as typed (the plain
// text would turn no-break spaces into blanks).
QString frmMain::previewText() const {
    QString raw = txtPreview->document()->toRawText();
    // The raw text separates blocks with U+2029 and breaks within a block with U+2028. Both become
    // CR LF, so a text set as "a", CR LF, "b" is read back the same.
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return raw;
}

void frmMain::setPreviewText(const QString& text) {
    // The counterpart of previewText: CR LF becomes LF, which setPlainText turns into block
    // boundaries. The whole former content is replaced.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtPreview->setPlainText(plain);
}

// The text is drawn on the viewport, and repaint draws at once, whereas update would wait for the
// event loop.
void frmMain::repaintPreview() { txtPreview->viewport()->repaint(); }

// The conversions do not yield, so the label is painted at once.
void frmMain::setWaitVisible(bool visible) {
    lblWait->setVisible(visible);
    if (visible) lblWait->repaint();
}

void frmMain::setWaitCursor(bool on) {
    // Qt keeps override cursors on a stack. Ignoring a repeated call keeps one push for one pop,
    // so a single call with false always brings the former cursor back.
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMain::setCommandsEnabled(bool enabled) {
    // cmdSaveAs is not in the list; it is hidden, and its handler is called from cmdExport_Click.
    for (QPushButton* b : {cmdBrowse, cmdExport, cmdBrowse4SCOR, cmdExportS}) b->setEnabled(enabled);
}

// Lets pending window events run, at most every 15 ms: the load yields once
// per line, and a long file has millions of them.
void frmMain::yieldToEvents() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last yield at 1000 ms, a call at 1014 returns here and one at 1015 lets events run.
    // lastYield_ starts at 0, so the first call passes.
    if (now - lastYield_ < 15) return;
    lastYield_ = now;
    // Any waiting event can be handled here, button clicks included, so the caller must hold a
    // Busy while it yields.
    QCoreApplication::processEvents();
}

QString frmMain::folderSetting(const char* key) const {
    QSettings settings = zefo::userSettings(QString::fromLatin1(kSettingsApp));
    settings.beginGroup(QString::fromLatin1(kSettingsGroup));
    // The home folder is used until a folder has been stored under this key.
    return settings.value(QString::fromLatin1(key), QDir::homePath()).toString();
}

// A folder is stored only when the file it derives from exists.
void frmMain::storeFolderOf(const char* key, const QString& file) {
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    // False for a folder or a missing file, so a save that produced no file leaves the remembered
    // folder as it was.
    if (!info.isFile()) return;
    QSettings settings = zefo::userSettings(QString::fromLatin1(kSettingsApp));
    settings.beginGroup(QString::fromLatin1(kSettingsGroup));
    settings.setValue(QString::fromLatin1(key), info.absolutePath());
}

std::optional<QString> frmMain::showDialog(DialogUse use) {
    const DialogSpec& spec = kDialogs[use];
    // Must come before the request is built, which copies the name. If this dialog is then
    // cancelled, the name stays empty for the next use.
    if (spec.emptyName) cdFileName_.clear();
    FileDialogRequest request{spec.kind, folderSetting(spec.key), QString::fromLatin1(spec.filter), cdFileName_};
    // An empty dialog function counts as a cancel, and so does an empty name on the next line. A
    // cancel leaves cdFileName_ alone.
    std::optional<QString> chosen = dialog_ ? dialog_(this, request) : std::nullopt;
    if (chosen && chosen->isEmpty()) chosen.reset();
    if (chosen) cdFileName_ = *chosen;
    return chosen;
}

// Tells the outcome of a command in the status line: what failed (which
// step, which file, why), or the file written.
void frmMain::showOutcome(const QString& command, const QString& written) {
    if (failures_.empty()) {
        lblStatus->setStyleSheet(QString());
        lblStatus->setToolTip(QString());
        lblStatus->setText(written.isEmpty() ? QString() : tr("Saved as %1").arg(written));
        return;
    }
    const QString report = QString::fromStdString(failures_.report()).trimmed();
    QStringList lines = report.split(QLatin1Char('\n'));
    const qsizetype shown = 3;
    if (lines.size() > shown) {
        const qsizetype more = lines.size() - shown;
        lines = lines.first(shown);
        lines << tr("... and %1 more (hover for all)").arg(more);
    }
    // A file written in spite of failures is named, never as a plain "Saved as".
    const QString head = written.isEmpty() ? tr("%1 failed:").arg(command)
                                           : tr("%1 wrote %2, but not all went well:").arg(command, written);
    lblStatus->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblStatus->setText(head + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    lblStatus->setToolTip(report);
}

void frmMain::cmdBrowse_Click() {
    if (auto chosen = showDialog(PickWorkbook)) txtFilename->setText(*chosen);
    // Also after a cancel: the folder of whatever name the dialog still holds.
    storeFolderOf(kDialogs[PickWorkbook].key, cdFileName_);
}

void frmMain::cmdBrowse4SCOR_Click() {
    failures_.clear();
    lblStatus->clear();
    QString note;
    if (auto chosen = showDialog(PickScor)) {
        // Needed because the load yields to window events; a click handled then could otherwise
        // start another command in the middle of it.
        Busy busy(*this);
        lblWait->setText(QString::fromLatin1(kWaitOpening));
        setWaitVisible(true);
        txtFilenameS->setText(*chosen);
        storeFolderOf(kDialogs[PickScor].key, *chosen);
        QString fileText;
        // If reading fails, fileText stays empty and the load goes on with it, so the preview does
        // not keep the former file's text beside the failure message.
        zefo::skipOnFailure(failures_, "read the SCOR file", chosen->toStdString(),
                            [&] { fileText = QuarloMOD::ReadScorFile(*chosen); });
        setPreviewText(QString());
        const QuarloMOD::LoadedScor loaded = QuarloMOD::LoadScorText(fileText, [this] { yieldToEvents(); });
        setPreviewText(loaded.text);
        if (loaded.lastLineWithoutEnd) note = tr("The file's last line has no line end: it was loaded as the last line.");
    }
    // Stands outside the branch, so it also runs after a cancel, when the label is already hidden.
    setWaitVisible(false);
    showOutcome(tr("Opening the SCOR file"), QString());
    // Has to come after showOutcome, which blanks the status line when nothing failed and no file
    // was written. With failures present, their report takes precedence over the note.
    if (failures_.empty() && !note.isEmpty()) lblStatus->setText(note);
}

// A conversion that could not read its workbook made no text, so the save
// that follows it is not offered: it would save the preview of an earlier
// conversion under the new name.
void frmMain::cmdExport_Click() {
    failures_.clear();
    lblStatus->clear();
    bool converted = false;
    {
        Busy busy(*this);
        const QString path = txtFilename->text();
        if (QFileInfo(path).isFile()) {
            QuarloMOD::ConvertContext context{office_, *this, failures_, dataFolder_};
            converted = QuarloMOD::WorkbookToScor(context, path);
        } else {
            failures_.add("convert the workbook", path.toStdString(),
                          "there is no such file; type the name of a workbook or click on Browse");
        }
    }
    showOutcome(tr("Export to SCOR"), QString());
    if (converted) cmdSaveAs_Click();
}

// Called by cmdExport_Click only; it adds its failures to the conversion's.
void frmMain::cmdSaveAs_Click() {
    const auto chosen = showDialog(SaveScor);
    if (!chosen) return;
    const QString path = QuarloMOD::ScorSavePath(QFileInfo(*chosen).absoluteFilePath());
    // Stays 0 if the write throws, since the assignment inside the lambda is then never reached.
    int unmapped = 0;
    const bool written = zefo::skipOnFailure(failures_, "write the SCOR file", path.toStdString(),
                                             [&] { unmapped = QuarloMOD::WriteScorFile(path, previewText()); });
    // The file exists in this case, but the entry makes the log non-empty, so showOutcome reports
    // the replaced characters instead of "Saved as".
    if (written && unmapped > 0)
        failures_.add("write the SCOR file", path.toStdString(),
                      std::to_string(unmapped) + " characters have no single-byte form and were written as \"?\"");
    storeFolderOf(kDialogs[SaveScor].key, path);
    showOutcome(tr("Export to SCOR"), written ? path : QString());
}

void frmMain::cmdExportS_Click() {
    failures_.clear();
    lblStatus->clear();
    lblWait->setText(QString::fromLatin1(kWaitExcel));
    setWaitVisible(true);
    QString written;
    {
        Busy busy(*this);
        const QString scor = txtFilenameS->text();
        if (!QFileInfo(scor).isFile()) {
            failures_.add("convert the SCOR text", scor.toStdString(),
                          "there is no such SCOR file; click on Browse to load one first");
        } else {
            if (auto chosen = showDialog(SaveWorkbook)) {
                // A template is never the target: every later conversion (or
                // Zefo run) would start from what this one saved into it.
                const std::string refusal =
                    zefo::files::TemplateRefusal(dataFolder_, QFile::encodeName(*chosen).toStdString());
                if (!refusal.empty()) {
                    failures_.add("save the workbook", chosen->toStdString(), refusal);
                } else {
                    QuarloMOD::ConvertContext context{office_, *this, failures_, dataFolder_};
                    bool saved = QuarloMOD::ScorToWorkbook(context, *chosen);
                    // The end of a conversion: a save held back that fails
                    // now means the workbook is not in its file.
                    const std::size_t before = failures_.size();
                    sheet::flushInto(office_, failures_);
                    if (failures_.size() != before) saved = false;
                    const QString absolute = QFileInfo(*chosen).absoluteFilePath();
                    storeFolderOf(kDialogs[SaveWorkbook].key, absolute);
                    if (saved) written = absolute;
                }
            }
        }
    }
    setWaitVisible(false);
    showOutcome(tr("Export to Excel"), written);
}

void frmMain::Label6_Click() { URL::SendMail(Links::MailAddress); }

void frmMain::Label8_Click() { URL::OpenWebPage(Links::WebPage); }

}  // namespace quarlo
