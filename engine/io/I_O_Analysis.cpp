#include "engine/io/I_O_Analysis.h"

#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/io/Block.h"
#include "engine/matrix/Matrix.h"

#include <algorithm>
#include <string>
#include <vector>

namespace I_O_Analysis {

namespace G = GlobalVar;
using zefo::checkedAdd;
using zefo::checkedDiv;
using zefo::checkedMul;
using zefo::checkedSub;
using zefo::DMatrix;
using zefo::DVector;
using zefo::Host;

namespace {

// An analysis starts without failure handling: a failure ends it and passes
// to the run driver. From the first accounting step of its first analysed
// compartment on, each failing step is skipped and recorded instead, for the
// rest of the call. Run drivers and tests rely on exactly this switch point.
class Steps {
public:
    Steps(Host& host, const std::filesystem::path& path) : skip_(host.failures(), path.string()) {}

    void startSkipping() { skipping_ = true; }

    template <zefo::LazyText Step, class F>
    void run(Step&& step, F&& f) {
        if (skipping_)
            skip_(std::forward<Step>(step), f);
        else
            f();
    }

private:
    zefo::FileSteps skip_;
    bool skipping_ = false;
};

// Progress text, the progress window, and one yield per analysed compartment.
void showProgress(Host& host, Steps& steps, const std::string& text) {
    steps.run("show the progress", [&] {
        host.setProgressText(text);
        host.showProgress();
    });
    host.yield();
}

// Tells, once at the end of the input analysis, which compartments had a
// balance with no way out of them: what it means first, then their numbers
// and names as the viewers head them, a few to a line of the end-of-run list.
void reportNoWayOut(Host& host, const std::filesystem::path& path, const std::vector<bool>& noWayOut) {
    const std::size_t count = std::size_t(std::count(noWayOut.begin(), noWayOut.end(), true));
    if (count == 0) return;
    const std::string step = "normalize the outputs of the input analysis";
    const bool one = count == 1;
    host.failures().add(step, path.string(),
                        std::to_string(count) + (one ? " compartment has" : " compartments have") +
                            " a non-zero balance but no export, respiration or output-side unbalance, so " +
                            (one ? "its" : "their") +
                            " shares are left 0: this is how the network is balanced, not a failure of the "
                            "program. " + (one ? "The compartment:" : "The compartments:"));
    std::string line;
    for (std::size_t j = 1; j < noWayOut.size(); ++j) {
        if (!noWayOut[j]) continue;
        const std::string name = std::to_string(j) + "- " + G::CompName(int(j));
        if (!line.empty() && line.size() + name.size() > 160) {
            host.failures().add(step, path.string(), line);
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + name;
    }
    host.failures().add(step, path.string(), line);
}

// out(j) and in(j) in one pass over v, each summed from 0 in ascending v;
// balance(j) = in(j) - out(j).
double balanceOf(const DMatrix& m, int j, int n) {
    double out = 0.0;
    double in = 0.0;
    for (int v = 1; v <= n; ++v) {
        out = checkedAdd(out, m(j, v));
        in = checkedAdd(in, m(v, j));
    }
    return checkedSub(in, out);
}

}  // namespace

void InputFlowMatrix(Host& host, std::int16_t k, const DMatrix& nf, DMatrix& m) {
    const int n = G::GMatr.ubound1();
    for (int i = 1; i <= n; ++i) {
        const double x = nf(i, k);  // throughflow of i per unit input into k
        for (int j = 1; j <= n; ++j) m(i, j) = checkedMul(x, G::FMatr(j, i));
    }
    const std::string caption = "Input on " + G::CompName(k);
    host.showMatrix(m, G::CompName, caption, caption);
}

void OutputFlowMatrix(Host& host, std::int16_t k, const DMatrix& ng, DMatrix& m) {
    const int n = G::GMatr.ubound1();
    for (int i = 1; i <= n; ++i) {
        const double y = ng(i, k);  // throughflow of i per unit output from k
        for (int j = 1; j <= n; ++j) m(i, j) = checkedMul(y, G::GMatr(j, i));
    }
    const std::string caption = "Output from " + G::CompName(k);
    host.showMatrix(m, G::CompName, caption, caption);
}

void InputAnalysis(Host& host, const std::filesystem::path& path) {
    const int n = G::NComp;
    DMatrix m(0, n, 0, n);
    DMatrix nf = G::IntF;
    Matrix::TranspMatr(nf, host.failures());  // nf(i, k) = IntF(k, i)
    std::int16_t blocks = 0;
    Steps steps(host, path);
    std::vector<bool> noWayOut(std::size_t(n) + 1);  // balances with no way out, by compartment

    for (int kk = 1; kk <= n; ++kk) {  // int: a 16-bit k would wrap at n = 32767
        const auto k = static_cast<std::int16_t>(kk);
        if (!(G::Import(k) > 0.0)) continue;
        const std::string name = G::CompName(k);
        showProgress(host, steps, "... Input analysis: input on " + name);
        steps.run("compute the flows of the input on " + name,
                  [&] { InputFlowMatrix(host, k, nf, m); });

        DVector balance(0, n), nIn(0, n), nOut(0, n), nResp(0, n), nUnbal(0, n);
        for (int j = 1; j <= n; ++j)
            steps.run("balance the input on " + name, [&] {
                balance(j) = balanceOf(m, j, n);
                if (j == k) balance(j) = checkedAdd(balance(j), 1.0);
            });
        for (int j = 1; j <= n; ++j) {
            if (balance(j) != 0.0) {
                steps.startSkipping();
                // Each share is a statement of its own: one that fails (a
                // divisor d of 0, an overflow) keeps its 0 and is recorded,
                // and the other shares are still computed. A d that cannot
                // be formed leaves all three at 0.
                const std::string of = " of " + G::CompName(j) + " for the input on " + name;
                double d = 0.0;
                bool haveDivisor = false;
                steps.run("sum the outputs" + of, [&] {
                    d = checkedAdd(checkedAdd(G::Export(j), G::Respir(j)), G::UnbalOut(j));
                    haveDivisor = true;
                });
                struct Share {
                    const char* what;
                    const DVector& part;  // Export, Respir or UnbalOut
                    DVector& share;
                };
                const Share shares[] = {{"normalize the output", G::Export, nOut},
                                        {"normalize the respirations", G::Respir, nResp},
                                        {"normalize the unbalancement", G::UnbalOut, nUnbal}};
                // A compartment left with a balance but no way out (export,
                // respiration and unbalance adding up to 0) cannot take
                // shares: they stay 0. That follows from how the network is
                // balanced, so the end-of-run list names each such
                // compartment once at the end, in words the user can act
                // on, instead of three divisions by zero per input.
                if (haveDivisor && d == 0.0)
                    noWayOut[std::size_t(j)] = true;
                else if (haveDivisor)
                    for (const Share& s : shares)
                        steps.run(s.what + of, [&] {
                            s.share(j) = checkedDiv(checkedMul(s.part(j), balance(j)), d);
                        });
            }
            nIn(j) = j == k ? 1.0 : 0.0;
        }
        steps.startSkipping();
        steps.run("count the blocks", [&] { blocks = zefo::checkedInc(blocks); });
        writeBlock(host, path, inputBlock(), blocks - 1, k, {&nIn, &nOut, &nResp, &nUnbal}, m);
    }
    reportNoWayOut(host, path, noWayOut);
}

void OutputAnalysis(Host& host, const std::filesystem::path& path) {
    const int n = G::NComp;
    DMatrix m(0, n, 0, n);
    const DMatrix ng = G::IntG;
    std::int16_t blocks = 0;
    Steps steps(host, path);

    for (int kk = 1; kk <= n; ++kk) {  // int: a 16-bit k would wrap at n = 32767
        const auto k = static_cast<std::int16_t>(kk);
        if (!(G::Export(k) > 0.0)) continue;
        const std::string name = G::CompName(k);
        showProgress(host, steps, "... Output analysis: output from " + name);
        steps.run("compute the flows of the output from " + name,
                  [&] { OutputFlowMatrix(host, k, ng, m); });
        // The window keeps the transposed form; the block shows the flow from
        // i to j at (i, j).
        steps.run("transpose the flows of the output from " + name,
                  [&] { Matrix::TranspMatr(m, host.failures()); });
        steps.run("count the blocks", [&] { blocks = zefo::checkedInc(blocks); });

        DVector balance(0, n), nIn(0, n), nOut(0, n), zeros(0, n);
        for (int j = 1; j <= n; ++j)
            steps.run("balance the output from " + name, [&] {
                balance(j) = balanceOf(m, j, n);
                if (j == k) balance(j) = checkedSub(balance(j), 1.0);
            });
        for (int j = 1; j <= n; ++j) {
            if (balance(j) != 0.0) {
                steps.startSkipping();
                nIn(j) = -balance(j);
            }
            nOut(j) = j == k ? 1.0 : 0.0;
        }
        steps.startSkipping();
        writeBlock(host, path, outputBlock(), blocks - 1, k, {&nIn, &nOut, &zeros}, m);
    }
}

}  // namespace I_O_Analysis
