// INBOUND's bulletins: the hall of fame and the current league scores, from
// the files of the board's role. A bulletin is rewritten only when new data
// came; otherwise the callers keep seeing the last one.

#include <optional>

#include "ibbs/bulletins.h"
#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/league_page.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/file_update.h"
#include "platform/files.h"

namespace tav {

namespace {

enum class Role { kMember, kRegionalHub, kCoordinator };

Role inboundRole(const RunContext& run) {
  if (!isHub(run)) return Role::kMember;
  return isCoordinator(run) ? Role::kCoordinator : Role::kRegionalHub;
}

std::string entriesText(const std::vector<HallOfFameEntry>& entries) {
  std::string text;
  for (const HallOfFameEntry& entry : entries) text += hallOfFameEntryText(entry);
  return text;
}

std::string recordsText(const std::vector<ScoreRecord>& records) {
  std::string text;
  for (const ScoreRecord& record : records) text += scoreRecordText(record);
  return text;
}

std::string hallOfFameSource(RunContext& run, Role role) {
  std::string received = incomingPath(run, hallOfFameFileName(run.boardCode));
  if (role == Role::kMember) return received;
  std::string copy = run.path(kHallOfFameMaster);
  if (role == Role::kCoordinator || !fileExists(received)) return copy;
  run.locationCode = LocationCode::kReadReceivedHallOfFame;
  const std::vector<HallOfFameEntry> entries = parseHallOfFame(readReceived(received), received);
  run.locationCode = LocationCode::kWriteHallOfFameCopy;
  replaceFile(ibbsPath(run, "sibbshof.dat"), entriesText(entries));
  deleteFile(received);
  return copy;
}

// The newest received league score file; every older one is deleted.
std::optional<std::string> chooseLeagueScoreFile(RunContext& run) {
  std::optional<std::string> chosen;
  for (const std::string& path : numberedReceived(run, "TR", run.boardCode + ".DAT")) {
    if (chosen) {
      deleteFile(path);
    } else {
      chosen = path;
    }
  }
  return chosen;
}

std::optional<std::string> scoreSource(RunContext& run, Role role) {
  std::string copy = run.path(kLeagueScoreList);
  if (role == Role::kCoordinator) return copy;
  std::optional<std::string> chosen = chooseLeagueScoreFile(run);
  if (role == Role::kMember) return chosen;
  if (!chosen) return copy;
  run.locationCode = LocationCode::kReadReceivedLeagueScores;
  const std::vector<ScoreRecord> records = parseScoreRecords(readReceived(*chosen), *chosen);
  run.locationCode = LocationCode::kWriteLeagueListCopy;
  replaceFile(ibbsPath(run, "RAVAVAZ.DAT"), recordsText(records));
  deleteFile(*chosen);
  return copy;
}

// A bulletin with the web page: both, and the page's copy of what came, land
// in one update under the shared lock, which replays one a killed run left.
void replaceWithLeaguePage(const RunContext& run, const std::string& bulletin, std::string bytes,
                           const LeagueStandings* standings,
                           const std::vector<HallOfFameEntry>* hallOfFame) {
  SharedLock lock(run.gameFiles);
  FileUpdate update;
  update.replace(bulletin, std::move(bytes));
  addLeaguePage(update, run, standings, hallOfFame);
  update.commit(run.gameFiles.updateRecord());
}

void writeHallOfFameBulletin(RunContext& run, const std::string& source) {
  if (!fileExists(source)) return;
  run.console.progress("Updating Hall of Fame Bulletin..............", 18);
  run.locationCode = LocationCode::kReadHallOfFameSource;
  const std::vector<HallOfFameEntry> entries = parseHallOfFame(readReceived(source), source);
  run.locationCode = LocationCode::kWriteHallOfFameBulletin;
  if (!run.webPages) return replaceFile(run.hofBulletin, hallOfFameBulletin(entries, run.bbsName));
  replaceWithLeaguePage(run, run.hofBulletin, hallOfFameBulletin(entries, run.bbsName), nullptr,
                        &entries);
}

// A member's source is the received file itself; the coordinator's is its
// own list, which a large league makes larger than any received file.
void writeScoresBulletin(RunContext& run, const std::optional<std::string>& source, Role role) {
  if (!source || !fileExists(*source)) return;
  if (fileLength(*source) == 0) {
    deleteFile(*source);
    return;
  }
  run.console.progress("Updating Tavrel InterBBS Scores.......", 18);
  run.locationCode = LocationCode::kReadScoreSource;
  // The coordinator's BOTH ranked the league a moment ago: its list is the
  // one the ranking kept, not read back.
  const bool ranked = role == Role::kCoordinator && run.rankedList.has_value();
  const std::string read = ranked                  ? std::string()
                           : role == Role::kMember ? readReceived(*source)
                                                   : readFile(*source);
  // The records are read as their lines are written, so a damaged one is
  // still reported as the reading of the source.
  LeagueStandings standings;
  std::string bulletin =
      currentScoresBulletinFromText({*source, ranked ? *run.rankedList : read}, run.bbsName,
                                    run.clock.now(), run.webPages ? &standings : nullptr);
  run.locationCode = LocationCode::kWriteScoresBulletin;
  if (!run.webPages) return replaceFile(run.scoreBulletin, bulletin);
  replaceWithLeaguePage(run, run.scoreBulletin, std::move(bulletin), &standings, nullptr);
}

}  // namespace

void updateBulletins(RunContext& run) {
  const Role role = inboundRole(run);
  const std::string hallOfFame = hallOfFameSource(run, role);
  writeHallOfFameBulletin(run, hallOfFame);
  const std::optional<std::string> scores = scoreSource(run, role);
  writeScoresBulletin(run, scores, role);
  if (role != Role::kMember) return runRegionalHub(run);
  run.console.progress("Tavrel Inbound Processing Complete...........", 18);
  deleteFileIfExists(hallOfFame);
  if (scores) deleteFileIfExists(*scores);
}

}  // namespace tav
