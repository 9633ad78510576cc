// A hub's merge of its downlinks' score files into its own outbound score
// file. A downlink that sent nothing new still counts with the scores it sent
// last, kept in the stored copy until the month ends.

#include <optional>
#include <span>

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
std::optional<std::string> chooseReceived(RunContext& run, const std::string& code) {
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

// What the merge of all downlinks does, gathered so that it happens in a few
// writes: the records for the outbound score file, the stored copies to
// replace (flushed to disk together) and the received files used up, which
// go only once their copies are safe.
struct Merge {
  explicit Merge(RunContext& run) : ibbs(ibbsPath(run, "")) {}
  DirectoryNames ibbs;
  std::string records;
  FileReplacements storedCopies;
  std::vector<std::string> usedUp;
};

void addStoredCopy(RunContext& run, const std::string& code, Merge& merge) {
  if (!merge.ibbs.holds("TAVREL." + code)) return;
  const std::string stored = merge.ibbs.path("TAVREL." + code);
  run.locationCode = LocationCode::kReadStoredCopy;
  const ScoreFile file = parseScoreFile(readReceived(stored), stored);
  run.locationCode = LocationCode::kAppendStoredCopy;
  merge.records += positiveScoreText(file.records);
}

void logInvalidPlaysPerDay(RunContext& run, const std::string& code) {
  appendFile(run.logFile, run.clock.dateText() + " " + run.clock.timeText() + "  Downlink System " +
                              code + ". Invalid plays per day!\r\n");
}

void mergeReceived(RunContext& run, const std::string& code, const std::string& received,
                   Merge& merge) {
  run.locationCode = LocationCode::kReadDownlinkScores;
  const std::string bytes = readReceived(received);
  run.locationCode = LocationCode::kReadDownlinkTurns;
  const std::vector<std::string_view> lines = recordLines(bytes);
  const std::string turns = lines.empty() ? RecordReader("", received).readText()
                                          : RecordReader(std::string(lines.front())).readText();
  if (turns != run.turnsPerDay) return logInvalidPlaysPerDay(run, code);
  run.locationCode = LocationCode::kCopyDownlinkScores;
  // Each record read once: a line as this utility writes it is kept as it
  // stands, any other is written anew.
  std::string copy = turnsLineText(turns);
  const std::size_t turnsLine = copy.size();
  addPositiveScoreLines(copy, std::span(lines).subspan(1), {received, bytes});
  merge.records.append(copy, turnsLine);
  run.locationCode = LocationCode::kWriteStoredCopy;
  merge.storedCopies.stageResolved(merge.ibbs.path("TAVREL." + code), copy);
  merge.usedUp.push_back(received);
}

}  // namespace

void mergeDownlinkScores(RunContext& run) {
  if (!isHub(run)) return;
  Merge merge(run);
  for (const Downlink& downlink : downlinksAt(run, LocationCode::kDownlinksForScores)) {
    run.downlinkCode = downlink.code;
    if (const auto received = chooseReceived(run, downlink.code)) {
      mergeReceived(run, downlink.code, *received, merge);
    } else {
      addStoredCopy(run, downlink.code, merge);
    }
  }
  run.locationCode = LocationCode::kAppendStoredCopy;
  addToOutbound(run, merge.records);
  run.locationCode = LocationCode::kWriteStoredCopy;
  merge.storedCopies.commit();
  for (const std::string& received : merge.usedUp) deleteFile(received);
}

}  // namespace tav
