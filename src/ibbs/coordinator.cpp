// The league coordinator's end of OUTBOUND: the ranking of the whole league,
// its distribution to the downlinks and, on the 4th, the hall of fame.

#include <cstdint>

#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/failure.h"
#include "platform/file_update.h"
#include "platform/files.h"

namespace tav {

namespace {

void distributeScores(RunContext& run) {
  if (!isHub(run)) return;
  const std::string list = run.path(kLeagueScoreList);
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForDistribution)) {
    run.downlinkCode = downlink.code;
    run.locationCode = LocationCode::kReadLeagueList;
    run.accessedFile = list;
    const std::string bytes = readFile(list);
    run.locationCode = LocationCode::kWriteLeagueScoreFile;
    // Written anew whatever the Kill-File-Sent flag: a file of this name left
    // from 99 runs ago would otherwise show every player twice downstream.
    const std::string target = ibbsPath(run, leagueScoreFileName(run.runSequence, downlink.code));
    replaceFile(target, bytes);
    run.accessedFile.clear();
    mailDownlink(run, downlink, "Tavrel IBBS", target);
  }
}

std::vector<HallOfFameEntry> readMaster(RunContext& run) {
  const std::string master = run.path(kHallOfFameMaster);
  if (!fileExists(master)) return {};
  run.locationCode = LocationCode::kReadHallOfFameMaster;
  return parseHallOfFame(readFile(master), master);
}

void sendHallOfFame(RunContext& run, const std::string& masterBytes) {
  if (!isHub(run)) return;
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForHallOfFame)) {
    run.downlinkCode = downlink.code;
    run.locationCode = LocationCode::kWriteHallOfFameFile;
    const std::string target = ibbsPath(run, hallOfFameFileName(downlink.code));
    replaceFile(target, masterBytes);
    mailDownlink(run, downlink, "Tavrel HOF", target);
  }
}

void updateHallOfFame(RunContext& run) {
  // Under the shared lock, which also replays an update a killed run left.
  SharedLock lock(run.gameFiles);
  run.locationCode = LocationCode::kReadCandidates;
  const ScoreRecord best = bestCandidate(parseScoreRecords(readFile(run.candidateFile), run.candidateFile));
  const HallOfFameEntry entry{previousMonthLabel(run.monthText, run.yearText), best.name,
                              best.score, best.bbsName, best.location};
  std::string bytes = hallOfFameEntryText(entry);
  for (const HallOfFameEntry& older : readMaster(run)) bytes += hallOfFameEntryText(older);
  // The copies go out first: a run killed before the commit below sends the
  // same copies again, which changes nothing downstream. The master and the
  // candidates' deletion land together, so the month is added once.
  run.locationCode = LocationCode::kCopyHallOfFameMaster;
  sendHallOfFame(run, bytes);
  run.locationCode = LocationCode::kWriteHallOfFameMaster;
  FileUpdate update;
  update.replace(ibbsPath(run, "sibbshof.DAT"), std::move(bytes));
  update.remove(run.candidateFile);
  update.commit(run.gameFiles.updateRecord());
}

}  // namespace

bool rankLeague(RunContext& run) {
  if (!fileExists(run.outboundScoreFile)) return false;
  run.locationCode = LocationCode::kMeasureLeagueScores;
  if (fileLength(run.outboundScoreFile) == 0) {
    deleteFile(run.outboundScoreFile);
    return false;
  }
  run.locationCode = LocationCode::kRankLeague;
  const std::string bytes = readFile(run.outboundScoreFile);
  const std::vector<std::string_view> lines = recordLines(bytes);
  if (lines.empty()) throw Failure(kInputPastEnd, "no first line").in(run.outboundScoreFile, 1);
  std::vector<std::int16_t> scores;
  scores.reserve(lines.size() - 1);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      scores.push_back(parseScoreRecord(lines[i]).score);
    } catch (const Failure& failure) {
      throw failureOnLine(failure, run.outboundScoreFile, bytes, lines[i]);
    }
  }
  // Every line of this file was written by this utility (own scores and the
  // records of the merges), so the ranked lines are copied as they stand.
  std::string list;
  list.reserve(bytes.size());
  for (const std::uint32_t i : rankOrder(scores)) {
    if (scores[i] <= 0) continue;
    list += lines[i + 1];
    list += "\r\n";
  }
  run.locationCode = LocationCode::kWriteLeagueList;
  replaceFile(ibbsPath(run, "RAVAVAZ.dat"), list);
  return true;
}

std::vector<std::uint32_t> rankOrder(const std::vector<std::int16_t>& scores) {
  // One bucket per score, the highest first; filling them in input order
  // keeps equal scores in file order.
  constexpr std::size_t kBuckets = 65536;
  std::vector<std::uint32_t> start(kBuckets + 1, 0);
  const auto bucket = [](std::int16_t score) { return static_cast<std::size_t>(32767 - score); };
  for (const std::int16_t score : scores) ++start[bucket(score) + 1];
  for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
  std::vector<std::uint32_t> order(scores.size());
  for (std::uint32_t i = 0; i < scores.size(); ++i) order[start[bucket(scores[i])]++] = i;
  return order;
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
  if (rankLeague(run)) distributeScores(run);
  if (run.dayOfMonth() == 4 && fileExists(run.candidateFile)) updateHallOfFame(run);
  run.console.progress("Tavrel Outbound Complete.............", 18);
}

}  // namespace tav
