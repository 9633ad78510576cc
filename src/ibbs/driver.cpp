#include "ibbs/driver.h"

#include <optional>

#include "gamedata/game_config.h"
#include "ibbs/banners.h"
#include "ibbs/console.h"
#include "ibbs/exchange_records.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/netmail.h"
#include "ibbs/run_context.h"
#include "ibbs/setup_commands.h"
#include "platform/files.h"
#include "tav_version.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

constexpr int kMaxSequence = 99;
// Held for the whole of an exchange; like tavrel.lck it holds nothing.
constexpr std::string_view kExchangeLockName = "tavibbs.lck";

struct UsageLine {
  int colour;
  int blanks;
  const char* text;
};

constexpr UsageLine kUsage[] = {
    {kYellow, 0, ""},
    {kYellow, 26, "Tavrel InterBBS Utility v" TAV_VERSION},
    {kRed, 0, nullptr},  // the maker's line
    {kLightBlue, 9, "You must include a command line parameter to run TAVIBBS."},
    {kLightBlue, 7, "Following is the list of valid commands and their description"},
    {kLightBlue, 0, ""},
    {kGrey, 0, "BOTH        Runs OUTBOUND and then INBOUND. This is the recommended"},
    {kGrey, 12, "setting in most cases."},
    {kGrey, 0, "SETUP       Use to create or edit your InterBBS config file. Must"},
    {kGrey, 12, "run before you can use TAVIBBS"},
    {kGrey, 0, "OUTBOUND    Creates the interbbs score files you will send to your"},
    {kGrey, 12, "hub and creates the message headers. "},
    {kGrey, 0, "INBOUND     Takes score files you recieved from your hub and creates"},
    {kGrey, 12, "the score bulletins your game will use. Run this after"},
    {kGrey, 12, "you poll your hub."},
    {kGrey, 0, "REMOVE      Run this to delete interbbs files if you wish to "},
    {kGrey, 12, "discontinue interbbs play."},
    {kGrey, 0, "SETUPHUB    Use to create the config files needed to act as a hub."},
    {kYellow, 24, "Sample usage:      TAVIBBS SETUP"},
};

void sayMissing(RunContext& run, std::string_view message) {
  run.console.clearScreen();
  run.console.printLine();
  run.console.printLine(message);
  run.console.printLine();
  run.console.pauseTicks(36);
}

// Start-up steps 5 to 7; false when a configuration file is missing.
bool readConfiguration(RunContext& run) {
  run.locationCode = LocationCode::kReadIbbsConfig;
  if (!fileExists(run.ibbsConfigFile)) {
    sayMissing(run, "No InterBBS Configuration File Found. Run TAVIBBS SETUP.");
    return false;
  }
  run.config = readInterBbsConfig(run.ibbsConfigFile);
  run.locationCode = LocationCode::kReadGameConfig;
  const std::string gameConfigFile = run.gameFiles.gameConfigFile();
  if (!fileExists(gameConfigFile)) {
    sayMissing(run, "No Game Configuration File Found. ");
    return false;
  }
  // Only the items the league uses, as written: the game checks the others.
  const GameConfigItems game = parseGameConfigItems(readFile(gameConfigFile), gameConfigFile);
  run.bbsName = game.bbsName;
  run.turnsPerDay = game.turnsPerDay;
  run.webPages = webPagesWanted(game.webPages);
  run.boardCode = boardCodeOf(run.config.gameId);
  // Lines 2 and 4 of ibbs.cfg.
  run.ownAddress = parseNetworkAddressIn(run.config.ownAddress, run.ibbsConfigFile, 2);
  run.hubAddress = parseNetworkAddressIn(run.config.hubAddress, run.ibbsConfigFile, 4);
  return true;
}

void advanceRunSequence(RunContext& run) {
  RunRecord record;
  if (fileExists(run.runFile)) {
    record = readRunRecord(run.runFile);
    // A damaged sequence number restarts the cycle rather than naming files
    // outside 1..99.
    record.sequence = record.sequence >= 1 && record.sequence < kMaxSequence
                          ? static_cast<std::int16_t>(record.sequence + 1)
                          : std::int16_t{1};
  } else {
    record = {static_cast<std::int16_t>(run.dayOfMonth()), 1};
  }
  writeRunRecord(run.runFile, record);
  run.runSequence = record.sequence;
}

// The coordinator's outbound score file of the previous run; after run 99
// the previous run was 99, not 0.
void deletePreviousCoordinatorFile(RunContext& run) {
  if (!isCoordinator(run)) return;
  const int previous = run.runSequence == 1 ? kMaxSequence : run.runSequence - 1;
  deleteFileIfExists(run.path(outboundScoreName(previous, "001")));
}

// The once-per-day gate of a board whose mailer does not kill sent files;
// false when this day has been processed already.
bool passDailyGate(RunContext& run) {
  if (run.config.killFileSent != "N") return true;
  return readRunRecord(run.runFile).day != run.dayOfMonth();
}

// The day's mark is its commit: written once the day's work is done, so a
// run killed or failed before then leaves the day to the next run instead of
// losing it unseen.
void markDayDone(RunContext& run) {
  if (run.config.killFileSent != "N") return;
  SharedLock lock(run.gameFiles);
  RunRecord record = readRunRecord(run.runFile);
  record.day = static_cast<std::int16_t>(run.dayOfMonth());
  writeRunRecord(run.runFile, record);
}

bool isExchange(const std::string& word) {
  return word == "OUTBOUND" || word == "BOTH" || word == "INBOUND";
}

// Start-up steps 8 to 10; false when the day's exchange has run already.
// Under the shared lock, so a run started by hand while the event runs takes
// the next sequence number and sees the day it stored.
bool claimRun(RunContext& run, const std::string& word) {
  SharedLock lock(run.gameFiles);
  // The lock cleared the program directory of a killed run's work files;
  // the league's own directory gets the same.
  if (directoryExists(run.path("ibbs"))) removeLeftoverTemporaries(run.path("ibbs"));
  removeLeftoverMessages(run);
  advanceRunSequence(run);
  buildRunFileNames(run);
  deletePreviousCoordinatorFile(run);
  // The gate keeps the exchange to one run a day; a mistyped word or REMOVE
  // neither uses up the day's run nor is silently ignored.
  return !isExchange(word) || passDailyGate(run);
}

void dispatch(RunContext& run, const std::string& word, const ExchangeCommands& exchange) {
  if (word == "OUTBOUND" || word == "BOTH") exchange.outbound(run);
  if (word == "INBOUND" || word == "BOTH") exchange.inbound(run);
  if (word == "REMOVE") runRemove(run);
  if (!isExchange(word) && word != "REMOVE") showUsage(run);
}

// A byte missing from a short file counts as 0.
std::int16_t wordAt(const std::string& bytes, std::size_t offset) {
  const auto byteAt = [&](std::size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
  };
  return static_cast<std::int16_t>(byteAt(offset) | (byteAt(offset + 1) << 8));
}

}  // namespace

std::string commandWord(std::string_view tail) { return upperCase(trim(tail)); }

RunRecord readRunRecord(std::string_view path) {
  const std::string bytes = readFile(path);
  return {wordAt(bytes, 0), wordAt(bytes, 2)};
}

void writeRunRecord(std::string_view path, const RunRecord& record) {
  std::string bytes(4, '\0');
  const auto day = static_cast<std::uint16_t>(record.day);
  const auto sequence = static_cast<std::uint16_t>(record.sequence);
  bytes[0] = static_cast<char>(day & 0xFF);
  bytes[1] = static_cast<char>(day >> 8);
  bytes[2] = static_cast<char>(sequence & 0xFF);
  bytes[3] = static_cast<char>(sequence >> 8);
  replaceFile(path, bytes);
}

void showUsage(RunContext& run) {
  Console& console = run.console;
  console.clearScreen();
  for (const UsageLine& line : kUsage) {
    const std::string text =
        line.text == nullptr ? std::string(kMakerLine) : repeated(' ', line.blanks) + line.text;
    console.printLine(line.colour, text);
  }
  console.setColour(kGrey);
}

int runDriver(RunContext& run, std::string_view tail, const ExchangeCommands& exchange) {
  const std::string word = commandWord(tail);
  if (word == "SETUPHUB") {
    runSetupHub(run);
    return kDriverDone;
  }
  if (word == "SETUP") {
    runSetup(run);
    return kDriverDone;
  }
  // The set-up of a board whose mailer reads flow files, beside the netmail
  // board's SETUP.
  if (word == "SETUP FLOW") {
    runSetup(run, MailerLink::kFlowFiles);
    return kDriverDone;
  }
  if (word.size() < 2) {
    showUsage(run);
    return kDriverUsage;
  }
  if (!readConfiguration(run)) return kDriverNoConfiguration;
  // One exchange at a time: a run started by hand while the event runs waits
  // for it, then finds the day's mark it left.
  std::optional<FileLock> exchangeLock;
  if (isExchange(word)) exchangeLock.emplace(run.path(kExchangeLockName));
  if (!claimRun(run, word)) {
    // A sysop trying the exchange by hand would otherwise see nothing at all.
    run.console.printLine(kLightCyan, kDayDoneMessage);
    return kDriverDone;
  }
  dispatch(run, word, exchange);
  if (isExchange(word)) markDayDone(run);
  return isExchange(word) || word == "REMOVE" ? kDriverDone : kDriverUsage;
}

}  // namespace tav
