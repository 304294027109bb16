// Windows checked at the usual application font and at a larger one: the
// data rows, and a guard that sets the row's font while it lives.
#pragma once

#include <QApplication>
#include <QFont>
#include <QtTest>

namespace zefo::test {

// Rows "usual font" (0: the font as it is) and "larger font", in points.
inline void addFontSizeRows() {
    QTest::addColumn<qreal>("points");
    QTest::newRow("usual font") << qreal(0);
    QTest::newRow("larger font") << qreal(16);
}

class FontSize {
public:
    explicit FontSize(qreal points) : before_(QApplication::font()) {
        if (points <= 0) return;
        QFont larger = before_;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
    }
    ~FontSize() { QApplication::setFont(before_); }
    FontSize(const FontSize&) = delete;
    FontSize& operator=(const FontSize&) = delete;
    // The font in use, bold (as a title bar shows it).
    static QFont bold() {
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
    }

private:
    QFont before_;
};

}  // namespace zefo::test
