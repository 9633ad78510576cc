#pragma once
// The utility's driver: the command word, the start-up reads every exchange
// command shares, the run sequence and the once-per-day gate kept in
// lstibbs.dat, the usage screen and the dispatch.

#include <cstdint>
#include <string>
#include <string_view>

#include "ibbs/exchange.h"

namespace tav {

struct RunContext;

/// The exchange commands the driver hands over to; tests put their own in.
struct ExchangeCommands {
  void (*outbound)(RunContext&) = runOutbound;
  void (*inbound)(RunContext&) = runInbound;
};

/// The command word: the tail upper-cased, surrounding blanks removed.
std::string commandWord(std::string_view tail);

/// The record of lstibbs.dat: day of month of the last processed run, then
/// the run sequence number, each a 16-bit little-endian integer.
struct RunRecord {
  std::int16_t day = 0;
  std::int16_t sequence = 0;
};

/// Reads lstibbs.dat; bytes missing from a short file count as 0.
RunRecord readRunRecord(std::string_view path);
/// Writes lstibbs.dat anew with the record.
void writeRunRecord(std::string_view path, const RunRecord& record);

/// The usage screen.
void showUsage(RunContext& run);

/// What runDriver ends with, the program's exit status (a failure that
/// runReported logs is 1 as well).
inline constexpr int kDriverDone = 0;
/// A configuration file was missing; its message was shown.
inline constexpr int kDriverNoConfiguration = 1;
/// No command word, or one that is none: the usage screen was shown.
inline constexpr int kDriverUsage = 2;

/// Shown when the once-a-day gate ends an exchange (the mailer keeps sent
/// files, and the day's files went out already).
inline constexpr std::string_view kDayDoneMessage =
    "Today's exchange has run already (lstibbs.dat): nothing to send until tomorrow.";

/// Runs one command of the utility and returns kDriverDone, or the status
/// of what stopped it. Failures throw; runReported logs them.
int runDriver(RunContext& run, std::string_view commandTail, const ExchangeCommands& exchange);

}  // namespace tav
