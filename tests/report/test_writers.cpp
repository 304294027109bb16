// The cell layouts of the output-workbook writers, on workbooks laid out in
// the in-memory office: the echo of the network, the sheet deletion, the
// matrix sheets, the information indices and the cycle counts.
#include "app/report/SaveToXls.h"
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "engine/cycles/LoopFindB.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <set>

using zefo::test::RecordingHost;
namespace G = GlobalVar;
namespace fs = std::filesystem;

namespace {

using Cell = std::pair<int, int>;

// Short forms for expected cells. num takes a double, so num(3) makes a number cell from an int,
// and a text "3" would not equal it.
sheet::Value num(double x) { return sheet::Value::of(x); }
sheet::Value txt(const std::string& s) { return sheet::Value::of(s); }

// Gives the positions without their values, so a test can compare the exact set of filled cells
// and catch a stray one.
std::set<Cell> keys(const sheet::MemorySheetData& s) {
    std::set<Cell> out;
    for (const auto& [cell, v] : s.cells) out.insert(cell);
    return out;
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next call reads them.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Reads in binary, so the bytes compare unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A template as the in-memory office holds it, with labels in cells no writer
// touches: the sheet names differ from the writers' targets in case only.
sheet::MemoryWorkbookData templateBook() {
    // The tests count cells, so these contents enter their sums: three cells in MAIN, two in Flows
    // and one each in the two sheets after them. A cell added here changes the expected sizes.
    sheet::MemoryWorkbookData wb;
    auto& main = wb.add("MAIN");
    main.cells[{1, 1}] = txt("Network title");
    main.cells[{10, 1}] = num(1);
    // Column 7 lies between the columns the writer fills, so this text shows whether it is
    // skipped.
    main.cells[{10, 7}] = txt("(not read)");
    auto& flows = wb.add("Flows");
    flows.cells[{1, 2}] = num(1);
    flows.cells[{2, 1}] = num(1);
    wb.add("Information_indices").cells[{3, 1}] = txt("Total system throughput");
    wb.add("cyclecount").cells[{2, 1}] = txt("Number of simple cycles");
    wb.add("Lindeman");
    return wb;
}

// A network of three compartments, two living, with a zero flow and a
// self-loop, every value distinct.
void setNetwork() {
    // NComp is set first because InitArrays sizes the arrays from it; only then can elements be
    // assigned.
    G::NComp = 3;
    G::NLiving = 2;
    G::InitArrays(G::NComp);
    QuarloMOD::NetName = "Three boxes";
    const char* names[] = {"", "Algae", "Grazers", "Detritus"};
    for (int k = 1; k <= 3; ++k) {
        G::CompName(k) = names[k];
        // Each quantity has its own tens, so a swapped column shows at once: Biomass is 11 to 13,
        // Import 21 to 23 and UnbalIn 61 to 63. The 0.25 keeps the flows apart from these, for
        // example 21.25 for Flow(2, 1) against 21 for Import(1).
        G::Biomass(k) = 10 + k;
        G::Import(k) = 20 + k;
        G::Export(k) = 30 + k;
        G::Respir(k) = 40 + k;
        G::UnbalOut(k) = 50 + k;
        G::UnbalIn(k) = 60 + k;
        for (int j = 1; j <= 3; ++j) G::Flow(k, j) = k * 10 + j + 0.25;
    }
    G::Flow(2, 3) = 0.0;
}

}  // namespace

// Two stores stand side by side here. On disk, the template and the output are plain files with
// dummy bytes, which show whether the copy took place. The workbook that the writers open comes
// from host.memory.files under the same output path, so no real spreadsheet program is needed.
class TestWriters : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    fs::path dataDir() const { return fs::path(dir_.path().toStdString()) / "data"; }
    fs::path outPath() const { return fs::path(dir_.path().toStdString()) / "out.xls"; }

    // A host whose data folder holds a template file, and whose office holds
    // the template layout at the output path.
    void prepare(RecordingHost& host) {
        // Call this before the writer under test. Each host has its own memory, so a workbook laid
        // out for one test is not seen by the next.
        host.data = dataDir();
        host.memory.files[outPath()] = templateBook();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        fs::create_directories(dataDir());
        // The bytes need not form a workbook, since the in-memory office never parses them. They
        // only have to be recognizable after the copy.
        writeFile(dataDir() / "OutputBase.xls", "template bytes");
    }
    void init() {
        G::Reset();
        LoopFindB::Reset();
        // Removing a file that does not exist is no error, so this also works before the first
        // test.
        fs::remove(outPath());
    }

    void echoWritesExactlyTheReaderCells() {
        RecordingHost host;
        prepare(host);
        // Puts a file at the output path first, so that the copy has something to replace.
        writeFile(outPath(), "an earlier run");
        setNetwork();
        SaveToXls::CreateOutputXls(host, outPath());

        QCOMPARE(readFile(outPath()), std::string("template bytes"));  // replaced without a question
        QVERIFY(host.log.empty());
        // One instance and one save cover both sheets, so the header, the compartments and the
        // flows must be written in a single opening.
        QCOMPARE(host.memory.instancesStarted, 1);
        QCOMPARE(host.memory.instancesQuit, 1);
        QVERIFY(!host.waitCursor);
        auto& book = host.memory.files[outPath()];
        QCOMPARE(book.saves, 1);

        // The sheet is named MAIN in the template, so the lookup ignores case, as the writer must.
        const auto& main = *book.find("main");
        QCOMPARE(main.at(2, 1), txt("Three boxes"));
        QCOMPARE(main.at(4, 1), num(3));
        QCOMPARE(main.at(7, 1), num(2));
        QCOMPARE(main.at(11, 2), txt("Grazers"));
        // Column 7 is missing from the list. The entries pair up with `base`: Respir(2) is 40 + 2
        // = 42 and stands in row 11, column 6.
        const int cols[] = {3, 4, 5, 6, 8, 9};
        const double base[] = {10, 20, 30, 40, 50, 60};
        for (int c = 0; c < 6; ++c)
            for (int k = 1; k <= 3; ++k) QCOMPARE(main.at(9 + k, cols[c]), num(base[c] + k));
        // Labels, compartment numbers and column G keep the template's contents.
        QCOMPARE(main.at(1, 1), txt("Network title"));
        QCOMPARE(main.at(10, 1), num(1));
        QCOMPARE(main.at(10, 7), txt("(not read)"));
        // The three header cells, seven cells for each of three compartments (the name and six
        // numbers) and the three cells of the template make 27. One cell more or less means a
        // writer went astray.
        QCOMPARE(main.cells.size(), std::size_t(3 + 3 * 7 + 3));

        const auto& flows = *book.find("flows");
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) QCOMPARE(flows.at(i + 1, j + 1), num(G::Flow(i, j)));
        // This is Flow(2, 3), shifted by one row and one column. If zeros were skipped, a value
        // already in the cell would survive.
        QCOMPARE(flows.at(3, 4), num(0.0));  // zeros are written
        QCOMPARE(flows.cells.size(), std::size_t(9 + 2));
        QCOMPARE(flows.at(1, 2), num(1));

        // Read back as a network workbook, it is the same network.
        const auto flow = G::Flow;
        // The copies must be taken before the reset, which is there so that the reader has to
        // supply each value itself.
        const auto names = G::CompName;
        const auto unbalIn = G::UnbalIn;
        G::Reset();
        QuarloMOD::ReadNetworkXls(host, outPath());
        QCOMPARE(QuarloMOD::NetName, std::string("Three boxes"));
        QCOMPARE(int(G::NComp), 3);
        QCOMPARE(int(G::NLiving), 2);
        QVERIFY(G::Flow == flow);
        QVERIFY(G::CompName == names);
        QVERIFY(G::UnbalIn == unbalIn);
        QVERIFY(host.log.empty());
    }

    void echoOfAnEmptyNetworkWritesTheHeaderOnly() {
        RecordingHost host;
        prepare(host);
        // init() has left NComp at 0, so only the title and the two counts are written.
        QuarloMOD::NetName = "Empty";
        SaveToXls::CreateOutputXls(host, outPath());
        auto& book = host.memory.files[outPath()];
        QCOMPARE(keys(*book.find("main")), (std::set<Cell>{{1, 1}, {2, 1}, {4, 1}, {7, 1}, {10, 1}, {10, 7}}));
        // The count is written as the number 0, not left blank.
        QCOMPARE(book.find("main")->at(4, 1), num(0));
        QCOMPARE(book.find("flows")->cells.size(), std::size_t(2));
        QVERIFY(host.log.empty());
    }

    void missingTemplateThrowsBeforeAnySpreadsheetWork() {
        RecordingHost host;
        // prepare() is not called: the data folder must lack the template.
        host.data = fs::path(dir_.path().toStdString()) / "no-such-folder";
        writeFile(outPath(), "kept");
        try {
            SaveToXls::CreateOutputXls(host, outPath());
            // QFAIL returns from the test, so the checks after the catch run only when the
            // exception was thrown.
            QFAIL("a missing template must throw");
        } catch (const std::exception& e) {
            const std::string what = e.what();
            QVERIFY2(what.find("OutputBase.xls") != std::string::npos, e.what());
            QVERIFY2(what.find("missing") != std::string::npos, e.what());
        }
        // The template must be checked before anything else is touched: no instance is started,
        // the wait cursor is not left on, and the earlier output keeps its contents.
        QCOMPARE(host.memory.instancesStarted, 0);
        QVERIFY(!host.waitCursor);
        QCOMPARE(readFile(outPath()), std::string("kept"));
    }

    void deletesEveryMatchingSheetAndSavesEachTime() {
        RecordingHost host;
        sheet::MemoryWorkbookData wb;
        // Two names match apart from case, with another sheet between them, so stopping at the
        // first match or losing the place after a deletion would show.
        for (const char* name : {"main", "Lindeman", "feedingcycles", "LINDEMAN", "acycmatliv"}) wb.add(name);
        host.memory.files["/o.xls"] = wb;

        SaveToXls::DeleteSheet(host, "lindeman", "/o.xls");
        // Reads the stored workbook anew on each call, so it can be used after both deletions.
        auto names = [&] {
            std::vector<std::string> out;
            for (const auto& s : host.memory.files["/o.xls"].sheets) out.push_back(s.name);
            return out;
        };
        QCOMPARE(names(), (std::vector<std::string>{"main", "feedingcycles", "acycmatliv"}));
        // Both sheets go in one opening, hence one save and not two.
        QCOMPARE(host.memory.files["/o.xls"].saves, 1);

        // A second call finds nothing and saves the workbook unchanged.
        SaveToXls::DeleteSheet(host, "Lindeman", "/o.xls");
        QCOMPARE(names(), (std::vector<std::string>{"main", "feedingcycles", "acycmatliv"}));
        QCOMPARE(host.memory.files["/o.xls"].saves, 2);
        QVERIFY(host.log.empty());
        QCOMPARE(host.memory.instancesQuit, 2);
    }

    void writersOnAMissingWorkbookRecordTheFailureAndWriteNothing() {
        RecordingHost host;
        SaveToXls::DeleteSheet(host, "Residual", "/nothing-here.xls");
        SaveToXls::SaveCycleCount(host, "/nothing-here.xls");
        // A failed opening must not create a workbook. For the same reason the test does not look
        // one up with operator[], which would add an entry.
        QVERIFY(host.memory.files.empty());
        // Each call logs one failure and returns normally, so the second writer still gets its
        // turn.
        QCOMPARE(host.log.size(), std::size_t(2));
        QCOMPARE(host.log.entries()[0].step, std::string("open the workbook"));
        QVERIFY(!host.waitCursor);
    }

    void matrixSheet_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::newRow("2 by 3 with zeros") << 2 << 3;
        QTest::newRow("1 by 1 writes B2 only") << 1 << 1;
        QTest::newRow("upper bounds 0 write nothing") << 0 << 0;
    }
    void matrixSheet() {
        QFETCH(int, rows);
        QFETCH(int, cols);
        RecordingHost host;
        sheet::MemoryWorkbookData wb;
        wb.add("main");
        wb.add("partial_feeding").cells[{1, 1}] = txt("note");
        host.memory.files["/o.xls"] = wb;
        // The bounds include 0, but the sheet gets only indexes from 1. With upper bounds 0 the
        // matrix still has element (0, 0), and nothing may be written.
        zefo::DMatrix m(0, rows, 0, cols);
        // Elements with an odd index sum are 0, the others i * 10 + j: row 1 of the 2 by 3 case is
        // 11, 0, 13. Row and column 0 get values as well, such as m(2, 0) = 20, so writing them by
        // mistake would change the cell count.
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j) m(i, j) = (i + j) % 2 ? 0.0 : i * 10.0 + j;

        SaveToXls::SaveMatrix(host, "Partial_Feeding", "/o.xls", m);

        const auto& s = *host.memory.files["/o.xls"].find("Partial_Feeding");
        // For 2 by 3 this is 6 cells and the note, 7 in all. Zeros therefore count as written
        // cells.
        QCOMPARE(s.cells.size(), std::size_t(rows * cols + 1));
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j) QCOMPARE(s.at(i + 1, j + 1), num(m(i, j)));
        QCOMPARE(s.at(1, 1), txt("note"));
        QVERIFY(host.memory.files["/o.xls"].find("main")->cells.empty());
        // The workbook is saved once even when the matrix had nothing to write.
        QCOMPARE(host.memory.files["/o.xls"].saves, 1);
        QVERIFY(host.log.empty());
    }

    // The information table of a worked example (n = 3, two living) with its
    // total system throughput 58 and its cycling index 27/760.
    void informationIndicesInTheirCells() {
        RecordingHost host;
        prepare(host);
        const double rows[6][3] = {{30.7211, 0, 30.7211},        {18.4381, 44.6411, 63.0791},
                                   {2.8580, 3.0000, 5.8580},     {12.9966, 47.3924, 60.3890},
                                   {65.0137, 95.0335, 160.0472}, {1.6701, 1.6932, 1.0000}};
        zefo::DMatrix info(0, 6, 0, 3);
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 3; ++c) info(r, c) = rows[r - 1][c - 1];
        G::NComp = 3;
        G::InitArrays(G::NComp);
        G::TST = 58;
        // The index weights 1 - 1 / IntF(i, i) by ThroughIn(i). The three terms are 0, 3 / 40 and
        // 3 / 40, so the sum is (10 + 8) * 3 / 40 = 1.35. Divided by 20 + 10 + 8 = 38 it gives 27
        // / 760. The total throughput of 58 plays no part in it.
        const double diag[] = {1, 40.0 / 37, 40.0 / 37}, in[] = {20, 10, 8};
        for (int i = 1; i <= 3; ++i) {
            G::IntF(i, i) = diag[i - 1];
            G::ThroughIn(i) = in[i - 1];
        }

        SaveToXls::SaveInfoIndices(host, "Information_Indices", outPath(), info);

        const auto& s = *host.memory.files[outPath()].find("information_indices");
        // These are info(5, 3) and info(2, 3), the divisors of the fractions. Rows 5 to 10 divide
        // by the first, rows 13 and 14 by the second. Thus info(4, 2) = 47.3924 goes to (9, 2) and
        // its share of 160.0472 to (9, 3), while info(2, 2) appears twice, in rows 10 and 14, with
        // a different divisor each time.
        const double cap = 160.0472, intCap = 63.0791;
        const std::map<Cell, double> expected = {
            {{3, 2}, 58},       {{4, 2}, cap},           {{5, 2}, 65.0137},  {{5, 3}, 65.0137 / cap},
            {{7, 2}, 0},        {{7, 3}, 0},             {{8, 2}, 3.0},      {{8, 3}, 3.0 / cap},
            {{9, 2}, 47.3924},  {{9, 3}, 47.3924 / cap}, {{10, 2}, 44.6411}, {{10, 3}, 44.6411 / cap},
            {{12, 2}, intCap},  {{13, 2}, 18.4381},      {{13, 3}, 18.4381 / intCap},
            {{14, 2}, 44.6411}, {{14, 3}, 44.6411 / intCap},
            {{18, 2}, 1.6701},  {{19, 2}, 1.6932},       {{20, 2}, 1.0},
            {{24, 2}, 27.0 / 760}};
        for (const auto& [cell, value] : expected) {
            const sheet::Value v = s.at(cell.first, cell.second);
            // The type is checked before the value, since a cell expected to hold 0, such as (7,
            // 2), could otherwise be confused with one that was never written.
            QVERIFY2(v.isNumber(), qPrintable(QString("cell (%1, %2)").arg(cell.first).arg(cell.second)));
            QVERIFY2(std::abs(v.number - value) < 1e-12,
                     qPrintable(QString("cell (%1, %2): %3").arg(cell.first).arg(cell.second).arg(v.number)));
        }
        // The 21 expected cells and the label make 22, so no further cell may be filled.
        QCOMPARE(s.cells.size(), expected.size() + 1);  // and the template's label
        QVERIFY2(host.log.empty(), host.log.report().c_str());
    }

    void zeroCapacitiesLeaveTheirFractionsUnwritten() {
        RecordingHost host;
        prepare(host);
        zefo::DMatrix info(0, 6, 0, 3);
        info(1, 2) = 2.0;
        info(2, 1) = 1.5;
        info(2, 2) = 3.0;
        // I(5, 3) and I(2, 3) are 0; no cycling index can be computed (n = 0).
        SaveToXls::SaveInfoIndices(host, "Information_Indices", outPath(), info);

        const auto& s = *host.memory.files[outPath()].find("information_indices");
        // No column 3 cell is listed, because both divisors are 0, and (24, 2) is absent because
        // its index could not be computed. Amounts that are 0 are still written.
        const std::set<Cell> bCells = {{3, 2},  {4, 2},  {5, 2},  {7, 2},  {8, 2},  {9, 2}, {10, 2},
                                       {12, 2}, {13, 2}, {14, 2}, {18, 2}, {19, 2}, {20, 2}};
        std::set<Cell> written = keys(s);
        // Takes out the template's own label, which leaves only what the writer added.
        written.erase({3, 1});
        QCOMPARE(written, bCells);
        QCOMPARE(s.at(7, 2), num(2.0));
        QCOMPARE(s.at(13, 2), num(1.5));
        // The zero divisors are the design, not failures; the cycling index is.
        QCOMPARE(host.log.size(), std::size_t(1));
        QCOMPARE(host.log.entries()[0].step, std::string("compute the cycling index"));
    }

    void cycleCounts_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("four compartments") << 4;
        QTest::newRow("no compartments: B2 only") << 0;
    }
    void cycleCounts() {
        QFETCH(int, n);
        RecordingHost host;
        prepare(host);
        // NComp is a 16-bit integer, hence the cast from the int of the data row.
        G::NComp = std::int16_t(n);
        LoopFindB::LoopCount = 7;
        LoopFindB::LoopLengths.redim(0, n);
        // With n = 4 the counts are 10, 20, 0 and 40. The zero for length 3 must still be written,
        // in row 7.
        for (int i = 1; i <= n; ++i) LoopFindB::LoopLengths(i) = i == 3 ? 0 : 10 * i;

        SaveToXls::SaveCycleCount(host, outPath());

        const auto& s = *host.memory.files[outPath()].find("CycleCount");
        QCOMPARE(s.at(2, 2), num(7));
        for (int i = 1; i <= n; ++i) QCOMPARE(s.at(i + 4, 2), num(i == 3 ? 0 : 10 * i));
        // The total in (2, 2), n counts and the template's label: 6 cells for n = 4 and 2 for n =
        // 0.
        QCOMPARE(s.cells.size(), std::size_t(1 + n + 1));
        QVERIFY(host.log.empty());
    }
};

QTEST_GUILESS_MAIN(TestWriters)
#include "test_writers.moc"
