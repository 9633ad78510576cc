// A regional hub's end of INBOUND: what it received from its own hub goes on
// to each of its downlinks; the coordinator only clears its league list.

#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/files.h"

namespace tav {

namespace {

void forwardScores(RunContext& run, const Downlink& downlink, const std::string& list) {
  if (!fileExists(list)) return;
  if (fileLength(list) == 0) {
    deleteFile(list);
    return;
  }
  const std::string target = ibbsPath(run, leagueScoreFileName(run.runSequence, downlink.code));
  run.locationCode = LocationCode::kForwardReadLeagueList;
  run.accessedFile = list;
  const std::string bytes = readFile(list);
  run.locationCode = LocationCode::kForwardWriteLeagueScores;
  // Written anew whatever the Kill-File-Sent flag (see the coordinator).
  replaceFile(target, bytes);
  run.accessedFile.clear();
  mailDownlink(run, downlink, "Tavrel IBBS", target);
}

void forwardHallOfFame(RunContext& run, const Downlink& downlink, const std::string& copy) {
  const std::string target = ibbsPath(run, hallOfFameFileName(downlink.code));
  if (fileExists(copy)) {
    run.locationCode = LocationCode::kForwardReadHallOfFame;
    const std::string bytes = readFile(copy);
    run.locationCode = LocationCode::kForwardWriteHallOfFame;
    replaceFile(target, bytes);
  }
  if (fileExists(target)) mailDownlink(run, downlink, "Tavrel HOF File", target);
}

}  // namespace

void runRegionalHub(RunContext& run) {
  run.console.progress("Performing Regional Hub Functions............", 18);
  const std::string list = run.path(kLeagueScoreList);
  if (isCoordinator(run)) {
    deleteFileIfExists(list);
    return;
  }
  const std::string copy = run.path(kHallOfFameMaster);
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForForwarding)) {
    run.downlinkCode = downlink.code;
    forwardScores(run, downlink, list);
    forwardHallOfFame(run, downlink, copy);
  }
  deleteFileIfExists(copy);
  deleteFileIfExists(list);
  run.console.progress("Tavrel Inbound Processing Complete...........", 18);
}

}  // namespace tav
