// Failures that a command skipped. The analyses skip failing steps and go
// on, as designed; each skipped failure is recorded here (what step, which
// file, why) so that the command can tell the user once, at its end.
//
// The log is made for loops that run millions of steps: a step's text may be
// given as a callable that makes it only when the step fails, so success
// costs nothing, and a failure that repeats is found by a hash in constant
// time and only counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zefo {

// Thrown by Host::yield when the program is closing: it is no failure to
// skip, so skipOnFailure lets it pass and the command ends at once.
struct Interrupted {};

struct Failure {
    std::string step;       // what was being done, in the user's words
    std::string file;       // the file concerned, or empty
    std::string reason;     // why it failed
    std::size_t count = 1;  // how often it failed
};

// A text given as it stands, or a callable that makes it when it is needed.
template <class T>
concept LazyText = std::is_convertible_v<T, std::string_view> ||
                   std::is_convertible_v<std::invoke_result_t<T&>, std::string>;

template <LazyText T>
std::string makeText(T&& text) {
    if constexpr (std::is_convertible_v<T, std::string_view>)
        return std::string(std::string_view(text));
    else
        return std::string(text());
}

class FailureLog {
public:
    // What groups the failures of a loop whose texts vary from turn to turn
    // (a row number, a line's text): the caller makes it once with key().
    using Key = std::uint64_t;
    static Key key(std::string_view a, std::string_view b = {}, std::string_view c = {});

    // A command that skips failures starts by clearing what an earlier one left.
    void clear();

    // Records `times` failures; the same step, file and reason again only
    // counts.
    void add(std::string_view step, std::string_view file, std::string_view reason, std::size_t times = 1);

    // Records `times` failures under the caller's key: all failures with one
    // key are one entry, and its texts are those of the first, made only then.
    template <LazyText Step, LazyText Reason>
    void add(Key key, Step&& step, std::string_view file, Reason&& reason, std::size_t times = 1) {
        if (times == 0) return;
        if (!countKeyed(key, times))
            insertKeyed(key, makeText(std::forward<Step>(step)), file, makeText(std::forward<Reason>(reason)), times);
    }

    bool empty() const { return total_ == 0; }
    // Every failure recorded, repeats included.
    std::size_t size() const { return total_; }
    // The distinct failures in the order they first happened.
    const std::vector<Failure>& entries() const { return entries_; }

    // Plain-text summary for the user, short enough for a message box or a
    // status line: one line per distinct failure (line breaks inside the
    // texts become blanks, and an overlong line is cut), with a count where
    // the same one repeated; after 25 lines the rest is only counted.
    std::string report() const;

private:
    bool countKeyed(Key key, std::size_t times);
    void insertKeyed(Key key, std::string step, std::string_view file, std::string reason, std::size_t times);
    bool insert(Failure failure);

    std::vector<Failure> entries_;
    std::unordered_multimap<Key, std::size_t> byText_;  // hash of the texts -> entry
    std::unordered_map<Key, std::size_t> byKey_;        // caller's key -> entry
    std::size_t total_ = 0;
};

// Text of the exception being handled, for a failure's reason.
std::string currentExceptionText();

// Runs one step; a failure (any std::exception) is recorded and swallowed, and
// the caller goes on with its next step. The step's text may be a callable,
// made only if the step fails. Returns whether the step succeeded.
template <LazyText Step, class F>
bool skipOnFailure(FailureLog& log, Step&& step, std::string_view file, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception&) {
        if constexpr (std::is_convertible_v<Step, std::string_view>)
            log.add(std::string_view(step), file, currentExceptionText());
        else
            log.add(makeText(std::forward<Step>(step)), file, currentExceptionText());
        return false;
    }
}

// The failure log of a command that works on one file: each call runs a step
// and records its failure against that file.
class FileSteps {
public:
    FileSteps(FailureLog& log, std::string file) : log_(log), file_(std::move(file)) {}

    template <LazyText Step, class F>
    bool operator()(Step&& step, F&& f) {
        return skipOnFailure(log_, std::forward<Step>(step), file_, std::forward<F>(f));
    }
    void add(std::string_view step, std::string_view reason, std::size_t times = 1) {
        log_.add(step, file_, reason, times);
    }
    template <LazyText Step, LazyText Reason>
    void add(FailureLog::Key key, Step&& step, Reason&& reason, std::size_t times = 1) {
        log_.add(key, std::forward<Step>(step), file_, std::forward<Reason>(reason), times);
    }

private:
    FailureLog& log_;
    std::string file_;
};

}  // namespace zefo
