#pragma once
// What one run of the utility knows: built once at start by the driver and
// passed to every command. Every data file name is built on the program
// directory; names are matched case-insensitively by the platform layer.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gamedata/game_date.h"
#include "gamedata/game_files.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/location_code.h"
#include "ibbs/network_address.h"

namespace tav {

class Clock;
class Console;

struct RunContext {
  /// A run on `programDir` (absolute, ending in "/"), timed by `clock`,
  /// printing on `console`. Takes today's date and builds the start names.
  RunContext(Clock& clock, Console& console, std::string programDir);

  Clock& clock;
  Console& console;

  std::string programDir;  // absolute, ends in "/"
  GameDate today;          // the run's date, taken at start
  std::string monthText;   // "07", today's month
  std::string dayText;     // "23", today's day
  std::string yearText;    // "2026", today's year

  InterBbsConfig config;    // ibbs.cfg, Kill-File-Sent flag upper-cased
  std::string bbsName;      // item 1 of the game configuration
  std::string turnsPerDay;  // item 7 of the game configuration, as written
  bool webPages = false;    // item 8: the league's web page beside its bulletins
  std::string boardCode;    // last three characters of the Game ID
  NetworkAddress ownAddress;
  NetworkAddress hubAddress;
  int runSequence = 0;  // 1..99, from lstibbs.dat

  LocationCode locationCode = LocationCode::kBeforeFirstStep;
  std::string downlinkCode;  // the downlink record read last; empty until then
  std::string accessedFile;  // the league score list while it is copied
  // The league score list as this run's ranking wrote it, kept for the
  // distribution and the bulletin; empty before the ranking.
  std::optional<std::string> rankedList;
  int nextMessageNumber = 0;  // where the next stored message's number search starts
  std::string netDir;         // the net directory as found for the run's first message
  // The incoming directory's files by lower-cased name, listed once per run
  // (the first lookup), with the directory as found on disk.
  std::optional<std::unordered_map<std::string, std::string>> incomingNames;
  std::string incomingDir;

  GameFiles gameFiles;  // the game's files, on programDir

  // Names built at start (full paths on programDir).
  std::string ibbsConfigFile;  // ibbs.cfg
  std::string hubConfigFile;   // ibbshub.cfg
  std::string runFile;         // lstibbs.dat
  std::string logFile;         // ravavaz.log

  // Names built once the board code and run sequence are known
  // (buildRunFileNames).
  std::string outboundScoreFile;  // TAVREL<seq>.<code>
  std::string candidateFile;      // sibbshof.<code>
  std::string hofBulletin;        // IBBSHOF.ANS
  std::string scoreBulletin;      // RAVAVAZ.ANS

  /// The full path of `name` in the program directory; a "\" in the name is
  /// turned into "/" (ibbs\TAVREL.002 becomes <dir>ibbs/TAVREL.002).
  std::string path(std::string_view name) const;

  /// Today's day of month, 1 to 31.
  int dayOfMonth() const { return today.day; }
};

/// Builds the names that need the board code and the run sequence number.
void buildRunFileNames(RunContext& run);

/// A configured directory (mailer's net or incoming directory) as a path
/// ending in "/": backslashes become "/", a trailing separator is not doubled.
std::string directoryPath(std::string_view configured);

}  // namespace tav
