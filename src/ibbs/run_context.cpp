/*
 * Splits today's date and derives the full file names a run works with, in two stages: the
 * constructor builds those that need only the program directory, and buildRunFileNames those that
 * also need the board code and run sequence.
 */
#include "ibbs/run_context.h"

#include <algorithm>
#include <limits>

#include "platform/clock.h"
#include "text/number_text.h"

namespace tav {

RunContext::RunContext(Clock& runClock, Console& runConsole, std::string directory)
    : clock(runClock), console(runConsole), programDir(std::move(directory)) {
  // The closing slash has to be in place before path() is called below, because path() appends
  // names straight to the directory.
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  gameFiles = GameFiles(programDir);
  // The date has the form mm-dd-yyyy.
  const std::string date = clock.dateText();
  // 07-23-2026 splits into month 07, day 23 and year 2026, kept as text with leading zeros.
  const auto first = date.find('-');
  const auto second = date.find('-', first + 1);
  monthText = date.substr(0, first);
  dayText = date.substr(first + 1, second - first - 1);
  yearText = date.size() >= 4 ? date.substr(date.size() - 4) : date;

  ibbsConfigFile = path("ibbs.cfg");
  hubConfigFile = path("ibbshub.cfg");
  runFile = path("lstibbs.dat");
  logFile = path("ravavaz.log");
}

std::string RunContext::path(std::string_view name) const {
  std::string full = programDir + std::string(name);
  // Only the part after programDir is changed; a backslash in the directory itself stays.
  std::replace(full.begin() + std::ssize(programDir), full.end(), '\\', '/');
  return full;
}

int RunContext::dayOfMonth() const {
  // The leading digits of the day text.
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return static_cast<int>(scanNumber(dayText, {.limit = kLargest}).magnitude);
}

void buildRunFileNames(RunContext& run) {
  // Sequence 7 and board code 002 give TAVREL7.002.
  run.outboundScoreFile =
      run.path("TAVREL" + std::to_string(run.runSequence) + "." + run.boardCode);
  run.candidateFile = run.path("sibbshof." + run.boardCode);
  run.hofBulletin = run.path("IBBSHOF.ANS");
  run.scoreBulletin = run.path("RAVAVAZ.ANS");
}

std::string directoryPath(std::string_view configured) {
  std::string dir(configured);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  // Returning here also keeps back() off an empty string.
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace tav
