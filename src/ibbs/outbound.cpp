// OUTBOUND's own steps: the board's scores, the new month's candidate, the
// downlinks' candidates and the mail to the hub.

#include <optional>

#include "gamedata/score_file.h"
#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/files.h"

namespace tav {

namespace {

std::string ownScoreText(const RunContext& run, const std::vector<PlayerRecord>& records) {
  std::string text;
  for (std::size_t i = kSpecialRecords; i < records.size(); ++i) {
    if (records[i].monthPay <= 0) continue;
    text +=
        scoreRecordText({records[i].name, records[i].monthPay, run.bbsName, run.config.location});
  }
  return text;
}

// Last month's winner from lasthigh.net as this board's candidate.
ScoreRecord lastMonthCandidate(RunContext& run) {
  run.locationCode = LocationCode::kReadLastHigh;
  // The record is a "Last Month" record: the pay in its third field, the name
  // in its fifth.
  const std::optional<PlayerRecord> lastMonth = readLastHigh(run.gameFiles);
  if (!lastMonth) return {"", 0, run.bbsName, run.config.location};
  return {lastMonth->lastDate, lastMonth->turnsToday, run.bbsName, run.config.location};
}

std::string candidateText(const std::vector<ScoreRecord>& records) {
  std::string text;
  for (const ScoreRecord& record : records) text += scoreRecordText(record);
  return text;
}

}  // namespace

void writeOwnScores(RunContext& run) {
  // The file is always written anew: a leftover of the same name (from 99
  // runs ago, with a mailer that keeps sent files) would send every player
  // twice and put its first line among the records.
  deleteFileIfExists(run.outboundScoreFile);
  if (!fileExists(run.gameFiles.scoreFile())) return;
  run.locationCode = LocationCode::kReadOwnScores;
  const std::vector<PlayerRecord> records = readScoreFile(run.gameFiles);
  run.locationCode = LocationCode::kWriteOwnScores;
  const std::string text = ownScoreText(run, records);
  if (!text.empty()) replaceFile(run.outboundScoreFile, turnsLineText(run.turnsPerDay) + text);
}

void startNewMonth(RunContext& run) {
  // lasthigh.net is written by the game's roll-over as well.
  SharedLock lock(run.gameFiles);
  if (!fileExists(run.gameFiles.lastHighFile())) return;
  std::optional<ScoreRecord> candidate;
  if (run.dayOfMonth() < 3) candidate = lastMonthCandidate(run);
  if (isHub(run)) {
    for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForNewMonth)) {
      run.downlinkCode = downlink.code;
      deleteFileIfExists(run.path(storedCopyName(downlink.code)));
    }
  }
  deleteFileIfExists(run.candidateFile);
  if (candidate) {
    run.locationCode = LocationCode::kWriteCandidate;
    replaceFile(run.candidateFile, scoreRecordText(*candidate));
  }
  deleteFileIfExists(run.gameFiles.lastHighFile());
}

void mergeDownlinkCandidates(RunContext& run) {
  if (!isHub(run)) return;
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForCandidates)) {
    run.downlinkCode = downlink.code;
    const std::optional<std::string> found = findReceived(run, candidateName(downlink.code));
    if (!found) continue;
    const std::string& received = *found;
    if (run.dayOfMonth() < 4) {
      run.locationCode = LocationCode::kReadDownlinkCandidates;
      const std::vector<ScoreRecord> records = parseScoreRecords(readReceived(received), received);
      run.locationCode = LocationCode::kAppendCandidates;
      if (!records.empty()) appendFile(run.candidateFile, candidateText(records));
    }
    deleteFile(received);
  }
}

void sendToHub(RunContext& run) {
  run.console.progress("Preparing Outbound Mail.............", 18);
  if (fileExists(run.outboundScoreFile)) {
    if (fileLength(run.outboundScoreFile) == 0) {
      deleteFile(run.outboundScoreFile);
    } else {
      sendFile(run, "TAVREL IBBS", run.hubAddress, run.config.packetStatus, run.outboundScoreFile);
    }
  }
  if (run.dayOfMonth() < 4 && fileExists(run.candidateFile)) {
    sendFile(run, "Tavrel HOF Data", run.hubAddress, run.config.packetStatus, run.candidateFile);
  }
}

}  // namespace tav
