// The input and output analyses on small networks whose figures are worked
// out by hand, with the in-memory spreadsheet.
#include "engine/core/GlobalVar.h"
#include "engine/io/I_O_Analysis.h"
#include "engine/matrix/Matrix.h"
#include "support/RecordingHost.h"

#include <QtTest>

#include <functional>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

// Only a key into the in-memory office's file map. Nothing is created on disk under this path.
const std::filesystem::path kOut = "/out/run.xls";

// Boundary flows of one compartment, in the order of the brace lists below. {3, 0, 4, 1} is import
// 3, export 0, respiration 4 and unbalanced output 1, with the omitted unbalanced input left at 0.
struct Comp {
    double import = 0, exportV = 0, respir = 0, unbalOut = 0, unbalIn = 0;
};
// One flow between compartments, numbered from 1 as in the model, not from 0 as in the vector of
// Comp.
struct Arc {
    int from, to;
    double value;
};

// Fills the model and computes the structure matrices as a run does.
void network(RecordingHost& host, const std::vector<Comp>& comps, const std::vector<Arc>& arcs) {
    const auto n = static_cast<std::int16_t>(comps.size());
    // The arrays must be sized before any element is set. The counts are set separately, and a
    // test below sets NComp alone to get a model without arrays.
    G::InitArrays(n);
    G::NComp = n;
    G::NLiving = n;
    for (int k = 1; k <= n; ++k) {
        const Comp& c = comps[std::size_t(k - 1)];
        G::CompName(k) = "c" + std::to_string(k);
        G::Import(k) = c.import;
        G::Export(k) = c.exportV;
        G::Respir(k) = c.respir;
        G::UnbalOut(k) = c.unbalOut;
        G::UnbalIn(k) = c.unbalIn;
    }
    // Pairs not listed keep what InitArrays left there, so each network states just its non-zero
    // flows.
    for (const Arc& a : arcs) G::Flow(a.from, a.to) = a.value;
    // The order matters: G and F are derived from the flows filled in above, and the integral
    // matrices from G and F. A test that alters the model after this call changes just the element
    // it sets, since nothing here is computed again.
    Matrix::CalcGMatr(G::GMatr, G::Import);
    Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
    Matrix::IntegralMatr(host, G::GMatr, G::IntG);
    Matrix::IntegralMatrT(host, G::FMatr, G::IntF);
}

// The output workbook with both target sheets, named in other letter cases.
void workbook(RecordingHost& host) {
    sheet::MemoryWorkbookData wb;
    wb.add("main");
    wb.add("input_analysis");
    auto& out = wb.add("OUTPUT_ANALYSIS");
    // A marker in column 4 of the first compartment row. It shows that the output analysis leaves
    // that column alone and that the input analysis leaves this whole sheet alone.
    out.cells[{4, 4}] = sheet::Value::of(std::string("template"));
    host.memory.files[kOut] = wb;
}

// The sheet must exist, as the result of find is dereferenced unchecked. Callers ask for
// "Input_Analysis" while the workbook holds "input_analysis", so the lookup has to ignore letter
// case.
const sheet::MemorySheetData& saved(RecordingHost& host, const std::string& name) {
    return *host.memory.files[kOut].find(name);
}

// Throws on a cell that holds no number, so that a cell never written cannot pass for a computed
// 0.
double num(const sheet::MemorySheetData& s, int r, int c) {
    const sheet::Value v = s.at(r, c);
    if (!v.isNumber()) throw std::runtime_error("no number at " + std::to_string(r) + "," + std::to_string(c));
    return v.number;
}
std::string text(const sheet::MemorySheetData& s, int r, int c) { return s.at(r, c).text; }

// The two-compartment network of the worked example.
void workedExample(RecordingHost& host) {
    // Both compartments balance: c1 takes in 10, respires 4 and passes 6 on; c2 receives 6,
    // exports 2 and respires 4. Per unit of input to c1, 0.6 reaches c2, of which 0.6 x 2/6 = 0.2
    // is exported and 0.6 x 4/6 = 0.4 respired.
    network(host, {{10, 0, 4}, {0, 2, 4}}, {{1, 2, 6}});
    workbook(host);
}

// Four compartments with cycles; every compartment loses something, so no
// share divisor is 0.
void cyclicFour(RecordingHost& host, bool importsOnTwoAndFour) {
    // The cycles are 1-2-3-1, 2-4-2 and 2-3-4-2. Imports are 8, 3, 0, 5 and exports 1, 0, 2, 3,
    // which decides the compartments that get a block.
    std::vector<Comp> comps = {{8, 1, 2}, {3, 0, 4, 1}, {0, 2, 1}, {5, 3, 2, 0, 1}};
    // Without the import of c1 just c2 and c4 are left for the input analysis, so block number and
    // compartment number differ.
    if (importsOnTwoAndFour) comps[0].import = 0;
    network(host, comps, {{1, 2, 5}, {2, 3, 3}, {3, 1, 1}, {2, 4, 2}, {4, 2, 1.5}, {3, 4, 0.5}});
    workbook(host);
}

// An absolute tolerance, suited to shares of the order of 1. It would mean nothing for figures
// such as 1e290.
bool near(double a, double b) { return std::abs(a - b) < 1e-12; }

}  // namespace

class TestIoAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The model is global, so each test, and each row of a data-driven test, has to start from a
    // cleared one.
    void init() { G::Reset(); }

    void inputWorkedExample() {
        RecordingHost host;
        workedExample(host);
        // The one yield comes after the progress text, before the window and the sheet.
        std::size_t eventsAtYield = 0;
        // Starts at -1 because 0 is the expected result; a yield that never came would otherwise
        // go unnoticed.
        int instancesAtYield = -1;
        // Runs in the middle of the analysis and notes how far it has got: two events recorded, no
        // spreadsheet started.
        host.onYield = [&] {
            eventsAtYield = host.events.size();
            instancesAtYield = host.memory.instancesStarted;
        };
        I_O_Analysis::InputAnalysis(host, kOut);
        QCOMPARE(eventsAtYield, std::size_t(2));
        QCOMPARE(instancesAtYield, 0);

        QCOMPARE(host.events, (std::vector<std::string>{"text ... Input analysis: input on c1",
                                                        "show progress", "viewer Input on c1"}));
        QCOMPARE(host.yields, 1LL);
        const auto& v = host.viewers.at(0);
        QCOMPARE(v.title, std::string("Input on c1"));
        // Of the unit entering c1, 6/10 flows on to c2.
        QCOMPARE(v.values(1, 2), 0.6);  // the window shows the flow from 1 to 2 at (1, 2)
        QCOMPARE(v.values(2, 1), 0.0);

        const auto& s = saved(host, "Input_Analysis");
        QCOMPARE(text(s, 2, 1), std::string("Input on c1"));
        const char* headings[] = {"Normalized Input", "Normalized Output", "Normalized Respirations",
                                  "Normalized Unbalancement"};
        for (int c = 1; c <= 4; ++c) QCOMPARE(text(s, 3, c), std::string(headings[c - 1]));
        QVERIFY(s.at(3, 5).isEmpty());
        QCOMPARE(text(s, 3, 6), std::string("c1"));
        QCOMPARE(text(s, 3, 7), std::string("c2"));
        // Columns 1 to 4 hold the shares and 6 to 7 the flows. Column 5 holds the name and is left
        // out here, so column 6 is found at index 4. Row c1 reads input 1, respiration 4/10 and
        // flow 0.6; row c2 reads export 0.2 and respiration 0.4.
        const double rows[2][6] = {{1, 0, 0.4, 0, 0, 0.6}, {0, 0.2, 0.4, 0, 0, 0}};
        for (int j = 1; j <= 2; ++j) {
            for (int c : {1, 2, 3, 4, 6, 7})
                QVERIFY2(near(num(s, 3 + j, c), rows[j - 1][c < 5 ? c - 1 : c - 2]),
                         qPrintable(QString("row %1 col %2").arg(3 + j).arg(c)));
            QCOMPARE(text(s, 3 + j, 5), "c" + std::to_string(j));
        }
        // One label, four headings, two names across the top, then for each compartment four
        // shares and its name, and last the 2 x 2 flows: 21 cells.
        QCOMPARE(s.cells.size(), std::size_t(1 + 4 + 2 + 2 * 5 + 4));  // row 6 and beyond untouched
        // The font range runs from the heading row 3 to row 3 + n and from column 1 to column 5 +
        // n, here row 5 and column 7. The label in row 2 gets the border instead.
        QCOMPARE(s.formatting, (std::vector<std::string>{"border 2 1 1 2 3", "font 3 1 5 7 255"}));
        QCOMPARE(host.memory.instancesStarted, 1);
        QCOMPARE(host.memory.instancesQuit, 1);
        QCOMPARE(host.memory.files[kOut].saves, 1);
        QVERIFY(host.log.empty());
        // The one cell is the template marker.
        QVERIFY(saved(host, "Output_Analysis").cells.size() == 1);
    }

    void outputWorkedExample() {
        RecordingHost host;
        workedExample(host);
        I_O_Analysis::OutputAnalysis(host, kOut);

        QCOMPARE(host.progress, (std::vector<std::string>{"... Output analysis: output from c2"}));
        QCOMPARE(host.yields, 1LL);
        QCOMPARE(host.viewers.size(), std::size_t(1));
        const auto& v = host.viewers[0];
        QCOMPARE(v.caption, std::string("Output from c2"));
        QCOMPARE(v.title, std::string("Output from c2"));
        // All that c2 receives comes from c1, so one unit of output from c2 needs a flow of
        // exactly 1 along that arc.
        QCOMPARE(v.values(2, 1), 1.0);  // transposed: the flow from 1 into 2
        QCOMPARE(v.values(1, 2), 0.0);

        const auto& s = saved(host, "Output_Analysis");
        QCOMPARE(text(s, 2, 1), std::string("Output on c2"));
        QCOMPARE(text(s, 3, 1), std::string("Normalized Input"));
        QCOMPARE(text(s, 3, 2), std::string("Normalized Output"));
        QCOMPARE(text(s, 3, 3), std::string("Normalized Respirations"));
        QVERIFY(s.at(3, 4).isEmpty());
        QVERIFY(s.at(3, 5).isEmpty());
        // Here columns 4 and 5 are both left out, so column 6 is found at index 3. One unit
        // leaving c2 needs one unit entering c1, hence the 1 in the first column of row c1 and in
        // the flow at column 7.
        const double rows[2][5] = {{1, 0, 0, 0, 1}, {0, 1, 0, 0, 0}};
        for (int j = 1; j <= 2; ++j) {
            for (int c : {1, 2, 3, 6, 7})
                QVERIFY(near(num(s, 3 + j, c), rows[j - 1][c < 5 ? c - 1 : c - 3]));
            QCOMPARE(text(s, 3 + j, 5), "c" + std::to_string(j));
        }
        QCOMPARE(text(s, 4, 4), std::string("template"));  // column 4 is not written
        QVERIFY(s.at(5, 4).isEmpty());
        // Unlike the input blocks, the output blocks get neither border nor font colour.
        QVERIFY(s.formatting.empty());
        QCOMPARE(host.memory.files[kOut].saves, 1);
        QVERIFY(host.log.empty());
    }

    void blocksFollowEachOtherAndSharesAddUpToOne() {
        RecordingHost host;
        cyclicFour(host, true);
        I_O_Analysis::InputAnalysis(host, kOut);
        QCOMPARE(host.progress, (std::vector<std::string>{"... Input analysis: input on c2",
                                                          "... Input analysis: input on c4"}));
        QCOMPARE(host.yields, 2LL);
        QCOMPARE(host.viewers.size(), std::size_t(2));
        // Each block is written in a spreadsheet instance of its own, which is started, saved from
        // and quit before the next compartment.
        QCOMPARE(host.memory.instancesStarted, 2);
        QCOMPARE(host.memory.instancesQuit, 2);
        QCOMPARE(host.memory.files[kOut].saves, 2);

        const auto& s = saved(host, "Input_Analysis");
        QCOMPARE(text(s, 2, 1), std::string("Input on c2"));
        QCOMPARE(text(s, 9, 1), std::string("Input on c4"));
        QVERIFY(s.at(8, 1).isEmpty());  // the row between two blocks stays empty
        // A block takes n + 3 = 7 rows including the empty one. The second therefore has its label
        // in row 2 + 7 = 9, its headings in row 10 and its compartments in rows 11 to 14, and its
        // font range ends at column 5 + 4 = 9.
        QCOMPARE(s.formatting, (std::vector<std::string>{"border 2 1 1 2 3", "font 3 1 7 9 255",
                                                         "border 9 1 1 2 3", "font 10 1 14 9 255"}));
        // Compartment j stands in row r + 1 + j. Whatever cycles it passes through, the unit put
        // into k must leave somewhere as export, respiration or unbalancement, so these three
        // columns add up to 1 over all rows.
        for (int r : {2, 9}) {
            const int k = r == 2 ? 2 : 4;
            double shares = 0;
            for (int j = 1; j <= 4; ++j) {
                QCOMPARE(num(s, r + 1 + j, 1), j == k ? 1.0 : 0.0);
                for (int c = 2; c <= 4; ++c) shares += num(s, r + 1 + j, c);
            }
            QVERIFY2(near(shares, 1.0), qPrintable(QString::number(shares, 'g', 17)));
        }
        // The block holds the window's matrix as shown: flow from i to j at (i, j).
        QCOMPARE(num(s, 2 + 1 + 2, 5 + 3), host.viewers[0].values(2, 3));
        // Keeps the comparison above from passing on two zeros.
        QVERIFY(host.viewers[0].values(2, 3) > 0);
        QVERIFY(host.log.empty());
    }

    void outputNormalizedInputAddsUpToOne() {
        RecordingHost host;
        cyclicFour(host, false);
        I_O_Analysis::OutputAnalysis(host, kOut);
        QCOMPARE(host.progress.size(), std::size_t(3));  // c1, c3, c4 export
        const auto& s = saved(host, "Output_Analysis");
        // c2 exports nothing and gets no block, so the blocks follow the exporting compartments
        // without a gap.
        const int ks[] = {1, 3, 4};
        for (int b = 0; b < 3; ++b) {
            // Label rows 2, 9 and 16.
            const int r = b * 7 + 2;
            QCOMPARE(text(s, r, 1), "Output on c" + std::to_string(ks[b]));
            double inputs = 0;
            for (int j = 1; j <= 4; ++j) {
                // One unit of output traced back to its sources must have entered the network
                // somewhere, so the first column adds up to 1. The second column marks the
                // compartment where that unit leaves.
                inputs += num(s, r + 1 + j, 1);
                QCOMPARE(num(s, r + 1 + j, 2), j == ks[b] ? 1.0 : 0.0);
                QCOMPARE(num(s, r + 1 + j, 3), 0.0);
                // the window is the block transposed
                for (int i = 1; i <= 4; ++i)
                    QCOMPARE(num(s, r + 1 + i, 5 + j), host.viewers[std::size_t(b)].values(j, i));
            }
            QVERIFY2(near(inputs, 1.0), qPrintable(QString::number(inputs, 'g', 17)));
        }
        QCOMPARE(host.viewers[0].caption, std::string("Output from c1"));
        QVERIFY(s.formatting.empty());
    }

    void nothingToAnalyseDoesNothing_data() {
        QTest::addColumn<bool>("input");
        // Both rows use the same network, which has neither positive imports nor positive exports.
        // The flag just picks the analysis to run.
        QTest::newRow("no imports") << true;
        QTest::newRow("no exports") << false;
    }
    void nothingToAnalyseDoesNothing() {
        QFETCH(bool, input);
        RecordingHost host;
        // zero and negative values are not analysed
        network(host, {{0, 0, 4}, {-1, -2, 4}, {0, 0, 1}}, {{1, 2, 6}, {2, 3, 1}});
        workbook(host);
        // A copy of the sheets, not a reference, or the comparison below would set the workbook
        // against itself.
        const auto before = host.memory.files[kOut].sheets;
        (input ? I_O_Analysis::InputAnalysis : I_O_Analysis::OutputAnalysis)(host, kOut);
        QVERIFY(host.events.empty());
        QCOMPARE(host.yields, 0LL);
        QCOMPARE(host.memory.instancesStarted, 0);
        QCOMPARE(host.memory.files[kOut].saves, 0);
        QCOMPARE(host.memory.files[kOut].sheets.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QVERIFY(host.memory.files[kOut].sheets[i].cells == before[i].cells);
    }

    // Compartment 2 has inflow but no way out: its divisor is 0 while its
    // balance is not. Its shares stay 0, the end-of-run list names it once,
    // and the analysis goes on with its block and with the next compartment.
    void zeroDivisorIsSkippedAndRecorded() {
        RecordingHost host;
        network(host, {{10, 0, 4}, {1, 0, 0}}, {{1, 2, 6}});
        workbook(host);
        I_O_Analysis::InputAnalysis(host, kOut);
        QCOMPARE(host.viewers.size(), std::size_t(2));
        // Told once for both analysed inputs, as the network's balance
        // rather than the program's failure, with the compartment by number
        // and name.
        QCOMPARE(host.log.size(), std::size_t(2));
        const std::string& reason = host.log.entries()[0].reason;
        QVERIFY2(reason.rfind("1 compartment has a non-zero balance but no export, respiration", 0) == 0,
                 reason.c_str());
        QVERIFY2(reason.find("how the network is balanced, not a failure of the program") != std::string::npos,
                 reason.c_str());
        QCOMPARE(host.log.entries()[1].reason, std::string("2- c2"));
        QCOMPARE(host.log.entries()[0].file, kOut.string());
        const auto& s = saved(host, "Input_Analysis");
        for (int c = 2; c <= 4; ++c) {
            QCOMPARE(num(s, 5, c), 0.0);
            QCOMPARE(num(s, 7 + 3, c), 0.0);
        }
        QVERIFY(near(num(s, 4, 3), 0.4));
        QCOMPARE(text(s, 7, 1), std::string("Input on c2"));
    }

    // A share that overflows is skipped alone: the other two shares of that
    // compartment are still computed.
    void overflowingShareIsSkippedAlone() {
        RecordingHost host;
        workedExample(host);
        G::FMatr(2, 1) = 1e300;  // the unit input into 1 passes 1e300 on to 2
        // 1e310 lies beyond the largest double, about 1.8e308, while 4 x 1e300 for the respiration
        // still fits.
        G::Export(2) = 1e10;     // 1e10 x 1e300 overflows
        I_O_Analysis::InputAnalysis(host, kOut);
        const auto& s = saved(host, "Input_Analysis");
        QCOMPARE(num(s, 5, 2), 0.0);
        // Compared exactly, since the result is near 4e290. The expression has to multiply before
        // it divides, with export plus respiration as the divisor, or the last digits may differ.
        QVERIFY(num(s, 5, 3) == 4.0 * 1e300 / (1e10 + 4));  // respirations
        QVERIFY(num(s, 5, 4) == 0.0);                       // unbalancement, 0 x 1e300 / d
        QCOMPARE(host.log.size(), std::size_t(1));
        QVERIFY(host.log.entries()[0].step.starts_with("normalize the output of c2"));
        QVERIFY(host.log.entries()[0].reason.find("overflow") != std::string::npos);
    }

    // Before the first accounting step a failure ends the analysis and
    // passes to the run driver (which records it); nothing is written.
    void modelNeverFilledEndsTheAnalysis_data() {
        QTest::addColumn<bool>("input");
        QTest::newRow("input") << true;
        QTest::newRow("output") << false;
    }
    void modelNeverFilledEndsTheAnalysis() {
        QFETCH(bool, input);
        RecordingHost host;
        workbook(host);
        G::NComp = 2;  // counts read, arrays never made
        bool threw = false;
        try {
            (input ? I_O_Analysis::InputAnalysis : I_O_Analysis::OutputAnalysis)(host, kOut);
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
        // Only the input analysis's transpose of the missing IntF ran: it
        // skips its failing statements, and they are recorded.
        if (input) {
            QCOMPARE(host.log.entries().size(), std::size_t(1));
            QCOMPARE(host.log.entries()[0].step, std::string("transpose a matrix"));
        } else {
            // The output analysis recorded nothing itself; the exception is the only sign of the
            // failure.
            QVERIFY(host.log.empty());
        }
        QVERIFY(host.viewers.empty());
        QCOMPARE(host.memory.instancesStarted, 0);
    }

    // Spreadsheet failures skip the operation only: each compartment still
    // gets its window, and a workbook without the sheet is still saved.
    void spreadsheetFailuresAreSkipped() {
        RecordingHost host;
        cyclicFour(host, true);
        // No instance can be started, so each of the two compartments leaves one record while its
        // window still opens.
        host.memory.failStart = true;
        I_O_Analysis::InputAnalysis(host, kOut);
        QCOMPARE(host.viewers.size(), std::size_t(2));
        QCOMPARE(host.log.size(), std::size_t(2));

        RecordingHost other;
        cyclicFour(other, true);
        // Leaves a workbook without the target sheet. The analysis neither adds the sheet nor
        // records a failure, and saves once for each compartment.
        other.memory.files[kOut].sheets.clear();
        other.memory.files[kOut].add("main");
        I_O_Analysis::InputAnalysis(other, kOut);
        QCOMPARE(other.memory.files[kOut].saves, 2);
        QCOMPARE(other.memory.files[kOut].sheets.size(), std::size_t(1));
        QVERIFY(other.log.empty());
    }

    // With 181 compartments the later blocks start beyond row 32767; each
    // still gets its own rows.
    void blocksBeyondRow32767KeepTheirRows() {
        // Keeps nothing but the label rows. The flows alone would come to 181 x 181 x 181 =
        // 5,929,741 cells.
        struct LabelSheet : sheet::Sheet {
            std::vector<int>* rows;
            std::string name() const override { return "Input_Analysis"; }
            sheet::Value read(int, int) override { return {}; }
            void write(int, int, double) override {}
            void write(int r, int c, std::string_view t) override {
                // The heading "Normalized Input" is written to column 1 as well, so the column
                // alone does not tell a label.
                if (c == 1 && t.starts_with("Input on ")) rows->push_back(r);
            }
            void setBottomBorder(int, int, int, int, int) override {}
            void setFontColor(int, int, int, int, long) override {}
        };
        struct Book : sheet::Workbook {
            LabelSheet s;
            std::filesystem::path path() const override { return kOut; }
            std::vector<sheet::Sheet*> sheets() override { return {&s}; }
            void deleteSheet(sheet::Sheet&) override {}
            void save() override {}
            void saveAs(const std::filesystem::path&) override {}
        };
        struct Inst : sheet::Instance {
            Book b;
            sheet::Workbook& open(const std::filesystem::path&) override { return b; }
            std::vector<sheet::Workbook*> workbooks() override { return {&b}; }
            void setAlerts(bool) override {}
            void show() override {}
            void quit() override {}
        };
        struct LabelOffice : sheet::Office {
            // Held by the office because an instance, with its book and sheet, does not outlive
            // the compartment it was made for. Each new sheet gets a pointer to this one list.
            std::vector<int> rows;
            std::unique_ptr<sheet::Instance> newInstance() override {
                auto i = std::make_unique<Inst>();
                i->b.s.rows = &rows;
                return i;
            }
        } office;

        // The host works with this office instead of its in-memory one. The office is declared
        // first and so outlives it.
        RecordingHost host(&office);
        const int n = 181;
        // Each compartment imports 1, so each gets a block, and respires 1, so no divisor is 0,
        // not even for the last one, which has no outgoing arc.
        std::vector<Comp> comps(n, Comp{1, 0, 1});
        std::vector<Arc> arcs;
        for (int k = 1; k < n; ++k) arcs.push_back({k, k + 1, 0.5});
        network(host, comps, arcs);
        I_O_Analysis::InputAnalysis(host, kOut);
        QCOMPARE(office.rows.size(), std::size_t(n));
        // Blocks are n + 3 = 184 rows apart. The first label is in row 2 and the last in 180 x 184
        // + 2 = 33122; from b = 179 (row 32938) on, the row no longer fits in 16 bits.
        for (int b = 0; b < n; ++b) QCOMPARE(office.rows[std::size_t(b)], b * (n + 3) + 2);
        QVERIFY(office.rows.back() > 32767);
        QVERIFY(host.log.empty());
    }
};

QTEST_GUILESS_MAIN(TestIoAnalysis)
#include "test_io_analysis.moc"
