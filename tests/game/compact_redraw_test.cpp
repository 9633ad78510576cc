// Compact redraws: the caller's screen, as a terminal fed the bytes on the
// line shows it, looks the same after every update as with full redraws
// (every cell, a blank's unseen foreground colour aside), over whole games
// at every level, an R and a sysop's chat included.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "door/door.h"
#include "door/screen/caller_sync.h"
#include "door/screen/emulator.h"
#include "game/command_line.h"
#include "game/game_loop.h"
#include "game/play_game.h"
#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Plays one scripted game in full and in compact redraw mode, feeds the bytes sent on the line to
// an emulated terminal, and compares the resulting screens moment by moment. playRecorded makes
// the recordings, screenAt picks the screen standing at a given time, and differences puts a
// mismatch into readable text. Another test drives the screen sync directly with seeded random
// changes, and the last two check how the mode follows from line rate, command line and
// environment.
constexpr int kWindowRows = 23;

// The caller's screen at each moment something reached it (the last update
// of that moment), in fake seconds since the call began.
struct Recording {
  std::map<double, Screen> screens;
  // Also the offset up to which the line's bytes have been fed to the emulator, so it moves on
  // after the new part has been taken.
  std::size_t bytes = 0;
};

// An empty result means the screens match, cursor included; rows below kWindowRows are not looked
// at. A differing cell gives a line such as "row 3 column 5: 'A'/7 against ' '/14", with the
// attribute in decimal.
std::string differences(const Screen& a, const Screen& b) {
  std::string text;
  for (int row = 1; row <= kWindowRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (looksTheSame(a.at(row, column), b.at(row, column))) continue;
      text += "row " + std::to_string(row) + " column " + std::to_string(column) + ": '" +
              static_cast<char>(a.at(row, column).character) + "'/" +
              std::to_string(a.at(row, column).attribute) + " against '" +
              static_cast<char>(b.at(row, column).character) + "'/" +
              std::to_string(b.at(row, column).attribute) + "\n";
      // Keeps a badly wrong screen from flooding the test output. The cursor then goes unreported,
      // but the text is no longer empty and still counts as a difference.
      if (text.size() > 600) return text;
    }
  }
  if (a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn)
    text += "cursor " + std::to_string(a.cursorRow) + "," + std::to_string(a.cursorColumn) +
            " against " + std::to_string(b.cursorRow) + "," + std::to_string(b.cursorColumn);
  return text;
}

// A whole game at `level`: the clock started, an R, turns and an altitude,
// the sysop's chat in the middle, a strike (or the ending's key) at the end.
Recording playRecorded(int level, int graphics, RedrawMode mode) {
  HarnessOptions options;
  options.graphics = graphics;
  options.redraw = mode;
  options.baudText = "0 BAUD";  // no rate: every update goes out whole
  DoorHarness door(options);
  GameState game;
  doorSetHotKeyHandler([&game](const std::string& key) {
    if (key == kKeyF10) sysopChat(game);
  });
  Emulator caller;
  caller.reset(kScreenRows, graphics == 2);
  Recording recording;
  const LocalTime start = door.clock.now();
  // sent() holds the bytes of the whole call, so the part already fed is skipped: with 500 bytes
  // fed and 520 sent, the emulator gets the last 20. Feeding from the start again would replay old
  // updates over the current screen.
  door.line().onFlush = [&] {
    const std::string& sent = door.line().sent();
    caller.feed(std::string_view(sent).substr(recording.bytes));
    recording.bytes = sent.size();
    recording.screens[testing::secondsBetween(start, door.clock.now())] = caller.screen();
  };
  // The first entry just holds the place of the level key, which depends on the argument and is
  // typed separately; the loop below therefore starts at index 1.
  const std::pair<double, const char*> keys[] = {
      {1, ""},     {2, "X"},    {8, "R"},  {17, "T"},   {17.5, "1"},  {18, "9"},
      {23, "A"},   {23.5, "2"}, {24, "4"}, {24.2, "0"}, {24.4, "\r"}, {30, "M"},
      {30.5, "1"}, {31, "4"},   {40, "G"}, {41, " "},   {50, " "},
  };
  const std::string levelKey = std::to_string(level);
  door.line().typeAt(1, levelKey);
  for (std::size_t i = 1; i < std::size(keys); ++i)
    door.line().typeAt(keys[i].first, keys[i].second);
  door.sysop().pressAt(11, kKeyF10);
  door.sysop().pressAt(12, "h");
  door.sysop().pressAt(12.5, "\r");
  door.sysop().pressAt(14, "\x1b");
  // Ends the play even if the game is still waiting for a key after the last one at 50 s.
  door.line().dropCarrierAt(60);
  // These hooks stand in for the shell: the limit permits the game, and its result is dropped.
  ShellHooks hooks;
  hooks.baseDelay = 3;
  hooks.dailyLimit = [] { return true; };
  hooks.recordGame = [](int) {};
  door.runUntilReturn([&] { playGame(game, hooks); });
  return recording;
}

// Gives the last screen recorded at or before `when`, or null ahead of the first. With screens at
// 1.0 and 2.5, asking for 2.0 gives the one of 1.0 and asking for 2.5 gives that of 2.5, because
// upper_bound finds the first later key and one step back lands on the match. The pointer leads
// into the recording and must not outlive it.
const Screen* screenAt(const Recording& recording, double when) {
  auto after = recording.screens.upper_bound(when);
  if (after == recording.screens.begin()) return nullptr;
  return &std::prev(after)->second;
}

TEST(CompactRedraw, TheCallerSeesWhatAFullRedrawShowsAfterEveryUpdate) {
  for (int graphics : {1, 2}) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE((graphics == 1 ? "ANSI, level " : "AVATAR, level ") + std::to_string(level));
      const Recording full = playRecorded(level, graphics, RedrawMode::full);
      const Recording compact = playRecorded(level, graphics, RedrawMode::compact);
      ASSERT_GT(full.screens.size(), 10u) << "the game ran";
      // The moments of both recordings are joined, as one mode may send something when the other
      // sends nothing. Comparing just the shared moments could miss a screen that lags behind.
      std::map<double, int> moments;
      for (const auto& [when, screen] : full.screens) moments[when] = 0;
      for (const auto& [when, screen] : compact.screens) moments[when] = 0;
      for (const auto& [when, unused] : moments) {
        const Screen* a = screenAt(full, when);
        const Screen* b = screenAt(compact, when);
        ASSERT_TRUE(a && b) << "both callers had a screen at " << when;
        const std::string diff = differences(*a, *b);
        ASSERT_EQ(diff, "") << "at " << when << " s";
      }
      EXPECT_LT(compact.bytes * 2, full.bytes) << "compact sends much less";
    }
  }
}

// Screens that change a few scattered cells and short runs in a few colours
// at a time, as radar ticks do, and now and then a bright or blinking one:
// every kind of move and colour change between two cells is needed.
TEST(CompactRedraw, AnyChangeOfCellsEndsWithTheCallerShowingTheWantedScreen) {
  constexpr std::uint8_t kColours[] = {0x07, 0x0E, 0x0A, 0x04, 0x1F, 0x8C, 0x70, 0x02};
  for (const CallerCodes codes : {CallerCodes::ansi, CallerCodes::avatar}) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE((codes == CallerCodes::ansi ? "ANSI, seed " : "AVATAR, seed ") +
                   std::to_string(seed));
      std::mt19937 random(seed);
      // Gives 0 to n - 1. The C++ standard fixes the mt19937 sequence but not the results of the
      // library's distributions, so with a plain remainder a reported seed repeats the same
      // changes elsewhere.
      const auto below = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
      };
      // Sync and terminal are reset once per seed and then carried through 40 updates, so a wrong
      // idea of the caller's screen left by one update can show in a later one.
      CallerScreenSync sync;
      sync.reset(kWindowRows, codes);
      Emulator caller;
      caller.reset(kWindowRows + 1, codes == CallerCodes::avatar);
      Emulator want;
      want.reset(kWindowRows, codes == CallerCodes::avatar);
      for (int update = 0; update < 40; ++update) {
        Screen next = want.screen();
        for (int run = below(30); run > 0; --run) {
          const int row = 1 + below(kWindowRows), column = 1 + below(kScreenColumns);
          // The 8 must match the number of entries in kColours.
          const std::uint8_t colour = kColours[below(8)];
          // The bound is drawn again before each cell, so a run has 1 to 8 cells; the first is
          // certain, as column is below column + 1. The cap keeps the run from passing the last
          // column.
          for (int c = column; c < std::min(column + 1 + below(8), kScreenColumns + 1); ++c)
            next.at(row, c) =
                Cell{static_cast<std::uint8_t>(below(4) ? 'A' + below(26) : ' '), colour};
        }
        next.cursorRow = 1 + below(kWindowRows);
        next.cursorColumn = 1 + below(kScreenColumns);
        want.restoreScreen(next);
        std::string bytes;
        sync.update(want.screen(), bytes);
        caller.feed(bytes);
        ASSERT_EQ(differences(want.screen(), caller.screen()), "") << "after update " << update;
      }
    }
  }
}

// Automatic mode is compact below 19200 bit/s: 9600 qualifies, 19200 itself does not, and a rate
// of 0 stays full.
TEST(CompactRedraw, ChosenByTheModeAndTheLineRate) {
  struct Case {
    const char* reason;
    RedrawMode mode;
    const char* baudText;
    int graphics;
    bool compact;
  } cases[] = {
      {"auto below 19200 bit/s", RedrawMode::automatic, "9600 Baud", 1, true},
      {"auto at 2400 bit/s, AVATAR", RedrawMode::automatic, "2400 BAUD,N,8,1", 2, true},
      {"auto at 19200 bit/s stays full", RedrawMode::automatic, "19200 Baud", 1, false},
      {"auto with no rate stays full", RedrawMode::automatic, "0 BAUD,N,8,1", 1, false},
      {"compact at any rate", RedrawMode::compact, "115200 Baud", 1, true},
      {"full on a slow line", RedrawMode::full, "2400 Baud", 1, false},
      {"a plain terminal cannot move its cursor", RedrawMode::compact, "2400 Baud", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    HarnessOptions options;
    options.redraw = c.mode;
    options.baudText = c.baudText;
    options.graphics = c.graphics;
    DoorHarness door(options);
    EXPECT_EQ(testing::redrawsCompactly(), c.compact);
  }
  HarnessOptions local;
  local.local = true;
  local.redraw = RedrawMode::compact;
  DoorHarness door(local);
  EXPECT_FALSE(testing::redrawsCompactly()) << "local play has no line";
}

TEST(CompactRedraw, TheCommandLineAndTheEnvironmentChoose) {
  const RedrawSetting compact{RedrawMode::compact, 0};
  EXPECT_EQ(readGameCommandLine({"--redraw=compact", "DOOR.SYS"}).redraw, compact);
  EXPECT_EQ(readGameCommandLine({"--redraw=compact:2400", "DOOR.SYS"}).redraw,
            (RedrawSetting{RedrawMode::compact, 2400}));
  EXPECT_EQ(readGameCommandLine({"--redraw=auto:9600"}).redraw,
            (RedrawSetting{RedrawMode::automatic, 9600}));
  // 299 and 1000001 are well-formed numbers, refused as too low and too high.
  for (const char* bad : {"--redraw=bogus", "--redraw=compact:", "--redraw=compact:fast",
                          "--redraw=compact:2400:1", "--redraw=compact:-2400",
                          "--redraw=compact:299", "--redraw=compact:1000001", "--redraw=:2400"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(readGameCommandLine({bad}).action, GameCommandLine::Action::kError);
  }
  // The command line goes before the environment, and the environment before the default. A value
  // that cannot be read gives nullopt, which keeps it apart from an absent one.
  EXPECT_EQ(callRedraw(std::nullopt, nullptr), RedrawSetting{}) << "the default: auto";
  EXPECT_EQ(callRedraw(std::nullopt, "full"), (RedrawSetting{RedrawMode::full, 0}));
  EXPECT_EQ(callRedraw(std::nullopt, "compact:1200"), (RedrawSetting{RedrawMode::compact, 1200}));
  EXPECT_EQ(callRedraw(compact, "full"), compact) << "the command line wins";
  EXPECT_EQ(callRedraw(std::nullopt, "slow"), std::nullopt);
}

}  // namespace
}  // namespace tav
