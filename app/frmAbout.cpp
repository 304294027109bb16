/*
 * Builds the About box in three passes: the constructor places the labels and buttons at fixed
 * twip positions, fitTexts then pushes them apart where the actual font needs more room, and
 * paintEvent draws the picture and separator behind them. The two link labels have no click signal
 * of their own, so eventFilter turns mouse releases on them into a web page or a mail.
 * StartSysInfo looks up a program through GetKeyValue and starts it detached, ending in a message
 * box when that does not work.
 */
#include "app/frmAbout.h"

#include "app/MessageBox.h"

#include "app/Links.h"
#include "app/Picture.h"
#include "base/window/Twips.h"
#include "base/links/URL.h"
#include "platform/registry/Registry.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

namespace {

// Upper limit in bytes for a registry value; a string must leave one byte of it for its closing
// NUL, binary data may fill it.
constexpr std::size_t kValueBuffer = 1024;

const char* const kAuthor = "Dr. Lena Marwick";
const char* const kInstitution = "KORV Ecosystem Lab";
const char* const kDistribution =
    "Z.E.F.O. is free for research and teaching and may be passed on unchanged. It comes "
    "without any warranty: check its results before you rely on them.";
const char* const kContact =
    "Questions, bug reports and ideas are welcome: write to the author (click the name above) "
    "or visit the home page.";

// 9.75-point Arial, as every label of the box.
QFont labelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    return font;
}

}  // namespace

// The controls are children of the dialog, which deletes them. The links must exist before the
// loop that styles them, and both buttons before fitTexts, which dereferences them.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Z.E.F.O."));
    // A fixed dialog border: no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The client area: the box's 5925 by 5700 twips less its caption.
    setFixedSize(zefo::twips::size(5925, 5700 - 150));
    setModal(true);

    label("lblDisclaimer", QStringLiteral("Z.E.F.O. - Developed by "), 120, 3120);
    Label4_ = label("Label4", QString::fromUtf8(kAuthor), 2400, 3120);
    label("Label5", QString::fromUtf8(kInstitution), 3960, 3120);
    label("Label2", QString::fromUtf8(kDistribution), 120, 3480, 5655, 945)->setWordWrap(true);
    label("Label3", QString::fromUtf8(kContact), 120, 4320, 3975, 945)->setWordWrap(true);
    Label1_ = label("Label1", QStringLiteral("KORV Home Page"), 1200, 5160);
    // Label1_ and Label4_ get their link look by hand; the event filter installed here is what
    // makes them react to a click.
    for (QLabel* link : {Label1_, Label4_}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(palette);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    Label4_->setToolTip(QString::fromLatin1(zefo::links::kMailAddress));
    Label1_->setToolTip(QString::fromLatin1(zefo::links::kWebPage));

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(zefo::twips::rect(4365, 4425, 1260, 345));
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo_ = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo_->setGeometry(zefo::twips::rect(4380, 4875, 1245, 345));
    // Without this, the button would become the default as soon as it had the focus, and Enter
    // would start the system information instead of closing the box.
    cmdSysInfo_->setAutoDefault(false);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    fitTexts();
    cmdOK_->setFocus();
}

// Works from left to right and top to bottom, because each step reads the geometry the one before
// has set. Every move takes the maximum of the old and the needed place, so nothing shifts left or
// up into the painted picture.
void frmAbout::fitTexts() {
    // The places above are where each control starts; a text longer than
    // its place there (another font, a larger size) pushes what follows it
    // right or down, and the box grows to hold everything.
    const int gap = zefo::twips::toPixelsX(90);
    const int margin = zefo::twips::toPixelsX(120);
    // QRect::right() is left + width - 1, hence the + 1: a label at x = 10, 100 wide, has right()
    // = 109, and with a gap of 6 the next control starts at 116. The same holds for bottom()
    // below.
    const auto after = [gap](const QWidget* w) { return w->geometry().right() + 1 + gap; };
    const auto below = [gap](const QWidget* w) { return w->geometry().bottom() + 1 + gap / 2; };
    auto* disclaimer = findChild<QLabel*>(QStringLiteral("lblDisclaimer"));
    auto* institution = findChild<QLabel*>(QStringLiteral("Label5"));
    auto* notice = findChild<QLabel*>(QStringLiteral("Label2"));
    auto* contact = findChild<QLabel*>(QStringLiteral("Label3"));

    // The credit line: the author after "Developed by", the institution after the author.
    Label4_->move(std::max(Label4_->x(), after(disclaimer) - gap / 2), Label4_->y());
    // Must follow the move of Label4_, whose new right edge it reads.
    institution->move(std::max(institution->x(), after(Label4_)), institution->y());
    // The notices as high as their wrapped text; each one below the last.
    const auto fitHeight = [](QLabel* l) { l->resize(l->width(), std::max(l->height(), l->heightForWidth(l->width()))); };
    // The height has to be final before below(notice) is asked for; a notice that wraps to more
    // lines then pushes the contact text down.
    fitHeight(notice);
    contact->move(contact->x(), std::max(contact->y(), below(notice)));
    fitHeight(contact);
    Label1_->move(Label1_->x(), std::max(Label1_->y(), below(contact)));
    // The two buttons as wide as the wider of their texts needs.
    const int buttonWidth = std::max({cmdOK_->width(), cmdOK_->sizeHint().width() + gap, cmdSysInfo_->sizeHint().width() + gap});
    const int buttonHeight = std::max(cmdOK_->height(), cmdOK_->sizeHint().height());
    // OK stands to the right of the contact text and below the notice, so it needs the final
    // geometry of both; the second button then takes its x and its lower edge from OK.
    cmdOK_->setGeometry(std::max(cmdOK_->x(), contact->geometry().right() + 1 + gap), std::max(cmdOK_->y(), notice->geometry().bottom() + 1 + gap / 2),
                        buttonWidth, buttonHeight);
    cmdSysInfo_->setGeometry(cmdOK_->x(), std::max(cmdSysInfo_->y(), below(cmdOK_)), buttonWidth, buttonHeight);

    // Starting from the present size means the box can only grow.
    int right = width(), bottom = height();
    for (const QWidget* w : {static_cast<QWidget*>(institution), static_cast<QWidget*>(notice),
                             static_cast<QWidget*>(cmdOK_), static_cast<QWidget*>(cmdSysInfo_)})
        right = std::max(right, w->geometry().right() + 1 + margin);
    for (const QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(cmdSysInfo_)})
        bottom = std::max(bottom, w->geometry().bottom() + 1 + margin);
    setFixedSize(right, bottom);
}

// A width of 0 means a single-line label sized to its text, and the height is then ignored. The
// font is set before adjustSize, which would otherwise measure the text in the wrong font.
QLabel* frmAbout::label(const char* name, const QString& text, int left, int top, int width, int height) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(labelFont());
    l->setAttribute(Qt::WA_TranslucentBackground);
    if (width > 0) {
        l->setGeometry(zefo::twips::rect(left, top, width, height));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        l->move(zefo::twips::toPixelsX(left), zefo::twips::toPixelsY(top));
        l->adjustSize();
    }
    return l;
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    // Image1: the picture, 6000 by 3000 twips at the top left.
    zefo::DrawPicture(p, zefo::twips::rect(0, 0, 6000, 3000));
    // Line1: the etched separator, a grey line over a white one.
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawLine(zefo::twips::toPixelsX(225), zefo::twips::toPixelsY(3030), zefo::twips::toPixelsX(5657),
               zefo::twips::toPixelsY(3030));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(zefo::twips::toPixelsX(240), zefo::twips::toPixelsY(3045) + 1, zefo::twips::toPixelsX(5657),
               zefo::twips::toPixelsY(3045) + 1);
}

// The event is passed on to the base class even after a link was opened, so the label still
// receives it.
bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label1_) URL::OpenWebPage(zefo::links::kWebPage);
        else if (watched == Label4_) URL::SendMail(zefo::links::kMailAddress);
    }
    return QDialog::eventFilter(watched, event);
}

// The click runs through the button's signal to accept(), so Esc also ends the dialog with the
// result Accepted.
void frmAbout::reject() { cmdOK_->click(); }

// Each False return clears the text first, so a caller never sees what an earlier read left in it.
bool frmAbout::GetKeyValue(std::int32_t root, const QString& key, const QString& valueName, QString& text) {
    const std::optional<registry::Value> value = registry::Read(root, key.toStdString(), valueName.toStdString());
    if (!value) {
        text.clear();
        return false;
    }
    if (const auto* s = std::get_if<std::string>(&*value)) {
        // The text and its closing NUL must fit the buffer.
        if (s->size() + 1 > kValueBuffer) {
            text.clear();
            return false;
        }
        // The length test above counts the whole stored string, this cut comes after it. Without a
        // NUL, find gives npos and substr keeps everything; "ab", NUL, "cd" becomes "ab".
        const std::string cut = s->substr(0, s->find('\0'));
        text = QString::fromStdString(cut);
    } else if (const auto* number = std::get_if<std::int32_t>(&*value)) {
        text = QString::number(*number);
    } else if (std::get<registry::Binary>(*value).bytes.size() > kValueBuffer) {
        text.clear();
        return false;
    }
    // Binary data within the limit also arrives here: the result is True although the text was not
    // touched.
    return true;
}

// Tries two places in turn: a value holding the program's full path, then one holding only its
// folder. The second is read only when the first could not be, so an empty first value leads
// straight to the message.
void frmAbout::StartSysInfo() {
    QString path;
    bool found = GetKeyValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                             QStringLiteral("PATH"), path);
    if (!found) {
        QString folder;
        if (GetKeyValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                        QStringLiteral("MSINFO"), folder)) {
            const QString candidate = folder + QStringLiteral("/MSINFO32.EXE");
            // The path is taken over only when the file exists; otherwise found stays false and
            // nothing is started.
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                found = true;
            }
        }
    }
    // The program is started by its path with no arguments, never through
    // a shell; a path that names no program fails here.
    if (found && !path.isEmpty() && QProcess::startDetached(path, {})) return;
    // Reached when neither value gave a path, when the path is empty and when startDetached
    // reports failure.
    zefo::showMessage(this, QStringLiteral("Zefo"), QStringLiteral("System Information Is Unavailable At This Time"));
}
