// A hub's merge of its downlinks' score files into its own outbound score
// file. A downlink that sent nothing new still counts with the scores it sent
// last, kept in the stored copy until the month ends.

#include <optional>

#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"

namespace tav {

namespace {

// The newest non-empty received score file of the downlink; empty ones met
// before it and every older one are deleted.
std::optional<std::string> chooseReceived(const RunContext& run, const std::string& code) {
  std::optional<std::string> chosen;
  for (const std::string& path : numberedReceived(run, "TAVREL", "." + code)) {
    if (chosen || fileLength(path) == 0) {
      deleteFile(path);
    } else {
      chosen = path;
    }
  }
  return chosen;
}

void addToOutbound(const RunContext& run, const std::string& records) {
  if (records.empty()) return;
  if (fileExists(run.outboundScoreFile)) {
    appendFile(run.outboundScoreFile, records);
  } else {
    replaceFile(run.outboundScoreFile, turnsLineText(run.turnsPerDay) + records);
  }
}

void addStoredCopy(RunContext& run, const std::string& code) {
  const std::string stored = run.path(storedCopyName(code));
  if (!fileExists(stored)) return;
  run.locationCode = LocationCode::kReadStoredCopy;
  const ScoreFile file = parseScoreFile(readReceived(stored), stored);
  run.locationCode = LocationCode::kAppendStoredCopy;
  addToOutbound(run, positiveScoreText(file.records));
}

void logInvalidPlaysPerDay(RunContext& run, const std::string& code) {
  appendFile(run.logFile, run.clock.dateText() + " " + run.clock.timeText() + "  Downlink System " +
                              code + ". Invalid plays per day!\r\n");
}

void mergeReceived(RunContext& run, const std::string& code, const std::string& received) {
  run.locationCode = LocationCode::kReadDownlinkScores;
  const std::string bytes = readReceived(received);
  run.locationCode = LocationCode::kReadDownlinkTurns;
  const std::vector<std::string_view> lines = recordLines(bytes);
  const std::string turns = lines.empty() ? RecordReader("", received).readText()
                                          : RecordReader(std::string(lines.front())).readText();
  if (turns != run.turnsPerDay) return logInvalidPlaysPerDay(run, code);
  run.locationCode = LocationCode::kCopyDownlinkScores;
  std::vector<ScoreRecord> records;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      records.push_back(parseScoreRecord(lines[i]));
    } catch (const Failure& failure) {
      throw failureOnLine(failure, received, bytes, lines[i]);
    }
  }
  const std::string text = positiveScoreText(records);
  addToOutbound(run, text);
  run.locationCode = LocationCode::kWriteStoredCopy;
  replaceFile(ibbsPath(run, "TAVREL." + code), turnsLineText(turns) + text);
  deleteFile(received);
}

}  // namespace

void mergeDownlinkScores(RunContext& run) {
  if (!isHub(run)) return;
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForScores)) {
    run.downlinkCode = downlink.code;
    if (const auto received = chooseReceived(run, downlink.code)) {
      mergeReceived(run, downlink.code, *received);
    } else {
      addStoredCopy(run, downlink.code);
    }
  }
}

}  // namespace tav
