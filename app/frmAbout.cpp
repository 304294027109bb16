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

namespace {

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
    cmdSysInfo_->setAutoDefault(false);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    cmdOK_->setFocus();
}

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

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label1_) URL::OpenWebPage(zefo::links::kWebPage);
        else if (watched == Label4_) URL::SendMail(zefo::links::kMailAddress);
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::reject() { cmdOK_->click(); }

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
        const std::string cut = s->substr(0, s->find('\0'));
        text = QString::fromStdString(cut);
    } else if (const auto* number = std::get_if<std::int32_t>(&*value)) {
        text = QString::number(*number);
    } else if (std::get<registry::Binary>(*value).bytes.size() > kValueBuffer) {
        text.clear();
        return false;
    }
    return true;
}

void frmAbout::StartSysInfo() {
    QString path;
    bool found = GetKeyValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                             QStringLiteral("PATH"), path);
    if (!found) {
        QString folder;
        if (GetKeyValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                        QStringLiteral("MSINFO"), folder)) {
            const QString candidate = folder + QStringLiteral("/MSINFO32.EXE");
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                found = true;
            }
        }
    }
    // The program is started by its path with no arguments, never through
    // a shell; a path that names no program fails here.
    if (found && !path.isEmpty() && QProcess::startDetached(path, {})) return;
    zefo::showMessage(this, QStringLiteral("Zefo"), QStringLiteral("System Information Is Unavailable At This Time"));
}
