#include "app/frmFeedback.h"

#include "base/window/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickMs = 10;

// Bold 9.75-point Arial (a metric twin or the default sans-serif where
// Arial is not installed).
QFont boldArial() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

}  // namespace

frmFeedback::frmFeedback(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog border: a close box, no minimise or maximise button.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Feedback: What's Going On?"));

    auto* client = new QWidget(this);
    client->setFixedSize(zefo::twips::size(7515, 1050));
    lblAnalyze_ = new QLabel(QStringLiteral("    Analyzing... Please Wait"), client);
    lblAnalyze_->setObjectName(QStringLiteral("lblAnalyze"));
    lblAnalyze_->setGeometry(zefo::twips::rect(120, 218, 1575, 615));
    lblAnalyze_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblAnalyze_->setAlignment(Qt::AlignCenter);
    lblAnalyze_->setWordWrap(true);
    lblAnalyze_->setFont(boldArial());

    txtFdBk_ = new QTextEdit(client);
    txtFdBk_->setObjectName(QStringLiteral("txtFdBk"));
    txtFdBk_->setGeometry(zefo::twips::rect(1935, 98, 5415, 855));
    txtFdBk_->setFrameStyle(QFrame::NoFrame);
    txtFdBk_->setFont(boldArial());
    txtFdBk_->setAcceptRichText(false);
    txtFdBk_->setReadOnly(true);
    txtFdBk_->setTextInteractionFlags(Qt::NoTextInteraction);
    txtFdBk_->setFocusPolicy(Qt::NoFocus);
    txtFdBk_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    txtFdBk_->setPalette(client->palette());
    txtFdBk_->viewport()->setAutoFillBackground(false);
    setWidget(client);

    // Load handler: level 0, timer started. ColorDown keeps its initial
    // value; the first tick turns it upward.
    Timer1_ = new QTimer(this);
    Timer1_->setInterval(kTickMs);
    connect(Timer1_, &QTimer::timeout, this, &frmFeedback::Timer1_Timer);
    ColorLevel_ = 0;
    Timer1_->start();
}

// Unload handler: the timer stops with the window.
frmFeedback::~frmFeedback() { Timer1_->stop(); }

// The client area maximises a new child while the active one is maximised;
// this window has a fixed size and stays as it is.
void frmFeedback::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] {
            showNormal();
            // Wider than a small main window: keep its left part, the label, in view.
            move(std::max(0, x()), std::max(0, y()));
        });
}

void frmFeedback::setStepText(const QString& text) { txtFdBk_->setPlainText(text); }
QString frmFeedback::stepText() const { return txtFdBk_->toPlainText(); }

void frmFeedback::StepLevel(short& level, bool& down) {
    if (level > 255) down = true;
    if (level < 10) down = false;
    level = short(down ? level - 10 : level + 10);
}

QColor frmFeedback::PulseColor(short level, double r1, double r2) {
    const auto component = [](double x) { return std::min(255, int(std::nearbyint(x))); };
    return QColor(component(level * r1), component(level * r2), 200);
}

// Timer handler: one step of the pulse. The original handed control to the
// window system at the end of each tick; here the tick already runs inside
// the event loop, so it returns to it instead.
void frmFeedback::Timer1_Timer() {
    StepLevel(ColorLevel_, ColorDown_);
    QRandomGenerator* random = QRandomGenerator::global();
    const double r1 = random->generateDouble();
    const double r2 = random->generateDouble();
    QPalette palette = lblAnalyze_->palette();
    palette.setColor(QPalette::WindowText, PulseColor(ColorLevel_, r1, r2));
    lblAnalyze_->setPalette(palette);
}
