// A regional hub's end of INBOUND: what it received from its own hub goes on
// to each of its downlinks; the coordinator only clears its league list.

#include <optional>
#include <vector>

#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/files.h"

namespace tav {

namespace {

// What the hub received from its own hub, read once and handed to each
// downlink as another name of the same file. The names are all made and
// flushed to disk before the first message that sends one.
struct Forwarding {
  explicit Forwarding(RunContext& run) : ibbs(ibbsPath(run, "")) {}
  DirectoryNames ibbs;
  FileLinks links;
  std::optional<std::string> list;        // the league score list's bytes, once read
  std::optional<std::string> hallOfFame;  // the hall of fame's, likewise
};

// What goes to one downlink once the names are on disk.
struct ToSend {
  std::optional<std::string> scores;      // its league score file
  std::optional<std::string> hallOfFame;  // its hall-of-fame file
};

std::optional<std::string> linkScores(RunContext& run, const Downlink& downlink,
                                      const std::string& list, Forwarding& forwarding) {
  if (!fileExists(list)) return std::nullopt;
  if (fileLength(list) == 0) {
    deleteFile(list);
    return std::nullopt;
  }
  const std::string name = leagueScoreFileName(run.runSequence, downlink.code);
  const std::string target = forwarding.ibbs.path(name);
  run.accessedFile = list;
  if (!forwarding.list) {
    run.locationCode = LocationCode::kForwardReadLeagueList;
    forwarding.list = readFile(list);
  }
  run.locationCode = LocationCode::kForwardWriteLeagueScores;
  // Written anew whatever the Kill-File-Sent flag (see the coordinator).
  forwarding.links.link(resolvePath(list), target, *forwarding.list);
  forwarding.ibbs.add(name);
  run.accessedFile.clear();
  return target;
}

std::optional<std::string> linkHallOfFame(RunContext& run, const Downlink& downlink,
                                          const std::string& copy, Forwarding& forwarding) {
  const std::string name = hallOfFameFileName(downlink.code);
  const std::string target = forwarding.ibbs.path(name);
  if (fileExists(copy)) {
    run.locationCode = LocationCode::kForwardReadHallOfFame;
    if (!forwarding.hallOfFame) forwarding.hallOfFame = readFile(copy);
    run.locationCode = LocationCode::kForwardWriteHallOfFame;
    forwarding.links.link(resolvePath(copy), target, *forwarding.hallOfFame);
    forwarding.ibbs.add(name);
  }
  if (!forwarding.ibbs.holds(name)) return std::nullopt;
  return target;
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
  const std::vector<Downlink> downlinks = downlinksAt(run, LocationCode::kDownlinksForForwarding);
  Forwarding forwarding(run);
  std::vector<ToSend> toSend;
  toSend.reserve(downlinks.size());
  for (const Downlink& downlink : downlinks) {
    run.downlinkCode = downlink.code;
    ToSend files;
    files.scores = linkScores(run, downlink, list, forwarding);
    files.hallOfFame = linkHallOfFame(run, downlink, copy, forwarding);
    toSend.push_back(std::move(files));
  }
  forwarding.links.flush();
  DownlinkMail mail(run);
  for (std::size_t i = 0; i < downlinks.size(); ++i) {
    if (toSend[i].scores) mail.add(downlinks[i], "Tavrel IBBS", *toSend[i].scores);
    if (toSend[i].hallOfFame) mail.add(downlinks[i], "Tavrel HOF File", *toSend[i].hallOfFame);
  }
  mail.send();
  deleteFileIfExists(copy);
  deleteFileIfExists(list);
  run.console.progress("Tavrel Inbound Processing Complete...........", 18);
}

}  // namespace tav
