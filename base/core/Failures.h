// Failures that a command skipped. The analyses skip failing steps and go
// on, as designed; each skipped failure is recorded here (what step, which
// file, why) so that the command can tell the user once, at its end.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace zefo {

// Thrown by Host::yield when the program is closing: it is no failure to
// skip, so skipOnFailure lets it pass and the command ends at once.
struct Interrupted {};

struct Failure {
    std::string step;    // what was being done, in the user's words
    std::string file;    // the file concerned, or empty
    std::string reason;  // why it failed
};

class FailureLog {
public:
    // A command that skips failures starts by clearing what an earlier one left.
    void clear();
    void add(std::string_view step, std::string_view file, std::string_view reason);
    bool empty() const { return total_ == 0; }
    std::size_t size() const { return total_; }
    const std::vector<Failure>& entries() const { return entries_; }

    // Plain-text summary for the user: one line per distinct failure, with a
    // count where the same one repeated (a failing cell in a loop, say).
    std::string report() const;

private:
    std::vector<Failure> entries_;
    std::vector<std::size_t> counts_;
    std::size_t total_ = 0;
};

// Text of the exception being handled, for a failure's reason.
std::string currentExceptionText();

// Runs one step; a failure (any std::exception) is recorded and swallowed, and
// the caller goes on with its next step. Returns whether the step succeeded.
template <class F>
bool skipOnFailure(FailureLog& log, std::string_view step, std::string_view file, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception&) {
        log.add(step, file, currentExceptionText());
        return false;
    }
}

}  // namespace zefo
