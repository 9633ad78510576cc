#pragma once
// The step a run is in, as the error reporter writes it after "LOC:" in
// ravavaz.log. The numbers are what sysops look up in the log and the
// README, so they never change; steps that no longer exist keep their gap.

#include <cstdint>

namespace tav {

/// The guarded file step a run is in; set before the step, kept until the
/// next one sets another.
enum class LocationCode : std::int16_t {
  kBeforeFirstStep = 0,            // set-up dialogues, argument checks
  kReadIbbsConfig = 1,             // ibbs.cfg
  kReadGameConfig = 2,             // the game configuration, board code, addresses
  kReadScoreHeaders = 3,           // roll-over: the score file's two header records
  kScanScores = 4,                 // roll-over: every record of the score file
  kWriteLastHigh = 5,              // lasthigh.net
  kRewriteScoreFile = 6,           // roll-over: the score file anew
  kWriteLastRunDate = 7,           // TAVREL.lst
  kReadOwnScores = 8,              // the score file for the outbound score file
  kWriteOwnScores = 9,             // the outbound score file
  kDownlinksForNewMonth = 10,      // the downlink table, to drop stored copies
  kReadLastHigh = 11,              // lasthigh.net for the board's candidate
  kWriteCandidate = 12,            // the own hall-of-fame candidate file
  kDownlinksForCandidates = 13,    // the downlink table for the candidate merge
  kReadDownlinkCandidates = 14,    // a downlink's received candidate file
  kAppendCandidates = 15,          // appending to the own candidate file
  kDownlinksForScores = 16,        // the downlink table for the score merge
  kReadDownlinkScores = 17,        // a downlink's received score file
  kReadDownlinkTurns = 18,         // its first line, the turns per day
  kCopyDownlinkScores = 19,        // its records, for copying
  kWriteStoredCopy = 20,           // the stored downlink copy
  kReadStoredCopy = 21,            // a stored downlink copy
  kAppendStoredCopy = 22,          // the stored copy onto the outbound score file
  kMeasureLeagueScores = 26,       // coordinator: the outbound score file's length
  kRankLeague = 27,                // coordinator: its records, loaded for ranking
  kWriteLeagueList = 28,           // the league score list
  kDownlinksForDistribution = 29,  // the downlink table for distribution
  // 30 read the league score list again for each downlink; the list is now
  // written once and each downlink's file is another name of it.
  kWriteLeagueScoreFile = 31,      // a league score file for a downlink
  kReadCandidates = 37,            // the own candidate file (hall-of-fame update)
  kReadHallOfFameMaster = 38,      // the hall-of-fame master
  kWriteHallOfFameMaster = 40,     // the rebuilt master (its work file and rename)
  kDownlinksForHallOfFame = 41,    // the downlink table for hall-of-fame distribution
  kCopyHallOfFameMaster = 42,      // the master, for copying
  kWriteHallOfFameFile = 43,       // a hall-of-fame file for a downlink
  kReadReceivedHallOfFame = 44,    // hub: the received hall-of-fame file
  kWriteHallOfFameCopy = 45,       // hub: its copy ibbs\sibbshof.dat
  kReadHallOfFameSource = 46,      // the hall-of-fame source for the bulletin
  kWriteHallOfFameBulletin = 47,   // IBBSHOF.ANS
  kReadReceivedLeagueScores = 50,  // hub: the received league score file
  kWriteLeagueListCopy = 51,       // hub: its copy ibbs\RAVAVAZ.DAT
  kReadScoreSource = 52,           // the score source for the bulletin
  kWriteScoresBulletin = 53,       // RAVAVAZ.ANS
  kDownlinksForForwarding = 56,    // hub: the downlink table for forwarding
  kForwardReadLeagueList = 59,     // hub: the league score list, for forwarding
  kForwardWriteLeagueScores = 60,  // hub: a league score file for a downlink
  kForwardReadHallOfFame = 61,     // hub: ibbs\sibbshof.DAT, for forwarding
  kForwardWriteHallOfFame = 62,    // hub: a hall-of-fame file for a downlink
};

/// The code as the log writes it.
constexpr int locationNumber(LocationCode code) { return static_cast<int>(code); }

}  // namespace tav
