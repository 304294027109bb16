#include "base/core/Failures.h"

#include <functional>

namespace zefo {

namespace {
// A long loop whose every step fails with a text of its own must not fill
// memory with them: distinct failures beyond this many are only counted.
constexpr std::size_t kMaxDistinct = 200;
// The index of a keyed group whose first failure found the list full.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
// The report is read in a message box: past this many lines it only counts.
constexpr std::size_t kMaxReported = 25;
// Nor may one line run off the screen (a cell's whole text in a reason, say).
constexpr std::size_t kMaxLineChars = 300;

FailureLog::Key mix(FailureLog::Key seed, std::string_view text) {
    // Boost's hash_combine, widened to 64 bits; the lengths keep ("ab", "c")
    // apart from ("a", "bc").
    const FailureLog::Key h = std::hash<std::string_view>{}(text) ^ text.size();
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Appends `text` with its line breaks and tabs as blanks.
void appendFlat(std::string& line, std::string_view text) {
    for (char c : text) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
}
}  // namespace

FailureLog::Key FailureLog::key(std::string_view a, std::string_view b, std::string_view c) {
    return mix(mix(mix(0, a), b), c);
}

void FailureLog::clear() {
    entries_.clear();
    byText_.clear();
    byKey_.clear();
    total_ = 0;
}

void FailureLog::add(std::string_view step, std::string_view file, std::string_view reason, std::size_t times) {
    if (times == 0) return;
    total_ += times;
    const Key k = key(step, file, reason);
    const auto [first, last] = byText_.equal_range(k);
    for (auto it = first; it != last; ++it) {
        Failure& f = entries_[it->second];
        if (f.step == step && f.file == file && f.reason == reason) {
            f.count += times;
            return;
        }
    }
    if (insert(Failure{std::string(step), std::string(file), std::string(reason), times}))
        byText_.emplace(k, entries_.size() - 1);
}

bool FailureLog::countKeyed(Key key, std::size_t times) {
    const auto it = byKey_.find(key);
    if (it == byKey_.end()) return false;
    total_ += times;
    // A key whose first failure came when the list was full is only counted.
    if (it->second != kNotListed) entries_[it->second].count += times;
    return true;
}

void FailureLog::insertKeyed(Key key, std::string step, std::string_view file, std::string reason,
                             std::size_t times) {
    total_ += times;
    // The key is kept even when the list is full, so that its later
    // failures are counted without making their texts again.
    const bool listed = insert(Failure{std::move(step), std::string(file), std::move(reason), times});
    byKey_.emplace(key, listed ? entries_.size() - 1 : kNotListed);
}

bool FailureLog::insert(Failure failure) {
    if (entries_.size() >= kMaxDistinct) return false;
    entries_.push_back(std::move(failure));
    return true;
}

std::string FailureLog::report() const {
    std::string out;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < entries_.size() && i < kMaxReported; ++i) {
        const Failure& f = entries_[i];
        std::string line = "- ";
        appendFlat(line, f.step);
        if (!f.file.empty()) {
            line += " (";
            appendFlat(line, f.file);
            line += ")";
        }
        line += ": ";
        appendFlat(line, f.reason);
        if (line.size() > kMaxLineChars) {
            // Cut on a character boundary of UTF-8.
            std::size_t cut = kMaxLineChars;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            line.resize(cut);
            line += "...";
        }
        if (f.count > 1) line += " [" + std::to_string(f.count) + " times]";
        out += line;
        out += '\n';
        listed += f.count;
    }
    if (listed < total_) out += "- and " + std::to_string(total_ - listed) + " further failures\n";
    return out;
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
