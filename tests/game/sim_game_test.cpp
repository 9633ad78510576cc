// Whole games in-process: the fake clock, a scripted caller and the local
// screen, from the level table through the preview and the command loop to
// each of the three endings.

#include <gtest/gtest.h>

#include <memory>

#include "game/aircraft.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "game/play_game.h"
#include "support/avatar_caller.h"
#include "support/door_harness.h"
#include "support/pause_log.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Keys the caller types, each at its second of the call.
using Script = std::vector<std::pair<double, std::string>>;

// The row a centred text leaves on an ANSI caller's screen.
std::string centred(std::string_view text) {
  // The text starts after (80 - length) / 2 - 1 blanks: 25 characters give 27 - 1 = 26 blanks, so
  // the text begins in column 27. The subtraction is unsigned, so a text of more than 78
  // characters would wrap round to a huge count.
  std::string row = std::string((80 - text.size()) / 2 - 1, ' ') + std::string(text);
  // Rows read back from the screen carry no trailing blanks, so the expected row must lose them
  // too. A text of blanks alone ends up empty, because npos + 1 is 0.
  return row.erase(row.find_last_not_of(' ') + 1);
}

std::size_t count(const std::string& haystack, std::string_view needle) {
  std::size_t n = 0;
  // The search moves on by one character, not by the needle's length, so overlapping matches count
  // separately.
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

constexpr std::string_view kPreview1 =
    "PREVIEW TIME!!! Take a few moments before we start to study this.";

// Fixture for whole games. A test calls restart (the constructor has done it once), then one of
// the prepare functions, then type for the keys, and at last play or playFromLevelTable. The order
// matters because restart replaces both the door and the game state.
class SimGame : public ::testing::Test {
 protected:
  SimGame() { restart({}); }

  void restart(HarnessOptions options) {
    // The old harness has to be gone before the new one is built. Assigning the new one directly
    // would build it first and destroy the old one afterwards, and the free door functions take no
    // harness argument to tell the two apart.
    door.reset();
    door = std::make_unique<DoorHarness>(std::move(options));
    // The sysop's F10 reaches the chat through this handler with the fixture's own game. It is set
    // again for each new harness.
    doorSetHotKeyHandler([this](const std::string& key) {
      if (key == kKeyF10) sysopChat(game);
    });
    hooks.baseDelay = 3;
    paid.clear();
    screenAtRecord.clear();
    dailyLimitCalls = 0;
    // The screen is kept as it stands when the pay is recorded, so a test can tell what had been
    // cleared by then.
    hooks.recordGame = [this](int pay) {
      paid.push_back(pay);
      screenAtRecord = door->dump();
    };
    // The answer is looked up when the hook runs, and restart does not reset it, so a test may
    // change it after restarting.
    hooks.dailyLimit = [this] {
      ++dailyLimitCalls;
      return dailyLimitAnswer;
    };
    // Aircraft placed before a restart are lost here.
    game = GameState{};
  }

  void type(const Script& script) {
    // Times count in seconds from the start of the call. Several calls add up, so a script can be
    // built in pieces, and one entry may hold several keys, such as "9G".
    for (const auto& [at, keys] : script) door->line().typeAt(at, keys);
  }

  // A game of `level` with every aircraft out of play; tests place theirs.
  void prepare(int level) {
    // A fixed seed makes the set-up repeatable; the aircraft it places are then taken out of play.
    GameRandom random(1);
    setUpGame(game, level, hooks.baseDelay, random);
    // The level's aircraft count stays as it was set, so success on level 1 still needs three
    // landings even when a test places fewer aircraft.
    for (Aircraft& plane : game.aircraft) plane.active = false;
  }

  Aircraft& place(int n, int row, int column, int altitude, int heading) {
    Aircraft& plane = game.plane(n);
    plane.row = static_cast<std::int16_t>(row);
    plane.column = static_cast<std::int16_t>(column);
    // With both altitudes equal the aircraft flies level until a command changes its clearance.
    plane.assignedAltitude = plane.currentAltitude = static_cast<std::int16_t>(altitude);
    plane.heading = static_cast<std::int16_t>(heading);
    // The trail is laid out from the heading, as if the aircraft had already been flying, so the
    // first drawing has valid trail cells.
    Trail trail = trailBehind(row, column, heading);
    plane.trailRow1 = static_cast<std::int16_t>(trail.newer.row);
    plane.trailColumn1 = static_cast<std::int16_t>(trail.newer.column);
    plane.trailRow2 = static_cast<std::int16_t>(trail.older.row);
    plane.trailColumn2 = static_cast<std::int16_t>(trail.older.column);
    plane.active = true;
    return plane;
  }

  // A level 1 game of two aircraft at one altitude flying head on: they
  // meet in the second tick, at 8.5 s after an X at 1 s.
  void prepareCollision() {
    prepare(1);
    // First tick: aircraft 1 goes to column 22, 6 columns from 28, which is far enough; aircraft 2
    // then goes to 26. Second tick: aircraft 1 goes to 24, 2 columns from 26, and the game ends
    // before aircraft 2 moves again.
    place(1, 10, 20, 50, 6);
    place(2, 10, 28, 50, 4);
  }

  // One aircraft flying east across the middle: its column counts the ticks.
  void prepareTicker() {
    prepare(1);
    place(1, 10, 10, 50, 6);
  }
  // Holds only after prepareTicker, with aircraft 1 still on heading 6: it starts in column 10 and
  // gains two columns a tick, so column 16 means three ticks.
  int ticksSeen() const { return (game.plane(1).column - 10) / 2; }
  /// The ticker in a fresh call with `keys` typed, hung up at `hangUpAt`
  /// seconds when that is given. True when the call ended (see play).
  bool playTicker(const Script& keys, double hangUpAt = 0) {
    restart({});
    prepareTicker();
    type(keys);
    // Zero means no hang-up, so such a script must end the game itself, usually with G.
    if (hangUpAt > 0) door->line().dropCarrierAt(hangUpAt);
    return play();
  }

  /// True when the call ended (the caller hung up) rather than the game.
  bool play() {
    // Starts from the state the test has prepared, without the level table, which would set up a
    // game of its own.
    return door->runUntilReturn([&] { playPreparedGame(game, hooks, hooks.baseDelay); });
  }
  bool playFromLevelTable() {
    return door->runUntilReturn([&] { playGame(game, hooks); });
  }

  std::unique_ptr<DoorHarness> door;
  GameState game;
  ShellHooks hooks;
  std::vector<int> paid;
  std::string screenAtRecord;
  int dailyLimitCalls = 0;
  bool dailyLimitAnswer = true;
};

// Follows the keys at the level table: Q leaves, 1 to 4 set up a game, and another key goes
// through the daily limit hook, whose answer decides between the table and leaving.
TEST_F(SimGame, LevelTableAndItsKeys) {
  struct Case {
    Script keys;
    bool limitAnswer;
    int limitCalls;
    bool gameSetUp;
    const char* why;
  } cases[] = {
      {{{1, "q"}}, true, 0, false, "q quits to the title"},
      {{{1, "7"}, {2, "Q"}},
       true,
       1,
       false,
       "another key asks the daily limit, then the table again"},
      {{{1, "x"}}, false, 1, false, "a refused daily limit leaves"},
      {{{1, "3"}, {2, "G"}}, true, 0, true, "3 sets up seven aircraft; G strikes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    restart({});
    // Set for each case, since the refusal in one would otherwise carry over to the next.
    dailyLimitAnswer = c.limitAnswer;
    type(c.keys);
    EXPECT_FALSE(playFromLevelTable());
    EXPECT_EQ(dailyLimitCalls, c.limitCalls);
    EXPECT_TRUE(paid.empty()) << "neither quitting nor a strike pays";
    EXPECT_FALSE(game.inGame);
    if (c.gameSetUp) {
      EXPECT_EQ(game.aircraftCount, 7);
      // Level 3 has 2 * 3 + 1 = 7 aircraft, so 7 is the last in play and 8 is not.
      EXPECT_TRUE(game.plane(7).active);
      EXPECT_FALSE(game.plane(8).active);
    } else {
      // The table can be read from the screen only in these cases, where no game screen has been
      // drawn over it.
      EXPECT_EQ(door->row(3),
                centred("   Level      ID        # of Aircraft     Highest Possible Pay  "));
      EXPECT_EQ(door->row(8),
                centred("     4      Lunatic          9                   $1000          "));
      EXPECT_EQ(door->row(10),
                centred(" At which level would you like to play ? ( 1-4 or [Q]uit )"));
      EXPECT_EQ(door->cell(5, 10).attribute, 0x0B);
      EXPECT_EQ(door->cell(3, 10).attribute, 0x04);
    }
  }
}

TEST_F(SimGame, ASeedReplaysTheGame) {
  // The environment belongs to the whole process: the seed must be there for both games and be
  // removed afterwards, or it would also fix the games of later tests.
  setenv("TAVREL_SEED", "2026", 1);
  type({{1, "4"}, {2, "G"}});
  playFromLevelTable();
  // A copy is needed because restart empties the game before the second run.
  GameState first = game;
  restart({});
  type({{1, "4"}, {2, "G"}});
  playFromLevelTable();
  unsetenv("TAVREL_SEED");
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(game.plane(n).row, first.plane(n).row);
    EXPECT_EQ(game.plane(n).column, first.plane(n).column);
    EXPECT_EQ(game.plane(n).heading, first.plane(n).heading);
  }
  const Aircraft& nine = game.plane(9);
  // The screen is the second run's. Checking the highest number works even if another aircraft
  // shares its cell.
  EXPECT_EQ(door->cell(nine.row, nine.column).character, '9') << "drawn last, on top";
}

// Each case hangs up at 3 s, so the screen is read while the game is still waiting. The whole of
// row 21 is compared, so a dialogue left open there would also count as no preview.
TEST_F(SimGame, PreviewShowsUntilTheClockStarts) {
  struct Case {
    Script keys;
    bool started, previewShown;
    const char* why;
  } cases[] = {
      {{}, false, true, "the first screen"},
      {{{1, "M"}, {1.5, "4"}, {2, "6"}}, false, true, "Move Tag keeps the preview"},
      {{{1, "R"}}, false, true, "Redraw keeps it"},
      {{{1, "Z"}}, false, true, "a key without meaning keeps it"},
      {{{1, "X"}}, true, false, "X starts the clock and clears it"},
      {{{1, "x"}}, true, false, "lower case works the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(playTicker(c.keys, 3));
    EXPECT_EQ(game.started, c.started);
    EXPECT_EQ(door->row(21) == centred(kPreview1), c.previewShown) << door->dump();
    // Even after X at 1 s no tick has come yet, because the first is due at 4.5 s.
    EXPECT_EQ(ticksSeen(), 0);
  }
  EXPECT_EQ(door->row(20),
            "  (T)urn   (A)ltitude   (M)ove Tag  (G)o On Strike  (S)peed of Play  (R)edraw");
}

// With X at 1 s and a delay of 3 the ticks fall at 4.5, 8.5 and 12.5 s. The scripts place G just
// before or after such a moment: 4.4 s sees none, 4.6 s one and 12.6 s three. In the last case the
// G sent together with the 9 must be dropped; otherwise the game would end at 3 s with no tick
// instead of at 13 s with three.
TEST_F(SimGame, TicksComeEveryDelayPlusOneSeconds) {
  struct Case {
    Script keys;
    int ticks;
    const char* why;
    int baseDelay = 3;
  } cases[] = {
      {{{1, "X"}, {4.4, "G"}}, 0, "X takes the clock: nothing moves at once"},
      {{{1, "X"}, {4.6, "G"}}, 1, "base delay 3: the first tick four seconds later"},
      {{{1, "X"}, {12.6, "G"}}, 3, "and every four seconds after"},
      {{{1, "X"}, {2, "S"}, {2.5, "4"}, {8.6, "G"}}, 4, "Fastest: every two seconds"},
      {{{1, "X"}, {2, "S"}, {2.5, "1"}, {11, "G"}}, 2, "Slow: every five seconds"},
      {{{1, "X"}, {2, "S"}, {2.5, "7"}, {12.6, "G"}}, 3, "a key that is no speed leaves it"},
      {{{0.5, "S"}, {0.8, "4"}, {1, "X"}, {8.6, "G"}}, 2, "a speed chosen in the preview lapses"},
      {{{1, "A"}, {1.5, "1"}, {1.8, "\r"}, {2.2, "G"}},
       1,
       "A starts the clock with a tick at once"},
      {{{1, "T"}, {1.5, "1"}, {2, "6"}, {2.5, "G"}}, 1, "so does T"},
      {{{1, "X"}, {2, "T"}, {2.5, "3"}, {3, "9G"}, {13, "G"}},
       3,
       "keys typed ahead of a finished command are dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // False means that G ended the game; no hang-up time is given.
    EXPECT_FALSE(playTicker(c.keys));
    EXPECT_EQ(ticksSeen(), c.ticks);
  }
}

TEST_F(SimGame, AGameAcrossMidnightKeepsItsPace) {
  HarnessOptions options;
  // The game clock counts seconds of the day, so it drops from 86398 at X to about 1 at the first
  // tick. The waiting time has to be worked out across that drop.
  options.start = {2026, 12, 23, 23, 59, 57, 0};
  restart(options);
  // The steps of playTicker are written out here, because it would restart with the default
  // options and lose this start time.
  prepareTicker();
  type({{1, "X"}, {12.6, "G"}});  // X at 23:59:58; ticks at 00:00:01.5, 05.5, 09.5
  EXPECT_FALSE(play());
  EXPECT_EQ(ticksSeen(), 3);
}

// Calls tickCheck directly, without the command loop, so the clock can be set by hand between two
// checks.
TEST_F(SimGame, AClockSetBackASecondMakesNoTick) {
  prepareTicker();
  GameState& state = game;
  state.started = true;
  state.tickDelay = 3;
  state.lastTickTime = gameClockNow();
  // The clock now reads one second before the last tick. Taken for a midnight crossing, that would
  // be 86,399 seconds elapsed and a tick at once.
  door->clock.set({2026, 12, 23, 9, 59, 59, 0});  // NTP steps the clock back
  tickCheck(state);
  EXPECT_EQ(ticksSeen(), 0) << "no aircraft jumps";
  // Four seconds after the stored tick time, which is the delay of 3 plus one, so a tick is due.
  // The check made in between must have left that time alone.
  door->clock.set({2026, 12, 23, 10, 0, 4, 0});
  tickCheck(state);
  EXPECT_EQ(ticksSeen(), 1) << "the pace goes on from the last tick";
}

// Turn is waiting for its direction when the tick comes at 4.5 s, and the caller hangs up at 5 s.
// The aircraft must have moved from column 10 to 12 while the question still stands on row 21.
TEST_F(SimGame, ATickRedrawsTheRadarUnderADialogue) {
  prepareTicker();
  type({{1, "X"}, {2, "T"}, {2.5, "3"}});
  door->line().dropCarrierAt(5);
  EXPECT_TRUE(play());
  EXPECT_EQ(ticksSeen(), 1);
  EXPECT_EQ(door->cell(10, 12).character, '1');
  EXPECT_EQ(door->cell(10, 10).character, '\\') << "the trail follows";
  EXPECT_EQ(door->row(21), "Which direction do you wish to turn aircraft ?    7  8  9");
}

// Each script stops in the middle of a dialogue and the hang-up at 3 s freezes the screen there,
// so the row shows the prompt together with what has been typed so far.
TEST_F(SimGame, DialogueTexts) {
  struct Case {
    Script keys;
    int row;
    std::string text;
  } cases[] = {
      {{{1, "T"}}, 21, " Which aircraft do you wish to turn ( 1-9 )?"},
      {{{1, "T"}, {1.5, "3"}}, 21, "Which direction do you wish to turn aircraft ?    7  8  9"},
      {{{1, "T"}, {1.5, "3"}}, 22, std::string(50, ' ') + "4  +  6"},
      {{{1, "T"}, {1.5, "3"}}, 23, std::string(50, ' ') + "1  2  3"},
      {{{1, "A"}}, 21, "Which Aircraft Do You Wish To Climb or Decend ( 1-9 )?"},
      {{{1, "A"}, {1.5, "2"}},
       22,
       "Enter Altitude. (Example 10 = 1000 Ft, 20 = 2000 Ft, 100 = 10,000 Ft)"},
      {{{1, "A"}, {1.5, "2"}, {2, "3"}, {2.2, "0"}},
       22,
       "Enter Altitude. (Example 10 = 1000 Ft, 20 = 2000 Ft, 100 = 10,000 Ft)  30"},
      {{{1, "M"}}, 21, " Which aircrafts tag do you wish to move ( 1-9 )?"},
      {{{1, "M"}, {1.5, "4"}}, 21, "Which direction do you wish to move tag ?        8"},
      {{{1, "M"}, {1.5, "4"}}, 22, std::string(46, ' ') + "4  +  6"},
      {{{1, "M"}, {1.5, "4"}}, 23, std::string(49, ' ') + "2"},
      {{{1, "S"}},
       22,
       centred("Enter new speed setting.  1 = Slow,  2 = Medium,  3 = Fast,  4 = Fastest ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(playTicker(c.keys, 3));
    EXPECT_EQ(door->row(c.row), c.text) << door->dump();
  }
}

// Turn and Altitude count as a move even when the aircraft or the value is refused, while moving a
// tag never adds one in these cases. The clearance is compared, not the altitude being flown.
TEST_F(SimGame, CommandOutcomes) {
  struct Case {
    std::vector<std::string> keys;  // typed half a second apart from 1 s
    int aircraft;
    int heading, altitude, tag;  // expected; the start is 6, 50 and 4
    int moves;
    const char* why;
  } cases[] = {
      {{"T", "3", "9"}, 3, 9, 50, 4, 1, "turn 3 to the north-east"},
      {{"t", "3", "9"}, 3, 9, 50, 4, 1, "command keys in lower case"},
      {{"T", "3", "5"}, 3, 6, 50, 4, 1, "5 is no direction, still a move"},
      {{"T", "3", "\r"}, 3, 6, 50, 4, 1, "Enter is no direction"},
      {{"T", "0", "8"}, 3, 6, 50, 4, 1, "aircraft 0 does not exist"},
      {{"T", "X", "8"}, 3, 6, 50, 4, 1, "nor does aircraft X"},
      {{"A", "3", "3", "0", "\r"}, 3, 6, 30, 4, 1, "clear down to 3,000 ft"},
      {{"A", "3", "3", "5", "\r"}, 3, 6, 50, 4, 1, "35 is not an altitude"},
      {{"A", "3", "0", "3", "0", "\r"}, 3, 6, 50, 4, 1, "only the exact texts"},
      {{"A", "3", "\b", "3", "0", "\r"}, 3, 6, 50, 4, 1, "no editing: the backspace is kept"},
      {{"A", "3", "\r"}, 3, 6, 50, 4, 1, "an empty entry"},
      {{"A", "3", "1", "2", "0", "\r"}, 3, 6, 120, 4, 1, "the ceiling"},
      {{"M", "3", "6"}, 3, 6, 50, 6, 0, "tag to the right, free"},
      {{"M", "3", "2"}, 3, 6, 50, 2, 0, "tag below"},
      {{"M", "3", "5"}, 3, 6, 50, 8, 0, "any other key puts it above"},
      {{"M", "3", "Q"}, 3, 6, 50, 8, 0, "Q too"},
      {{"T", "3", "9", "A", "3", "9", "0", "\r"}, 3, 9, 90, 4, 2, "two commands, two moves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    restart({});
    prepareTicker();
    Aircraft& three = place(3, 15, 20, 50, 6);
    three.active = false;  // commands reach aircraft out of play too
    three.tagDirection = 4;
    double at = 1;
    // The time is raised before it is used, so the first key comes at 1.5 s and G half a second
    // after the last one.
    for (const std::string& key : c.keys) type({{at += 0.5, key}});
    type({{at + 0.5, "G"}});
    EXPECT_FALSE(play());
    const Aircraft& plane = game.plane(c.aircraft);
    EXPECT_EQ(plane.heading, c.heading);
    EXPECT_EQ(plane.assignedAltitude, c.altitude);
    EXPECT_EQ(plane.tagDirection, c.tag);
    EXPECT_EQ(game.moves, c.moves);
  }
}

// The help opened at 1 s is held until 5 s, the key comes at 6 s and the call ends at 7 s. An
// upper-case T closes the help and also runs as a command; the lower-case one just closes it, and
// the preview is there again.
TEST_F(SimGame, QuickHelpPassesItsKeyOn) {
  struct Case {
    Script keys;
    int row;
    std::string text;
    const char* why;
  } cases[] = {
      {{{1, "H"}, {6, "T"}},
       21,
       " Which aircraft do you wish to turn ( 1-9 )?",
       "T at the help goes straight into Turn"},
      {{{1, "H"}, {6, "t"}}, 21, centred(kPreview1), "a lower-case key does nothing more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(playTicker(c.keys, 7));  // the missing help file holds the screen 4 s
    EXPECT_EQ(door->row(c.row), c.text) << door->dump();
    EXPECT_EQ(door->row(20).substr(0, 11), "  (T)urn   ") << "the game screen is back";
  }
}

// The chat lasts from 2.5 to 9 s and opens while Turn waits for its aircraft. The caller's 3 at 3
// s therefore falls into the chat, and the 9 at 12 s arrives when no dialogue is open.
TEST_F(SimGame, SysopChatRestoresTheGameAndDropsTheDialogue) {
  prepareTicker();
  place(3, 15, 20, 50, 6).active = false;
  type({{1, "X"}, {2, "T"}, {3, "3"}, {12, "9"}, {12.4, "G"}});
  door->sysop().pressAt(2.5, std::string(kKeyF10));
  door->sysop().pressAt(3.5, "h");
  door->sysop().pressAt(4, "\r");
  door->sysop().pressAt(9, "\x1b");
  EXPECT_FALSE(play());
  EXPECT_EQ(count(door->line().sent(), "THE SYSOP WISHES TO CHAT WITH YOU A MOMENT"), 1u);
  EXPECT_EQ(game.moves, 0) << "the interrupted Turn is no move";
  EXPECT_EQ(game.plane(3).heading, 6) << "the 9 after the chat is no direction";
  // G at 12.4 s comes less than four seconds after the chat ended at 9 s. Counted from X at 1 s, a
  // tick would have been long overdue.
  EXPECT_EQ(ticksSeen(), 0) << "the tick time restarts after the chat";
  EXPECT_EQ(door->row(20).substr(0, 11), "  (T)urn   ");
}

TEST_F(SimGame, CollisionEnding) {
  prepareCollision();
  type({{1, "X"}});
  // The collision comes at 8.5 s, so the caller leaves while the ending still waits for a key.
  door->line().dropCarrierAt(9.5);
  EXPECT_TRUE(play());
  EXPECT_EQ(door->row(21), centred(" GAME OVER!!! Aircraft 1 and Aircraft 2 are too close."));
  EXPECT_EQ(door->row(23), centred("Press any key to continue"));
  EXPECT_EQ(door->cell(10, 24).character, '1') << "final positions drawn";
  // The pay is recorded after the key wait, so a caller who hangs up there leaves no record.
  EXPECT_TRUE(paid.empty());

  restart({});
  prepareCollision();
  type({{1, "X"}, {10, " "}});
  EXPECT_FALSE(play());
  EXPECT_EQ(paid, std::vector<int>{0});
  EXPECT_NE(door->line().sent().find("Your Pay This Game Is "), std::string::npos);
  // The escape sequence moves the cursor to row 21, column 49, so this checks the place of the
  // amount as well as its value. Nothing landed, and the game is recorded with 0.
  EXPECT_NE(door->line().sent().find("\x1b[21;49H$0"), std::string::npos);
}

TEST_F(SimGame, BorderEndingPaysTheLandedAircraft) {
  prepare(1);
  // Aircraft 1 climbs the screen one row a tick: row 3 is still inside the frame, row 2 is its top
  // line. By then aircraft 2 has gone from column 50 to 52 at 3,000 ft and landed, which earns the
  // 100.
  place(1, 4, 30, 50, 8);  // row 3, then the top line at 8.5 s
  place(2, 5, 50, 30, 6);  // lands at 4.5 s
  place(3, 15, 20, 90, 6);
  type({{1, "X"}, {10, " "}});
  EXPECT_FALSE(play());
  EXPECT_EQ(paid, std::vector<int>{100});
  EXPECT_EQ(
      count(door->line().sent(), " GAME OVER!!! You allowed an aircraft to touch your border"), 1u);
  EXPECT_NE(door->line().sent().find("\x1b[21;49H$100"), std::string::npos);
  EXPECT_EQ(screenAtRecord.find("GAME OVER"), std::string::npos) << "message area cleared";
}

TEST_F(SimGame, SuccessAfterTwelveMovesPays340) {
  prepare(1);
  // The three columns are 6, 8 and 10 short of 52, so at two columns a tick they land on ticks
  // three, four and five. They fly close together, but exactly 1,000 ft apart, which is enough
  // separation.
  place(1, 5, 46, 30, 6);  // lands at the third tick (12.5 s)
  place(2, 4, 44, 20, 6);  // the fourth (16.5 s)
  place(3, 6, 42, 10, 6);  // the fifth (20.5 s)
  type({{1, "X"}});
  double at = 1;
  // Twelve turns of aircraft 0, which does not exist: each counts as a move and no heading
  // changes. Pay: 3 * 100 for the landings, 100 bonus, less 12 * 5 for the moves, makes 340.
  for (int i = 0; i < 12; ++i) type({{at += 0.1, "T"}, {at += 0.1, "0"}, {at += 0.1, "0"}});
  // Must exist before play starts, so that it sees the pauses of the whole game.
  testing::PauseLog pauses(*door);
  EXPECT_FALSE(play());
  EXPECT_EQ(pauses.heldBack(), "");
  const testing::PauseSeen* success =
      pauses.firstAfter("CONGRATULATIONS!!! You have safely landed all the aircraft!");
  // ASSERT, because the pointer is used on the next line.
  ASSERT_NE(success, nullptr) << "seen during its own pause";
  // At the pause after the congratulation the pay line must not have been sent yet; otherwise the
  // caller would get both at once.
  EXPECT_EQ(success->sent.find("Your Pay This Game Is"), std::string::npos);
  EXPECT_NE(pauses.firstAfter("$340"), nullptr);
  EXPECT_EQ(game.landed, 3);
  EXPECT_EQ(paid, std::vector<int>{340});
  EXPECT_EQ(
      count(door->line().sent(), "CONGRATULATIONS!!! You have safely landed all the aircraft!"),
      1u);
  EXPECT_NE(door->line().sent().find("\x1b[21;49H$340"), std::string::npos);
  EXPECT_EQ(door->cell(5, 52).character, 0xB3) << "landed aircraft vanish from the approach";
}

TEST_F(SimGame, EndingsAreCentredOnTheirRowsForAnAvatarCaller) {
  HarnessOptions avatar;
  // Selects the AVATAR caller, whose screen is rebuilt from the bytes sent. The local screen would
  // not show a wrongly placed row at the caller's end.
  avatar.graphics = 2;
  // Each ending's message, on its row of the caller's AVATAR terminal.
  restart(avatar);
  prepareCollision();
  type({{1, "X"}, {10, " "}});
  EXPECT_FALSE(play());
  const std::string collision = " GAME OVER!!! Aircraft 1 and Aircraft 2 are too close.";
  std::string sent = door->line().sent();
  EXPECT_EQ(testing::centringsOffTheirRow(sent), "");
  // The screen is taken at the moment the key prompt goes out, before the pay screen replaces the
  // message.
  const Screen atKeyWait = testing::avatarScreenWhenSent(sent, "Press any key to continue");
  EXPECT_EQ(testing::screenRow(atKeyWait, 21), centred(collision));
  EXPECT_EQ(testing::screenRow(atKeyWait, 23), centred("Press any key to continue"));

  restart(avatar);
  prepare(1);
  place(1, 5, 46, 30, 6);  // the three land at the third to fifth ticks
  place(2, 4, 44, 20, 6);
  place(3, 6, 42, 10, 6);
  type({{1, "X"}});
  // The script ends with X: unlike the collision, success goes on without waiting for a key.
  EXPECT_FALSE(play());
  const std::string success = "CONGRATULATIONS!!! You have safely landed all the aircraft!";
  sent = door->line().sent();
  EXPECT_EQ(testing::centringsOffTheirRow(sent), "");
  EXPECT_EQ(testing::screenRow(testing::avatarScreenWhenSent(sent, success), 22), centred(success));
}

TEST_F(SimGame, ACollisionOfTwoComesBeforeALandingOfFive) {
  prepare(2);
  // Aircraft 2 moves to column 22, 4 columns and 200 ft from aircraft 3, and the tick stops there.
  // Aircraft 5 never gets its move to column 52, so it stays active and nothing is counted as
  // landed.
  place(2, 10, 20, 50, 6);
  place(3, 10, 26, 52, 6);
  place(5, 5, 50, 30, 6);  // would reach column 52 in the same tick
  type({{1, "X"}, {10, " "}});
  EXPECT_FALSE(play());
  EXPECT_NE(door->line().sent().find(" GAME OVER!!! Aircraft 2 and Aircraft 3 are too close."),
            std::string::npos);
  EXPECT_EQ(game.landed, 0);
  EXPECT_TRUE(game.plane(5).active);
  EXPECT_EQ(paid, std::vector<int>{0});
}

// The collision is on screen from 8.5 s and the chat covers it from 9.5 to 11 s. The key at 14 s
// answers the second showing, and the pay follows once.
TEST_F(SimGame, AChatDuringTheEndingShowsItAgainAndPaysOnce) {
  prepareCollision();
  type({{1, "X"}, {14, " "}});
  door->sysop().pressAt(9.5, std::string(kKeyF10));
  door->sysop().pressAt(11, "\x1b");
  EXPECT_FALSE(play());
  EXPECT_EQ(paid, std::vector<int>{0});
  EXPECT_EQ(count(door->line().sent(), "Aircraft 1 and Aircraft 2 are too close."), 2u)
      << "the message and its wait come back after the chat";
  EXPECT_EQ(count(door->line().sent(), "Your Pay This Game Is "), 1u);
}

TEST_F(SimGame, AChatInsideTheRecordingDoesNotPayAgain) {
  // Replaces the hook that the constructor's restart installed; another restart would put the
  // usual one back.
  hooks.recordGame = [this](int pay) {
    paid.push_back(pay);
    // The pay is noted before the throw, so a second recording after the chat would show up as a
    // second entry.
    throw ChatResume{};  // the sysop's F10 while the shell records
  };
  prepareCollision();
  type({{1, "X"}, {10, " "}});
  EXPECT_FALSE(play());
  EXPECT_EQ(paid, std::vector<int>{0});
}

TEST_F(SimGame, ChatScreenAlternatesColoursByLine) {
  game.started = true;
  door->sysop().pressAt(1, "a");
  door->sysop().pressAt(1.5, "\r");
  door->sysop().pressAt(2, "b");
  door->sysop().pressAt(2.5, std::string(kKeyUp));
  door->sysop().pressAt(3, "\x1b");
  // The chat ends by throwing ChatResume instead of returning. No game loop is running here to
  // catch it, so it comes out of the harness.
  EXPECT_THROW(door->runUntilReturn([this] { sysopChat(game); }), ChatResume);
  const std::string header =
      "     THE SYSOP WISHES TO CHAT WITH YOU A MOMENT     {ESC} to Exit Chat    ";
  // The blanks at both ends of the header count towards its length and so shift where it starts.
  EXPECT_EQ(door->row(1), centred(header));
  EXPECT_EQ(door->cell(1, 10).attribute, 0x1E) << "yellow on blue";
  EXPECT_EQ(door->cell(2, 1).character, 'a');
  EXPECT_EQ(door->cell(2, 1).attribute, 0x0C);
  EXPECT_EQ(door->cell(3, 1).character, 'b');
  EXPECT_EQ(door->cell(3, 1).attribute, 0x0E) << "the next line in the other colour";
  EXPECT_EQ(door->cell(3, 2).character, ' ') << "local cursor keys print nothing";
  // The call starts at 10:00:00, second 36000 of the day, and Escape comes three seconds later.
  EXPECT_EQ(game.lastTickTime, 36003) << "the tick time restarts at the chat's end";
}

TEST_F(SimGame, AChatAtTheLevelTableGoesBackToTheShell) {
  door->sysop().pressAt(1, std::string(kKeyF10));
  door->sysop().pressAt(2, "\x1b");
  // At the table there is no game to resume, so playGame lets the exception through. Once the game
  // loop runs, it is caught inside and play returns normally.
  EXPECT_THROW(playFromLevelTable(), ChatResume) << "the shell's menu shows the title";
  EXPECT_FALSE(game.inGame);
}

}  // namespace
}  // namespace tav
