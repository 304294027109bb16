// The quick reference opened by Help > Quick Reference: one page, and every
// menu command, option, window and sheet it mentions named exactly as the
// program names it, so a user can find what the page tells of.
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The text of the document's source (a flat OpenDocument text), tags dropped.
QString quickReferenceText() {
    QFile f(QStringLiteral(ZEFO_FIXTURES "/../../data/ZEFO_QR.fodt"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read the quick reference source");
    QString t = QString::fromUtf8(f.readAll());
    t = t.mid(t.indexOf(QLatin1String("<office:body")));
    t.replace(QRegularExpression(QStringLiteral("</text:(p|h)>|<text:(s|tab|line-break)[^>]*/>")),
              QStringLiteral(" "));
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&apos;"), QLatin1String("'"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t.simplified();
}

}  // namespace

class TestQuickReference : public QObject {
    Q_OBJECT

private slots:
    void namesAsTheProgramNamesThem_data() {
        QTest::addColumn<QString>("name");
        const char* const names[] = {
            // menu commands and toolbar buttons
            "File > Open...", "File > Exit", "Network Analysis > Run", "Window > Cascade",
            "Tile Horizontal", "Tile Vertical", "Help > Quick Reference", "Help > About",
            "toolbar button Open", "toolbar button Run",
            // the run's dialogs and windows
            "Select", "Start Analysis", "Save Output As", "Complete!", "Transfer",
            "Feedback: What's Going On?", "Cycle Debug", "Removed", "Input on", "Output from",
            // the ten options, as the boxes of the options dialog read
            "Partial Feeding", "Partial Host", "Total Dependency", "Total Contribution",
            "Input Analysis", "Output Analysis", "Only Count Cycles", "Complete Cycle Analysis",
            "Information Indices", "Trophic Aggregations",
            // the sheets of the output workbook
            "main", "flows", "Partial_Feeding", "Partial_Host", "Dependency", "Contribution",
            "Information_Indices", "CycleAnalysis", "Residual", "CycleCount", "Input_Analysis",
            "Output_Analysis", "Lindeman", "feedingcycles", "acycmatliv", "OutputBase.xls"};
        for (const char* n : names) QTest::newRow(n) << QString::fromUtf8(n);
    }
    void namesAsTheProgramNamesThem() {
        static const QString text = quickReferenceText();
        QFETCH(QString, name);
        QVERIFY2(text.contains(name), qPrintable(name));
    }

    // The delivered document is one page.
    void onePage() {
        QFile f(QStringLiteral(ZEFO_DATA_DIR "/ZEFO_QR.pdf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        auto pages = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))
                         .globalMatch(QString::fromLatin1(pdf));
        int count = 0;
        while (pages.hasNext()) {
            pages.next();
            ++count;
        }
        QCOMPARE(count, 1);
    }
};

QTEST_GUILESS_MAIN(TestQuickReference)
#include "test_quickref.moc"
