#include "engine/cycles/CycleSearch.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <stdexcept>

namespace cycles {

void checkSize(int n) {
    if (n > kMaxCompartments)
        throw std::runtime_error("The cycle analyses handle networks of at most " +
                                 std::to_string(kMaxCompartments) + " compartments (arc numbers " +
                                 "must fit five digits); this network has " + std::to_string(n) +
                                 " compartments.");
}

bool Plan::searched(int s) const {
    const NodeSet& a = alive[static_cast<std::size_t>(s)];
    return a.test(s) && out[static_cast<std::size_t>(s)].intersects(a);
}

std::vector<int> Plan::searchOrder() const {
    std::vector<int> order;
    for (int s = n; s >= 1; --s)
        if (searched(s)) order.push_back(s);
    return order;
}

namespace {

// Pruning passes until one deletes nothing (at least one pass): a compartment
// with arcs but without an in-arc or without an out-arc lies on no cycle and
// is removed at once, so later compartments of the same pass see the change.
// A compartment without any arc is left alone and logged nothing.
void prune(const std::vector<NodeSet>& out, const std::vector<NodeSet>& in, int n, NodeSet& alive,
           std::vector<std::string>& lines) {
    int deleted = 0;
    do {
        deleted = 0;
        for (int i = 1; i <= n; ++i) {
            if (!alive.test(i)) continue;
            const bool hasOut = out[static_cast<std::size_t>(i)].intersects(alive);
            const bool hasIn = in[static_cast<std::size_t>(i)].intersects(alive);
            if (hasOut != hasIn) {
                alive.reset(i);
                ++deleted;
                lines.push_back("DELETED - PIT - " + std::to_string(deleted) + "\t" + std::to_string(i));
            }
        }
    } while (deleted > 0);
}

}  // namespace

Plan makePlan(const zefo::Array2<std::uint8_t>& adj, int n) {
    checkSize(n);
    Plan plan;
    plan.n = n;
    const auto size = static_cast<std::size_t>(n) + 1;
    plan.out.assign(size, NodeSet{});
    std::vector<NodeSet> in(size);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (!adj(i, j)) continue;
            if (i == j) {
                plan.selfLoops.push_back(i);
                continue;
            }
            plan.out[static_cast<std::size_t>(i)].set(j);
            in[static_cast<std::size_t>(j)].set(i);
        }
    NodeSet alive;
    for (int i = 1; i <= n; ++i) alive.set(i);
    prune(plan.out, in, n, alive, plan.initialPits);
    plan.alive.assign(size, NodeSet{});
    plan.pitsAfter.assign(size, {});
    for (int s = n; s >= 1; --s) {
        plan.alive[static_cast<std::size_t>(s)] = alive;
        alive.reset(s);
        prune(plan.out, in, n, alive, plan.pitsAfter[static_cast<std::size_t>(s)]);
    }
    return plan;
}

std::string elapsedText(std::chrono::steady_clock::duration elapsed) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(elapsed).count();
    const auto days = ms / 86'400'000;
    const QLocale locale;
    // The long time format without its time-zone part: a duration has none.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt{1,4}\\b")));
    format = format.trimmed();
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(ms % 86'400'000));
    QString text = locale.toString(time, format);
    // A day or more shows the date as well, counted from the platform's day zero.
    if (days > 0)
        text = locale.toString(QDate(1899, 12, 30).addDays(days), QLocale::ShortFormat) +
               QLatin1Char(' ') + text;
    return text.toStdString();
}

std::string SearchLog::status() const {
    return elapsedText(std::chrono::steady_clock::now() - start_) + "\tNo Loops:" +
           std::to_string(count_);
}

void SearchLog::log(std::string_view message) {
    std::string text = "\r\n" + status() + "\r\n";
    text += message;
    host_.appendCycleLog(text);
}

std::string histogramText(const zefo::Array1<std::int32_t>& lengths, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + "-" + std::to_string(lengths(i)) + "\t";
    return text;
}

}  // namespace cycles
