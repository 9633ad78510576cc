#pragma once
// The utility's one error reporter: every failure of the run ends here, is
// shown on the console and recorded in ravavaz.log with the run's location
// code, and ends the run with exit status 1, so an event script can stop
// on it.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace tav {

struct LocalTime;
struct RunContext;

/// The error number of a caught exception: a Failure's own number, 7 "Out of
/// memory" for bad_alloc, the errno's number for a system_error (57 when it
/// carries no errno), 6 "Overflow" for out_of_range, 51 "Internal error" for
/// anything else.
int errorNumberOf(const std::exception_ptr& caught);

/// The three lines of the log record, each ending in CR LF: 74 dashes; date,
/// time, error text, " LOC:  " and the location code; the current downlink
/// code and the accessed file: `place` when the failure names the data file
/// (and record) it came from, else the run's current accessed file.
std::string errorRecord(const RunContext& run, int errorNumber, const LocalTime& when,
                        std::string_view place = {});

/// Shows the error line, appends the record to ravavaz.log (created when
/// missing; when it cannot be written the record goes to standard error) and
/// pauses 18 ticks.
void reportError(RunContext& run, const std::exception_ptr& caught);

/// Runs `body`, reporting whatever it throws. Returns the exit status: 1
/// when a failure was reported, else 0.
int runReported(RunContext& run, const std::function<void()>& body);

}  // namespace tav
