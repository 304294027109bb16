// The progress window "Feedback: What's Going On?": the current step of a
// run in txtFdBk beside the label lblAnalyze, whose text colour pulses on a
// 10 ms timer while the window is loaded so that the user sees the program
// is alive. One instance at a time (the Host keeps it).
#pragma once

#include <QColor>
#include <QMdiSubWindow>

class QLabel;
class QTextEdit;
class QTimer;

class frmFeedback : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit frmFeedback(QWidget* parent = nullptr);
    ~frmFeedback() override;

    void setStepText(const QString& text);
    QString stepText() const;

    // One tick of the pulse: the level turns down above 255
    // and up below 10, then moves by 10. From 0 it runs 10..260, 250..0,
    // then 10 again: 52 ticks a cycle.
    static void StepLevel(short& level, bool& down);
    // The pulse's colour: red level x r1, green level x r2 (r in [0, 1)),
    // each rounded half to even, blue 200;
    // components above 255 count as 255.
    static QColor PulseColor(short level, double r1, double r2);

    QLabel* lblAnalyze() const { return lblAnalyze_; }
    QTextEdit* txtFdBk() const { return txtFdBk_; }
    QTimer* Timer1() const { return Timer1_; }
    short ColorLevel() const { return ColorLevel_; }
    bool ColorDown() const { return ColorDown_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Timer1_Timer();

    QLabel* lblAnalyze_ = nullptr;
    QTextEdit* txtFdBk_ = nullptr;
    QTimer* Timer1_ = nullptr;
    short ColorLevel_ = 0;
    bool ColorDown_ = false;
};
