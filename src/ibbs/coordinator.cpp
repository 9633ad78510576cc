// The league coordinator's end of OUTBOUND: the ranking of the whole league,
// its distribution to the downlinks and, on the 4th, the hall of fame.

#include <algorithm>
#include <cstdint>

#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/ranking.h"
#include "ibbs/run_context.h"
#include "platform/failure.h"
#include "platform/file_update.h"
#include "platform/files.h"

namespace tav {

namespace {

// The list was written once by the ranking; each downlink's league score
// file is another name of it (or, without hard links, a copy of the bytes
// the ranking kept), so a large league is neither re-read nor re-written.
// The names are all made and flushed to disk before the first message that
// sends one, and the messages are flushed together.
void distributeScores(RunContext& run, const std::string& bytes) {
  if (!isHub(run)) return;
  const std::string list = resolvePath(run.path(kLeagueScoreList));
  const std::vector<Downlink> downlinks = downlinksAt(run, LocationCode::kDownlinksForDistribution);
  DirectoryNames ibbs(ibbsPath(run, ""));
  std::vector<std::string> targets;
  targets.reserve(downlinks.size());
  FileLinks links;
  run.accessedFile = list;
  run.locationCode = LocationCode::kWriteLeagueScoreFile;
  for (const Downlink& downlink : downlinks) {
    run.downlinkCode = downlink.code;
    // Written anew whatever the Kill-File-Sent flag: a file of this name left
    // from 99 runs ago would otherwise show every player twice downstream.
    const std::string name = leagueScoreFileName(run.runSequence, downlink.code);
    targets.push_back(ibbs.path(name));
    links.link(list, targets.back(), bytes);
    ibbs.add(name);
  }
  links.flush();
  run.accessedFile.clear();
  DownlinkMail mail(run);
  for (std::size_t i = 0; i < downlinks.size(); ++i)
    mail.add(downlinks[i], "Tavrel IBBS", std::move(targets[i]));
  mail.send();
}

std::vector<HallOfFameEntry> readMaster(RunContext& run) {
  const std::string master = run.path(kHallOfFameMaster);
  if (!fileExists(master)) return {};
  run.locationCode = LocationCode::kReadHallOfFameMaster;
  return parseHallOfFame(readFile(master), master);
}

// Each downlink's hall-of-fame file is another name of the work file that
// holds the new master, as the league score files are of the list.
void sendHallOfFame(RunContext& run, const std::string& workFile, const std::string& masterBytes) {
  if (!isHub(run)) return;
  const std::vector<Downlink> downlinks = downlinksAt(run, LocationCode::kDownlinksForHallOfFame);
  DirectoryNames ibbs(ibbsPath(run, ""));
  std::vector<std::string> targets;
  targets.reserve(downlinks.size());
  FileLinks links;
  run.locationCode = LocationCode::kWriteHallOfFameFile;
  for (const Downlink& downlink : downlinks) {
    run.downlinkCode = downlink.code;
    const std::string name = hallOfFameFileName(downlink.code);
    targets.push_back(ibbs.path(name));
    links.link(workFile, targets.back(), masterBytes);
    ibbs.add(name);
  }
  links.flush();
  DownlinkMail mail(run);
  for (std::size_t i = 0; i < downlinks.size(); ++i)
    mail.add(downlinks[i], "Tavrel HOF", std::move(targets[i]));
  mail.send();
}

void updateHallOfFame(RunContext& run) {
  // Under the shared lock, which also replays an update a killed run left.
  SharedLock lock(run.gameFiles);
  run.locationCode = LocationCode::kReadCandidates;
  const ScoreRecord best =
      bestCandidate(parseScoreRecords(readFile(run.candidateFile), run.candidateFile));
  const HallOfFameEntry entry{previousMonthLabel(run.monthText, run.yearText), best.name,
                              best.score, best.bbsName, best.location};
  std::string bytes = hallOfFameEntryText(entry);
  for (const HallOfFameEntry& older : readMaster(run)) bytes += hallOfFameEntryText(older);
  // The new master is written once, to this run's work file (one that a
  // killed run left goes at the next start), and the downlinks' copies are
  // other names of it. The copies go out before the commit below: a run
  // killed before it writes the same copies again, which changes nothing
  // downstream. The master, the candidates' deletion and the work file's
  // removal land together, so the month is added once.
  run.locationCode = LocationCode::kWriteHallOfFameMaster;
  const std::string workFile = temporaryNameOf(resolvePath(run.path(kHallOfFameWorkFile)));
  replaceFile(workFile, bytes);
  run.locationCode = LocationCode::kCopyHallOfFameMaster;
  sendHallOfFame(run, workFile, bytes);
  run.locationCode = LocationCode::kWriteHallOfFameMaster;
  FileUpdate update;
  update.replace(run.path(kHallOfFameMaster), std::move(bytes));
  update.remove(run.candidateFile);
  update.remove(workFile);
  update.commit(run.gameFiles.updateRecord());
}

// The score records of the outbound score file's bytes: what follows its
// first line (the turns per day), as recordLines reads a file.
std::string_view recordsAfterFirstLine(std::string_view bytes, const std::string& name) {
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
    throw failureOnLine(Failure(kBinaryFileError, "a NUL byte: not a text file"), name, bytes,
                        bytes.substr(nul));
  }
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos)
      return bytes.substr(std::min(end + 1, bytes.size()));
    start = end + 1;
  }
  throw Failure(kInputPastEnd, "no first line").in(name, 1);
}

}  // namespace

bool rankLeague(RunContext& run) {
  run.rankedList.reset();
  if (!fileExists(run.outboundScoreFile)) return false;
  run.locationCode = LocationCode::kMeasureLeagueScores;
  if (fileLength(run.outboundScoreFile) == 0) {
    deleteFile(run.outboundScoreFile);
    return false;
  }
  run.locationCode = LocationCode::kRankLeague;
  const std::string bytes = readFile(run.outboundScoreFile);
  const std::string_view records = recordsAfterFirstLine(bytes, run.outboundScoreFile);
  // Every line of this file was written by this utility (own scores and the
  // records of the merges), so the ranked lines are copied as they stand.
  std::string list =
      rankedRecordText(records, rankingParts(records.size()), {run.outboundScoreFile, bytes});
  run.locationCode = LocationCode::kWriteLeagueList;
  replaceFile(ibbsPath(run, "RAVAVAZ.dat"), list);
  run.rankedList = std::move(list);
  return true;
}

ScoreRecord bestCandidate(const std::vector<ScoreRecord>& candidates) {
  ScoreRecord best{" ", 0, " ", " "};
  for (const ScoreRecord& candidate : candidates) {
    if (candidate.score > best.score) best = candidate;
  }
  return best;
}

void runCoordinator(RunContext& run) {
  run.console.progress("Performing League Coordinator Functions........", 18, kYellow);
  if (rankLeague(run)) distributeScores(run, *run.rankedList);
  if (run.dayOfMonth() == 4 && fileExists(run.candidateFile)) updateHallOfFame(run);
  run.console.progress("Tavrel Outbound Complete.............", 18);
}

}  // namespace tav
