#pragma once
// The caller's side of the score file: the lookup behind the title screen,
// the daily limit, the make-up offer and the recording of a finished game.
// The game works on the files of its current directory.

#include <string>
#include <string_view>

#include "gamedata/month_roll_over.h"
#include "gamedata/score_file.h"

namespace tav {

struct GameConfig;

/// The caller's figures for the title screen.
struct CallerFigures {
  int turnsToday = 0;
  int monthTurns = 0;
};

/// Looks the player up (creating the score file when missing).
CallerFigures lookUpCaller(std::string_view playerName, std::string_view today);

/// Games still owed this month, not counting the ones still open today.
int missedTurns(int dayOfMonth, int turnsPerDay, const CallerFigures& figures);

/// True when the player may start a game today.
bool turnAllowed(std::string_view playerName, std::string_view today, int turnsPerDay);

/// What the make-up item may offer.
struct MakeUpOffer {
  enum Kind { kPlayTodayFirst, kNoneLeft, kOffer } kind = kPlayTodayFirst;
  int count = 0;  // kOffer: the turns to make up (may be negative)
};

/// The make-up offer for the player today.
MakeUpOffer makeUpOffer(std::string_view playerName, std::string_view today, int turnsPerDay);

/// What recording a game did.
struct RecordedGame {
  bool updatedExisting = false;  // false for the player's first game of the month
  int monthPay = 0;
};

/// A finished game recorded: its pay added to the player's month (a month pay
/// that would pass 32767 stays at 32767), the player's record and the top-ten
/// bulletins it changes landing together, under the lock, in one update that
/// a kill at any step leaves undone or, after the next holder of the lock has
/// replayed it, complete.
RecordedGame recordGameWithBulletins(std::string_view playerName, int pay, std::string_view today,
                                     const GameConfig& config, std::string_view monthCode);

}  // namespace tav
