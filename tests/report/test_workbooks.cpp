// The delivered templates and the writers against real LibreOffice: the
// output template's sheets and labels, the empty network workbook, the echo
// round trip of a published network, the writers on the real template, and
// the Lindeman efficiencies that recalculate from the inputs of row 12.
#include "app/report/SaveToXls.h"
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "engine/core/Visit.h"
#include "engine/cycles/LoopFindB.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using zefo::test::RecordingHost;
namespace G = GlobalVar;
namespace fs = std::filesystem;

namespace {

// The build supplies ZEFO_DATA_DIR and ZEFO_FIXTURES, so the file does not compile without them.
// The first leads to the delivered workbooks, the second to the test networks.
const fs::path kData = ZEFO_DATA_DIR;
const fs::path kFixtures = ZEFO_FIXTURES;

// The order counts: the checks compare this list with the workbook's sheets position by position,
// so a moved sheet fails just as a missing one does.
const std::vector<std::string> kOutputSheets = {
    "main",     "flows",      "Partial_Feeding", "Partial_Host",   "Dependency",
    "Contribution", "Information_Indices", "CycleAnalysis", "Residual", "CycleCount",
    "Input_Analysis", "Output_Analysis", "Lindeman", "feedingcycles", "acycmatliv"};

// The largest network the checks of the templates assume.
constexpr int kN = 150;

// A cell that holds an empty text counts as blank too, not only one with no value. A number is
// never blank, not even 0.
bool blank(const sheet::Value& v) { return v.isEmpty() || (v.isText() && v.text.empty()); }

// Cells that a writer fills for a network of kN compartments, sheet by sheet,
// sampled where a full square would take too long to read: the template must
// hold nothing there.
struct Region {
    std::string sheet;
    std::function<void(std::vector<std::pair<int, int>>&)> cells;
};

// Appends 4 * kN = 600 positions in place of the 22500 of the full square. With top and left 2
// they run along row 2, column 2, the diagonal to (151, 151) and row 151. Corners come up more
// than once, which does no harm because the cells are only read. A label inside the square but off
// these lines goes unnoticed.
void square(std::vector<std::pair<int, int>>& out, int top, int left) {
    for (int k = 0; k < kN; ++k) {
        out.push_back({top, left + k});         // first row
        out.push_back({top + k, left});         // first column
        out.push_back({top + k, left + k});     // diagonal
        out.push_back({top + kN - 1, left + k});  // last row
    }
}

// The list is built on the first call and then shared. Each entry appends its cells to the vector
// it is given, so a region can combine several shapes: Residual takes two squares, one in rows 2
// to 151 and one that starts at row kN + 5 = 155.
const std::vector<Region>& writtenRegions() {
    static const std::vector<Region> regions = {
        {"main", [](auto& out) {
             // These are the title, the number of compartments and the number of living ones.
             out.insert(out.end(), {{2, 1}, {4, 1}, {7, 1}});
             // Compartment k has row 9 + k, so kN compartments fill rows 10 to 159. Columns 1 and
             // 7 are left out because the template may hold contents there: the row numbers and a
             // column that the writer skips.
             for (int r = 10; r < 10 + kN; ++r)
                 for (int c : {2, 3, 4, 5, 6, 8, 9}) out.push_back({r, c});
         }},
        {"flows", [](auto& out) { square(out, 2, 2); }},
        {"Partial_Feeding", [](auto& out) { square(out, 2, 2); }},
        {"Partial_Host", [](auto& out) { square(out, 2, 2); }},
        {"Dependency", [](auto& out) { square(out, 2, 2); }},
        {"Contribution", [](auto& out) { square(out, 2, 2); }},
        {"Information_Indices", [](auto& out) {
             // Column 2 takes the amounts and column 3 their fractions of a capacity. The second
             // list is shorter because rows such as 3, 4, 12 and 24 have no fraction.
             for (int r : {3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 18, 19, 20, 24}) out.push_back({r, 2});
             for (int r : {5, 7, 8, 9, 10, 13, 14}) out.push_back({r, 3});
         }},
        {"CycleCount", [](auto& out) {
             out.push_back({2, 2});
             // The count for cycles of length i has row i + 4, so the last one for kN is row 154.
             for (int r = 5; r <= kN + 4; ++r) out.push_back({r, 2});
         }},
        {"CycleAnalysis", [](auto& out) {
             // The number of rows depends on the cycles found, so a fixed stretch is sampled. It
             // starts at row 2 because row 1 holds the headings.
             for (int r = 2; r < 40; ++r)
                 for (int c = 1; c <= 4; ++c) out.push_back({r, c});
         }},
        {"feedingcycles", [](auto& out) {
             for (int r = 2; r < 40; ++r)
                 for (int c = 1; c <= 4; ++c) out.push_back({r, c});
         }},
        {"Residual", [](auto& out) { square(out, 2, 1); square(out, kN + 5, 1); }},
        {"acycmatliv", [](auto& out) { square(out, 2, 1); }},
        {"Input_Analysis", [](auto& out) { square(out, 2, 1); }},
        {"Output_Analysis", [](auto& out) { square(out, 2, 1); }},
        {"Lindeman", [](auto& out) {
             // Row 21 is not listed: it holds the formulas of the efficiencies, which the template
             // must contain.
             for (int c = 1; c <= kN; ++c)
                 for (int r : {3, 6, 9, 12, 15}) out.push_back({r, c});
             out.insert(out.end(), {{17, 4}, {18, 4}, {19, 4}});
             square(out, 30, 2);
         }},
    };
    return regions;
}

}  // namespace

// Runs against a real LibreOffice. One office object serves the whole class, each opening of a
// workbook gets its own instance, and everything written goes to a temporary folder, so the
// delivered files are only read.
class TestWorkbooks : public QObject {
    Q_OBJECT

    std::unique_ptr<sheet::LibreOffice> office_;
    QTemporaryDir dir_;
    fs::path tmp(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }

    // Opens a workbook and hands each of its sheets to `fn` by name.
    void withSheets(const fs::path& path, const std::function<void(sheet::Workbook&)>& fn) {
        // The workbook belongs to the instance, so its sheets may be used only inside `fn`, before
        // quit(). A failed QVERIFY or QCOMPARE in `fn` returns from the lambda alone: the instance
        // still quits, and the calling test goes on with the statement after withSheets. Nothing
        // is saved here.
        auto instance = office_->newInstance();
        sheet::Workbook& book = instance->open(path);
        fn(book);
        instance->quit();
    }
    // Throws when no sheet matches, so callers can use the reference without a null check. The
    // reference is good only as long as the workbook is open.
    static sheet::Sheet& sheetOf(sheet::Workbook& book, std::string_view name) {
        for (sheet::Sheet* s : book.sheets())
            if (sheet::sameSheetName(s->name(), name)) return *s;
        throw std::runtime_error("no sheet " + std::string(name));
    }
    static std::vector<std::string> names(sheet::Workbook& book) {
        std::vector<std::string> out;
        for (sheet::Sheet* s : book.sheets()) out.push_back(s->name());
        return out;
    }

private slots:
    // The folder is checked first, since every output path is built from it. The hosts in the
    // tests borrow office_ as a raw pointer, so it has to outlive them; it is released only after
    // the last test.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        office_ = std::make_unique<sheet::LibreOffice>();
    }
    void cleanupTestCase() { office_.reset(); }
    // The network and the cycle counts are global, and Qt Test calls this before each test.
    // Without it a test would start from the network of the one before;
    // lindemanEfficienciesRecalculate, for one, relies on starting with no compartments.
    void init() {
        G::Reset();
        LoopFindB::Reset();
    }

    void outputTemplateHoldsTheFifteenSheetsWithLabels() {
        withSheets(kData / "OutputBase.xls", [&](sheet::Workbook& book) {
            QCOMPARE(names(book), kOutputSheets);
            sheet::Sheet& info = sheetOf(book, "Information_Indices");
            // Only a part of these two labels is compared, so their wording around it may change.
            // The labels below must match in full.
            QVERIFY(info.read(3, 1).text.find("throughput") != std::string::npos);
            QVERIFY(info.read(24, 1).text.find("cycling index") != std::string::npos);
            QCOMPARE(info.read(2, 3).text, std::string("Fraction of capacity"));
            // Length 3 belongs in row 3 + 4 = 7, so this also ties the labels to the rows that
            // SaveCycleCount fills.
            QCOMPARE(sheetOf(book, "CycleCount").read(7, 1).text, std::string("cycles of length 3"));
            QCOMPARE(sheetOf(book, "CycleAnalysis").read(1, 2).text, std::string("Weak arc"));
            QCOMPARE(sheetOf(book, "main").read(9, 9).text, std::string("Unbalance in"));
        });
    }

    // Labels must never sit where a writer puts a value: a label left there
    // would be read back as data (or survive beside a shorter network).
    void outputTemplateKeepsTheWrittenCellsEmpty() {
        withSheets(kData / "OutputBase.xls", [&](sheet::Workbook& book) {
            for (const Region& region : writtenRegions()) {
                sheet::Sheet& s = sheetOf(book, region.sheet);
                std::vector<std::pair<int, int>> cells;
                region.cells(cells);
                // The message gives sheet, row and column of the first filled cell. That failure
                // leaves the lambda, so later cells and regions are not examined in the same run.
                for (auto [r, c] : cells)
                    QVERIFY2(blank(s.read(r, c)),
                             qPrintable(QString("%1 (%2, %3)").arg(region.sheet.c_str()).arg(r).arg(c)));
            }
        });
    }

    void networkInputIsAnEmptyNetworkWorkbook() {
        const fs::path path = kData / "networkinput.xls";
        withSheets(path, [&](sheet::Workbook& book) {
            QCOMPARE(names(book), (std::vector<std::string>{"main", "flows"}));
            sheet::Sheet& main = sheetOf(book, "main");
            QVERIFY(main.read(2, 1).isText());  // a placeholder title
            QVERIFY(blank(main.read(4, 1)));
            QVERIFY(blank(main.read(7, 1)));
            for (int k = 1; k <= kN; ++k) {
                // Column A numbers the rows: the converter writes no numbers there.
                QCOMPARE(main.read(9 + k, 1), sheet::Value::of(double(k)));
                // Column 7 is included here, though the output writer leaves it alone: this
                // workbook must offer nothing but the row numbers.
                for (int c = 2; c <= 9; ++c) QVERIFY(blank(main.read(9 + k, c)));
            }
            std::vector<std::pair<int, int>> cells;
            square(cells, 2, 2);
            sheet::Sheet& flows = sheetOf(book, "flows");
            for (auto [r, c] : cells) QVERIFY(blank(flows.read(r, c)));
        });
        // The blank count in (4, 1) must read as zero compartments without a log entry, although
        // rows 10 onward carry numbers in column 1.
        RecordingHost host(office_.get());
        QuarloMOD::ReadNetworkXls(host, path);
        QCOMPARE(int(G::NComp), 0);
        QVERIFY2(host.log.empty(), host.log.report().c_str());
    }

    void echoRoundTripOfAPublishedNetwork() {
        RecordingHost host(office_.get());
        QuarloMOD::ReadNetworkXls(host, kFixtures / "cone_spring.xls");
        QVERIFY2(host.log.empty(), host.log.report().c_str());
        QCOMPARE(int(G::NComp), 5);
        // The values are copied before the reset below wipes the globals. The order inside
        // `vectors` has to match the indexes used in the comparisons at the end.
        const std::string title = QuarloMOD::NetName;
        const std::int16_t nLiving = G::NLiving;
        const auto names = G::CompName;
        const std::vector<G::DVector> vectors = {G::Biomass, G::Import, G::Export,
                                                 G::Respir,  G::UnbalOut, G::UnbalIn};
        const auto flow = G::Flow;

        const fs::path out = tmp("echo.xls");
        SaveToXls::CreateOutputXls(host, out);
        QVERIFY2(host.log.empty(), host.log.report().c_str());
        // Without this reset the second reading could leave old values in place, and the
        // comparisons would pass even if the file lacked them.
        G::Reset();
        QuarloMOD::ReadNetworkXls(host, out);
        QVERIFY2(host.log.empty(), host.log.report().c_str());

        QCOMPARE(QuarloMOD::NetName, title);
        QCOMPARE(G::NLiving, nLiving);
        // The comparisons are exact, with no tolerance: the numbers must survive being written and
        // read again unchanged.
        QVERIFY(G::CompName == names);
        QVERIFY(G::Biomass == vectors[0]);
        QVERIFY(G::Import == vectors[1]);
        QVERIFY(G::Export == vectors[2]);
        QVERIFY(G::Respir == vectors[3]);
        QVERIFY(G::UnbalOut == vectors[4]);
        QVERIFY(G::UnbalIn == vectors[5]);
        QVERIFY(G::Flow == flow);
    }

    void writersOnTheRealTemplate() {
        RecordingHost host(office_.get());
        QuarloMOD::ReadNetworkXls(host, kFixtures / "cone_spring.xls");
        const fs::path out = tmp("writers.xls");
        SaveToXls::CreateOutputXls(host, out);

        zefo::DMatrix info(0, 6, 0, 3);  // capacities 0: no fraction is written
        // info(1, 2) belongs in cell (7, 2) and info(6, 1) in cell (18, 2), which are read back
        // below.
        info(1, 2) = 2.5;
        info(6, 1) = 1.75;
        G::TST = 123.5;
        SaveToXls::SaveInfoIndices(host, "Information_Indices", out, info);
        LoopFindB::LoopCount = 5;
        // Index 0 of LoopLengths is not used, so the plain array is read at i - 1.
        LoopFindB::LoopLengths.redim(0, 5);
        const int lengths[] = {0, 2, 2, 1, 0};
        for (int i = 1; i <= 5; ++i) LoopFindB::LoopLengths(i) = lengths[i - 1];
        SaveToXls::SaveCycleCount(host, out);
        SaveToXls::SaveMatrix(host, "Partial_Feeding", out, G::Flow);
        // The first call names the sheet in another case and must still delete it. The second
        // finds nothing left to delete and must not log a failure.
        SaveToXls::DeleteSheet(host, "ACYCMATLIV", out);
        SaveToXls::DeleteSheet(host, "acycmatliv", out);
        SaveToXls::DeleteSheet(host, "residual", out);
        // IntF and ThroughIn are not computed in this test, so that step may fail. The loop also
        // accepts an empty log.
        for (const auto& f : host.log.entries())  // only the cycling index may fail here
            QVERIFY2(f.step == "compute the cycling index", host.log.report().c_str());

        withSheets(out, [&](sheet::Workbook& book) {
            // Works on a copy of the list. The comparison proves both that the two sheets are gone
            // and that the other thirteen kept their order.
            auto expected = kOutputSheets;
            std::erase(expected, "acycmatliv");
            std::erase(expected, "Residual");
            QCOMPARE(names(book), expected);

            sheet::Sheet& s = sheetOf(book, "Information_Indices");
            QCOMPARE(s.read(3, 2), sheet::Value::of(123.5));
            QCOMPARE(s.read(7, 2), sheet::Value::of(2.5));
            // A capacity of 0 is itself written as a number; only the fractions that would divide
            // by it stay blank.
            QCOMPARE(s.read(4, 2), sheet::Value::of(0.0));
            QCOMPARE(s.read(18, 2), sheet::Value::of(1.75));
            for (int r : {5, 7, 8, 9, 10, 13, 14}) QVERIFY(blank(s.read(r, 3)));
            QVERIFY(s.read(3, 1).isText());  // the label beside it stays

            sheet::Sheet& cc = sheetOf(book, "CycleCount");
            QCOMPARE(cc.read(2, 2), sheet::Value::of(5.0));
            for (int i = 1; i <= 5; ++i) QCOMPARE(cc.read(i + 4, 2), sheet::Value::of(double(lengths[i - 1])));
            // Five compartments end at row 9, so row 10 must hold no value.
            QVERIFY(blank(cc.read(10, 2)));

            sheet::Sheet& pf = sheetOf(book, "Partial_Feeding");
            for (int i = 1; i <= 5; ++i)
                for (int j = 1; j <= 5; ++j) QCOMPARE(pf.read(i + 1, j + 1), sheet::Value::of(G::Flow(i, j)));
        });
    }

    // The efficiencies of row 21 are formulas over the inputs of row 12, so a
    // workbook whose row 12 was written shows them when it is opened.
    void lindemanEfficienciesRecalculate() {
        RecordingHost host(office_.get());
        const fs::path out = tmp("lindeman.xls");
        SaveToXls::CreateOutputXls(host, out);
        // Each efficiency is the next level's input divided by its own: 4 / 10 = 0.4, 1 / 4 = 0.25
        // and 0 / 1 = 0. The fourth level has input 0, so it has nothing to divide by.
        const double inputs[] = {10, 4, 1, 0};
        zefo::visitSheets(host, out, "Lindeman", "write the level inputs", [&](sheet::Sheet& s) {
            for (int c = 1; c <= 4; ++c) s.write(12, c, inputs[c - 1]);
        });
        QVERIFY2(host.log.empty(), host.log.report().c_str());

        // The file is opened afresh, so the values come from formulas evaluated on the stored
        // inputs.
        withSheets(out, [&](sheet::Workbook& book) {
            sheet::Sheet& s = sheetOf(book, "Lindeman");
            const double expected[] = {0.4, 0.25, 0.0};
            for (int c = 1; c <= 3; ++c) {
                const sheet::Value v = s.read(21, c);
                QVERIFY2(v.isNumber(), qPrintable(QString("efficiency %1").arg(c)));
                QVERIFY(std::abs(v.number - expected[c - 1]) < 1e-12);
            }
            QVERIFY(blank(s.read(21, 4)));  // no input: no efficiency
            QVERIFY(blank(s.read(21, 5)));
        });
    }
};

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
