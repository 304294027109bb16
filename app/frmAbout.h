// The About box "About Z.E.F.O.": the program's picture, the credit line
// with the author's name as a mail link, the notices, the home page link,
// "&System Info..." and OK (the default and the cancel button, so Enter and
// Esc close the box). Shown modally by Help > About; it keeps no state.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Starts the system information program registered in the registry
    // stand-in, or says "System Information Is Unavailable At This Time".
    void StartSysInfo();

    // Reads value `valueName` of `key` below `root` into `text`: a string
    // as it is (cut at its first NUL), a 32-bit number as its decimal text,
    // any other type leaves `text` unchanged; True when it was read. A value
    // that does not fit the 1024-byte buffer of the original (a string of
    // 1024 or more bytes with its closing NUL) is not read: False with the
    // empty text, as when the key or the value is missing.
    static bool GetKeyValue(std::int32_t root, const QString& key, const QString& valueName, QString& text);

    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdSysInfo() const { return cmdSysInfo_; }

public slots:
    // Esc and the close box press OK.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label(const char* name, const QString& text, int left, int top, int width = 0, int height = 0);
    // Moves and widens what a longer text needs, and the box with it.
    void fitTexts();

    QLabel* Label1_ = nullptr;  // the home page link
    QLabel* Label4_ = nullptr;  // the author's name, the mail link
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdSysInfo_ = nullptr;
};
