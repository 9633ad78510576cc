/*
 * Builds the paths a run works with in two stages: the constructor needs only the program
 * directory, while buildRunFileNames has to wait until boardCode and runSequence are filled in.
 */
#include "ibbs/run_context.h"

#include <algorithm>

#include "platform/clock.h"

namespace tav {

RunContext::RunContext(Clock& runClock, Console& runConsole, std::string directory)
    : clock(runClock), console(runConsole), programDir(std::move(directory)) {
  // path() adds no separator of its own, so the slash must be in place first; an empty directory
  // stays empty.
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  gameFiles = GameFiles(programDir);
  today = GameDate::of(clock.now());
  monthText = today.monthText();
  dayText = today.dayText();
  yearText = today.yearText();

  ibbsConfigFile = path("ibbs.cfg");
  hubConfigFile = path("ibbshub.cfg");
  runFile = path("lstibbs.dat");
  logFile = path("ravavaz.log");
}

std::string RunContext::path(std::string_view name) const {
  std::string full = programDir + std::string(name);
  // Only the appended name is converted; a backslash within programDir itself stays.
  std::replace(full.begin() + std::ssize(programDir), full.end(), '\\', '/');
  return full;
}

void buildRunFileNames(RunContext& run) {
  // Sequence 7 and code 002 give TAVREL7.002.
  run.outboundScoreFile =
      run.path("TAVREL" + std::to_string(run.runSequence) + "." + run.boardCode);
  run.candidateFile = run.path("sibbshof." + run.boardCode);
  run.hofBulletin = run.path("IBBSHOF.ANS");
  run.scoreBulletin = run.path("RAVAVAZ.ANS");
}

std::string directoryPath(std::string_view configured) {
  std::string dir(configured);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  // Tested before back(), which is undefined on an empty string.
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace tav
