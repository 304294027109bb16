#include "base/core/Failures.h"

#include <sstream>

namespace zefo {

namespace {
// A long loop whose every step fails must not fill memory with copies of one
// message: distinct failures beyond this many are only counted.
constexpr std::size_t kMaxDistinct = 200;
// The report is read in a message box: past this many lines it only counts.
constexpr std::size_t kMaxReported = 25;
}  // namespace

void FailureLog::clear() {
    entries_.clear();
    counts_.clear();
    total_ = 0;
}

void FailureLog::add(std::string_view step, std::string_view file, std::string_view reason) {
    ++total_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Failure& f = entries_[i];
        if (f.step == step && f.file == file && f.reason == reason) {
            ++counts_[i];
            return;
        }
    }
    if (entries_.size() >= kMaxDistinct) return;
    entries_.push_back(Failure{std::string(step), std::string(file), std::string(reason)});
    counts_.push_back(1);
}

std::string FailureLog::report() const {
    std::ostringstream out;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < entries_.size() && i < kMaxReported; ++i) {
        const Failure& f = entries_[i];
        out << "- " << f.step;
        if (!f.file.empty()) out << " (" << f.file << ")";
        out << ": " << f.reason;
        if (counts_[i] > 1) out << " [" << counts_[i] << " times]";
        out << "\n";
        listed += counts_[i];
    }
    if (listed < total_) out << "- and " << (total_ - listed) << " further failures\n";
    return out.str();
}

std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace zefo
