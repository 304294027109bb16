// Cell names in failure texts, past the single letters too.
#include "platform/spreadsheet/Spreadsheet.h"

#include <QtTest>

// Runs names() once for each row that names_data() adds: row and column count from 1, and the name
// must come out in letters, then digits.
class TestCellNames : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("name");
        QTest::newRow("first cell") << 1 << 1 << "A1";
        QTest::newRow("last single letter") << 10 << 26 << "Z10";
        QTest::newRow("first two letters") << 3 << 27 << "AA3";
        // 401 = 15 * 26 + 11, so the letters are the 15th and the 11th, O and K.
        QTest::newRow("flow column of compartment 400") << 401 << 401 << "OK401";
        // 702 = 26 * 26 + 26 is the last column with two letters.
        QTest::newRow("last two letters") << 7 << 702 << "ZZ7";
        QTest::newRow("first three letters") << 7 << 703 << "AAA7";
    }
    void names() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(sheet::cellName(row, col)), name);
    }
};

QTEST_GUILESS_MAIN(TestCellNames)
#include "test_cell_names.moc"
