// The SCOR text rules: fields, value texts, number reading, the line
// routines, the browse load and the save rule, and the file's code page.
#include "converter/convert/ScorFile.h"
#include "converter/convert/ScorLines.h"
#include "converter/convert/ScorText.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace QuarloMOD;

// Lets a data column hold an optional, so that "unreadable" can be an expected result of its own.
Q_DECLARE_METATYPE(std::optional<double>)

class TestScorText : public QObject {
    Q_OBJECT
private slots:
    // Pad3 fills with blanks on the left to three characters and keeps the last three of a longer
    // text, while ScorField keeps a longer text whole. Pad3Pair joins two such fields, given as
    // texts or as numbers.
    void fields() {
        QCOMPARE(Pad3(u"1"), QStringLiteral("  1"));
        QCOMPARE(Pad3(u"17"), QStringLiteral(" 17"));
        QCOMPARE(Pad3(u"999"), QStringLiteral("999"));
        QCOMPARE(Pad3(u""), QStringLiteral("   "));
        QCOMPARE(Pad3(u"1000"), QStringLiteral("000"));  // the last three, as defined
        QCOMPARE(Pad3Pair(u"17", u"13"), QStringLiteral(" 17 13"));
        QCOMPARE(Pad3Pair(2, 1), QStringLiteral("  2  1"));
        QCOMPARE(ScorField(u"17"), QStringLiteral(" 17"));
        QCOMPARE(ScorField(u"1000"), QStringLiteral(" 1000"));  // never cut
    }

    // The form is a point, three digits and an exponent with a sign and at least two digits. The
    // first digit after the point is not zero, so 1230 is .123 times 10 to the 4th. Rounding can
    // carry into the exponent: 0.99999 becomes 1.00 and is written .100E+01.
    void valueTexts_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("1230") << 1230.0 << ".123E+04";
        QTest::newRow("5") << 5.0 << ".500E+01";
        QTest::newRow("0.5") << 0.5 << ".500E+00";
        QTest::newRow("0.0456") << 0.0456 << ".456E-01";
        QTest::newRow("0.99999") << 0.99999 << ".100E+01";
        QTest::newRow("3579.4") << 3579.4 << ".358E+04";
        // A half rounds up, on the value as written (not the binary value).
        QTest::newRow("5205") << 5205.0 << ".521E+04";
        QTest::newRow("922.5") << 922.5 << ".923E+03";
        QTest::newRow("0.5135") << 0.5135 << ".514E+00";
        // A half and a carry together: .9995 rounds up to 1.000, so the exponent goes up by one.
        QTest::newRow("0.9995") << 0.9995 << ".100E+01";
        QTest::newRow("0.0012344") << 0.0012344 << ".123E-02";
        // The exponent grows to three digits where it must; it is -119, not -120, because the
        // digits start after the point.
        QTest::newRow("1e-120") << 1e-120 << ".100E-119";
        QTest::newRow("6e300") << 6e300 << ".600E+301";
        QTest::newRow("negative") << -1230.0 << "-.123E+04";
        // Halves go away from zero, so the digits are those of 5205 with a sign in front.
        QTest::newRow("negative half") << -5205.0 << "-.521E+04";
    }
    void valueTexts() {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(ValueText(x), text);
        // The same in a locale whose decimal mark is a comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ValueText(x), text);
        // The default locale holds for the whole process, so it is put back for the rows and tests
        // that follow.
        QLocale::setDefault(QLocale::c());
        // And it reads back as the value to three significant digits.
        const auto back = ReadScorNumber(text);
        // Checked before the next line dereferences it.
        QVERIFY(back);
        // The widest relative error of three digits is 0.5 percent, near .100. For 5205 the text
        // reads back as 5210, off by 5 where 26 is allowed.
        QVERIFY(std::abs(*back - x) <= 0.005 * std::abs(x));
    }
    // Infinity has no digits to write, so the call throws instead of returning a text.
    void valueTextOfInfinityFails() {
        QVERIFY_THROWS_EXCEPTION(std::domain_error, ValueText(std::numeric_limits<double>::infinity()));
    }

    // An empty optional stands for a text that is no number as a whole; a readable beginning does
    // not count, as "1 2" and "1E" show. Blanks around the number are allowed.
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("exponent") << ".123E+04" << std::optional<double>(1230);
        QTest::newRow("leading point") << ".5" << std::optional<double>(0.5);
        QTest::newRow("whole") << "5" << std::optional<double>(5);
        // Digits on one side of the point are enough, here before it and in ".5" after it; a point
        // alone is refused.
        QTest::newRow("terminator value") << "0." << std::optional<double>(0);
        QTest::newRow("blanks") << "  2.5 " << std::optional<double>(2.5);
        QTest::newRow("signs") << "-.5e-1" << std::optional<double>(-0.05);
        QTest::newRow("plus") << "+8" << std::optional<double>(8);
        QTest::newRow("comma is no mark") << "1,5" << std::optional<double>();
        QTest::newRow("word") << "abc" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("point alone") << "." << std::optional<double>();
        QTest::newRow("bare exponent") << "1E" << std::optional<double>();
        // Too large for a double: the result is no value, not infinity.
        QTest::newRow("overflow") << "1E999" << std::optional<double>();
        QTest::newRow("two numbers") << "1 2" << std::optional<double>();
        // Unicode counts this character as a digit, but only 0 to 9 are read.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << std::optional<double>();
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        // With a comma as the default decimal mark, "1,5" must still be refused and ".5" still
        // read.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ReadScorNumber(text), value);
        QLocale::setDefault(QLocale::c());
    }

    // Reads a number as above and then rounds it, a half going to the even neighbour. The range is
    // checked as well: -32768 still fits, 32768 gives no value.
    void integersRoundHalvesToEven() {
        QCOMPARE(ReadScorInt16(u"2.5"), std::optional<std::int16_t>(2));
        QCOMPARE(ReadScorInt16(u"3.5"), std::optional<std::int16_t>(4));
        QCOMPARE(ReadScorInt16(u"-1 "), std::optional<std::int16_t>(-1));
        QCOMPARE(ReadScorInt16(u"-32768"), std::optional<std::int16_t>(-32768));
        QCOMPARE(ReadScorInt16(u"32768"), std::optional<std::int16_t>());
        QCOMPARE(ReadScorInt16(u"x"), std::optional<std::int16_t>());
    }

    // CR LF, a lone CR and a lone LF each become one blank, in the argument too. Only the returned
    // text is trimmed; the argument keeps its outer blanks.
    void cleanLineChangesItsArgument() {
        QString t = QStringLiteral("  a\r\nb\rc\nd  ");
        QCOMPARE(CleanLine(t), QStringLiteral("a b c d"));
        QCOMPARE(t, QStringLiteral("  a b c d  "));
    }

    // PopLine cuts the first line off its argument and returns it trimmed. Without a CR LF left it
    // returns the whole rest and leaves it there, so further calls give the last line again.
    void popLine() {
        QString t = QStringLiteral("title\r\n 5 4 \r\nlast  ");
        QCOMPARE(PopLine(t), QStringLiteral("title"));
        QCOMPARE(t, QStringLiteral(" 5 4 \r\nlast"));  // blanks at the end go
        QCOMPARE(PopLine(t), QStringLiteral("5 4"));
        QCOMPARE(PopLine(t), QStringLiteral("last"));
        QCOMPARE(PopLine(t), QStringLiteral("last"));  // the last line again
        QCOMPARE(t, QStringLiteral("last"));

        // After a final CR LF the rest is empty, and that empty text is now the last line,
        // returned on every further call.
        QString ended = QStringLiteral("a\r\n");
        QCOMPARE(PopLine(ended), QStringLiteral("a"));
        QCOMPARE(PopLine(ended), QString());
        QCOMPARE(PopLine(ended), QString());

        // A lone CR or LF does not end a line here; it turns into a blank, in the argument as
        // well.
        QString lone = QStringLiteral("x\ry\nz");
        QCOMPARE(PopLine(lone), QStringLiteral("x y z"));
        QCOMPARE(lone, QStringLiteral("x y z"));
    }

    // The conversion takes lines with ScorLines; it must give exactly what
    // PopLine gives, line after line, on texts of every shape.
    void scorLinesAgreesWithPopLine() {
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator rng(20261226);
        // Three of the five characters are blanks or parts of line ends, so even texts of at most
        // 29 characters often hold empty lines, split CR LF pairs and blank ends.
        const QChar alphabet[] = {u' ', u'\r', u'\n', u'a', u'1'};
        for (int round = 0; round < 2000; ++round) {
            QString text;
            const int len = int(rng.bounded(30));
            for (int i = 0; i < len; ++i) text += alphabet[rng.bounded(5)];
            QString popped = text;
            ScorLines lines(text);
            bool final = false;
            for (int k = 0; k < 12; ++k) {
                // Worked out before the pop, because restBlank() speaks of what is still to be
                // taken. Line ends count as blank.
                const bool blank = TrimBlanks(QString(popped).remove(u'\r').remove(u'\n')).isEmpty();
                QCOMPARE(lines.restBlank(), blank);
                // Must be read before PopLine changes popped. A pop that finds no CR LF hands out
                // the last line, and from then on lastReturned() stays true. For "a\r\n" that is
                // the second pop, which returns the empty text.
                const bool hadCrLf = popped.contains(QStringLiteral("\r\n"));
                QCOMPARE(lines.pop(), PopLine(popped));
                QCOMPARE(lines.rest(), popped);
                if (!hadCrLf) final = true;
                QCOMPARE(lines.lastReturned(), final);
            }
        }
    }

    // ".dat" is added unless the name already ends in exactly that, in lower case. Another
    // extension is kept and not replaced.
    void saveNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("upper-case extension") << "/n/net.DAT" << "/n/net.DAT.dat";
        QTest::newRow("own extension") << "/n/net.dat" << "/n/net.dat";
        QTest::newRow("no extension") << "/n/net" << "/n/net.dat";
        QTest::newRow("the workbook's name") << "/n/bay.xls" << "/n/bay.xls.dat";
    }
    void saveNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ScorSavePath(chosen), written);
    }

    // CR LF, lone CR and lone LF all end a line here, unlike in PopLine. Lines are trimmed and
    // written with CR LF, and a last line of one character is dropped. withoutEnd tells that a
    // last line was kept although the file gave it no line end.
    void load_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("withoutEnd");
        QTest::newRow("lines trimmed, empty lines kept")
            << "Title \r\n 5 4\r\n  A  \r\n\r\nB\r\n -1 0.\r\n" << "Title\r\n5 4\r\nA\r\n\r\nB\r\n-1 0.\r\n" << false;
        QTest::newRow("last line of one character dropped") << "ab\r\n7\r\n" << "ab\r\n" << false;
        QTest::newRow("last line of three kept") << "ab\r\n789\r\n" << "ab\r\n789\r\n" << false;
        // The CR ends "a"; "b" is then a last line of one character and is dropped.
        QTest::newRow("lone CR ends a line") << "a\rb\r\n" << "a\r\n" << false;
        QTest::newRow("last line without line end") << "ab\r\nlast" << "ab\r\nlast\r\n" << true;
        QTest::newRow("LF only: one line per file line") << " 5 4\n 1 2.5\n -1 0.\n"
                                                          << "5 4\r\n1 2.5\r\n-1 0.\r\n" << false;
        QTest::newRow("mixed line ends") << "ab\r\ncd\nef\r\n" << "ab\r\ncd\r\nef\r\n" << false;
        QTest::newRow("blanks alone") << "     " << "" << false;
        QTest::newRow("empty") << "" << "" << false;
        // Two characters without a line end leave nothing and do not set the flag, whereas "last"
        // above is kept.
        QTest::newRow("two characters") << "ab" << "" << false;
        QTest::newRow("Latin-1") << QString::fromUtf8("Gr\u00e4ser\r\n") << QString::fromUtf8("Gr\u00e4ser\r\n") << false;
    }
    void load() {
        QFETCH(QString, file);
        QFETCH(QString, preview);
        QFETCH(bool, withoutEnd);
        int yields = 0;
        const LoadedScor loaded = LoadScorText(file, [&] { ++yields; });
        QCOMPARE(loaded.text, preview);
        QCOMPARE(loaded.lastLineWithoutEnd, withoutEnd);
        // The callback runs once for each kept line that had a line end. "ab\r\nlast" gives two
        // lines in the preview but one call.
        QCOMPARE(yields, int(loaded.text.count(QStringLiteral("\r\n"))) - (withoutEnd ? 1 : 0));
    }

    // Ten megabytes of random bytes must come to an end. The size bound holds because a lone CR or
    // LF grows to CR LF, at most two characters for one.
    void loadOfALongNoisyTextEnds() {
        QByteArray noise(10 * 1024 * 1024, '\0');
        QRandomGenerator rng(7);
        for (char& c : noise) c = char(rng.bounded(256));
        const LoadedScor loaded = LoadScorText(QString::fromLatin1(noise));
        QVERIFY(loaded.text.size() <= noise.size() * 2);
    }

    // A line end is added to a text that has none, and the return value counts the characters that
    // had to be replaced. The bytes are compared directly, so the a-umlaut must be the single byte
    // E4.
    void fileIsLatin1AndEndsWithOneLineEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.dat"));
        QCOMPARE(WriteScorFile(path, QString::fromUtf8("Gr\u00e4ser\r\n -1 -1 0.")), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Gr\xe4ser\r\n -1 -1 0.\r\n"));
        QCOMPARE(ReadScorFile(path), QString::fromUtf8("Gr\u00e4ser\r\n -1 -1 0.\r\n"));
        // A character without a Latin-1 form becomes "?" and is counted.
        QCOMPARE(WriteScorFile(path, QString::fromUtf8("\u20ac5")), 1);
        QCOMPARE(ReadScorFile(path), QStringLiteral("?5\r\n"));
    }

    // The directory does not exist and is not created: writing throws and leaves no file, and
    // reading throws instead of giving an empty text.
    void fileFailuresThrowAndLeaveNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/n.dat"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteScorFile(path, QStringLiteral("x")));
        QVERIFY(!QFile::exists(path));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadScorFile(path));
    }
};

QTEST_GUILESS_MAIN(TestScorText)
#include "test_scor_text.moc"
