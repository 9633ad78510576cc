#include "ibbs/run_context.h"

#include <algorithm>

#include "platform/clock.h"

namespace tav {

RunContext::RunContext(Clock& runClock, Console& runConsole, std::string directory)
    : clock(runClock), console(runConsole), programDir(std::move(directory)) {
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  // The date has the form mm-dd-yyyy.
  const std::string date = clock.dateText();
  const auto first = date.find('-');
  const auto second = date.find('-', first + 1);
  monthText = date.substr(0, first);
  dayText = date.substr(first + 1, second - first - 1);
  yearText = date.size() >= 4 ? date.substr(date.size() - 4) : date;

  gameConfigFile = path("TAVREL.cfg");
  ibbsConfigFile = path("ibbs.cfg");
  hubConfigFile = path("ibbshub.cfg");
  runFile = path("lstibbs.dat");
  logFile = path("ravavaz.log");
}

std::string RunContext::path(std::string_view name) const {
  std::string full = programDir + std::string(name);
  std::replace(full.begin() + programDir.size(), full.end(), '\\', '/');
  return full;
}

int RunContext::dayOfMonth() const {
  int day = 0;
  for (char c : dayText) {
    if (c < '0' || c > '9') break;
    day = day * 10 + (c - '0');
  }
  return day;
}

void buildRunFileNames(RunContext& run) {
  run.scoreFile = run.path("TAVREL.sco");
  run.outboundScoreFile =
      run.path("TAVREL" + std::to_string(run.runSequence) + "." + run.boardCode);
  run.lastHighFile = run.path("lasthigh.net");
  run.candidateFile = run.path("sibbshof." + run.boardCode);
  run.lastRunFile = run.path("TAVREL.lst");
  run.hofBulletin = run.path("IBBSHOF.ANS");
  run.scoreBulletin = run.path("RAVAVAZ.ANS");
}

std::string directoryPath(std::string_view configured) {
  std::string dir(configured);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace tav
