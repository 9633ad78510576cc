#pragma once
// What the callers of every real board do in the game, and what the tests
// look at beside them: the door's files and processes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "bbs/telnet_caller.h"

namespace tav::bbs {

using namespace std::chrono_literals;

// Generous: the board and the door share a loaded machine with other builds.
inline constexpr auto kBoardWait = 60s;
inline constexpr auto kScreenWait = 30s;
// A game of level 1 with the fixed seed takes about twenty seconds at the
// fastest speed, about a minute flown to a landing at the usual one.
inline constexpr auto kGameWait = 120s;

/// What a board does with a call it has taken.
enum class SilentBoard { kWait, kCallAgain };

/// Calls the board at `port`, waiting up to kBoardWait for one that is still
/// starting. kCallAgain: a board that takes the call and says nothing for
/// 10 s is hung up on and called again, as a person would (wwivd drops a
/// call that comes the moment a node has ended, "Unable to put socket into
/// nonblocking mode" in its log). Null when no call got through.
inline std::unique_ptr<TelnetCaller> dialBoard(int port, SilentBoard silent = SilentBoard::kWait) {
  for (const auto end = SteadyClock::now() + kBoardWait; SteadyClock::now() < end;) {
    auto caller = std::make_unique<TelnetCaller>(port);
    if (caller->connected()) {
      if (silent == SilentBoard::kWait ||
          caller->pumpUntil([&] { return !caller->received().empty(); }, 10s))
        return caller;
      std::fprintf(stderr, "the board took the call and said nothing: calling again\n");
    }
    std::this_thread::sleep_for(250ms);
  }
  return nullptr;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The doors a board started that still run: processes of `door`/tavrel.
inline int runningDoors(const std::filesystem::path& door) {
  namespace fs = std::filesystem;
  int count = 0;
  const fs::path program = fs::canonical(door) / "tavrel";
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) == program) ++count;
  }
  return count;
}

/// Hangs the caller up and waits, up to 10 s, until no door of `door` runs;
/// how long that took.
inline std::chrono::milliseconds hangUpUntilTheDoorEnds(TelnetCaller& caller,
                                                        const std::filesystem::path& door) {
  const auto hungUp = SteadyClock::now();
  caller.hangUp();
  while (runningDoors(door) > 0 && SteadyClock::now() < hungUp + 10s)
    std::this_thread::sleep_for(20ms);
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - hungUp);
}

/// A caller's screen as text, for failure messages.
inline std::string screenOf(const TelnetCaller& caller) { return "\n" + caller.terminal().dump(); }

/// P 1 at the game's menu: the preview of a level-1 game.
inline void chooseLevelOne(TelnetCaller& caller) {
  caller.type("P");
  ASSERT_TRUE(caller.waitFor("At which level would you like to play")) << screenOf(caller);
  caller.type("1");
  ASSERT_TRUE(caller.waitFor("Press X to Start Game.")) << screenOf(caller);
}

/// X starts the clock (keys before it are dropped with the preview).
inline void pressX(TelnetCaller& caller) {
  caller.type("X");
  ASSERT_TRUE(caller.pumpUntil([&] { return !caller.terminal().shows("Press X to Start Game."); }))
      << screenOf(caller);
}

/// X, then S 4: the fastest speed.
inline void startTheClock(TelnetCaller& caller) {
  ASSERT_NO_FATAL_FAILURE(pressX(caller));
  caller.type("S");
  ASSERT_TRUE(caller.waitFor("Enter new speed setting.")) << screenOf(caller);
  caller.type("4");
}

/// A level-1 game running at the fastest speed.
inline void startAGame(TelnetCaller& caller) {
  ASSERT_NO_FATAL_FAILURE(chooseLevelOne(caller));
  ASSERT_NO_FATAL_FAILURE(startTheClock(caller));
}

/// The game's end, a key, and the pay the caller was shown.
inline void waitForThePay(TelnetCaller& caller) {
  ASSERT_TRUE(caller.waitFor("GAME OVER!!!", kGameWait)) << screenOf(caller);
  ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
  caller.type(" ");
  ASSERT_TRUE(caller.waitFor("Your Pay This Game Is")) << screenOf(caller);
}

/// A level-1 game at the fastest speed, left to end by itself, to its pay.
inline void playAGame(TelnetCaller& caller) {
  ASSERT_NO_FATAL_FAILURE(startAGame(caller));
  ASSERT_NO_FATAL_FAILURE(waitForThePay(caller));
}

/// T: aircraft `aircraft` takes the heading `heading` (a keypad digit).
inline void turn(TelnetCaller& caller, char aircraft, char heading) {
  caller.type("T");
  ASSERT_TRUE(caller.waitFor("Which aircraft do you wish to turn")) << screenOf(caller);
  caller.type(std::string(1, aircraft));
  ASSERT_TRUE(caller.waitFor("Which direction do you wish to turn aircraft")) << screenOf(caller);
  caller.type(std::string(1, heading));
  ASSERT_TRUE(caller.pumpUntil([&] {
    return !caller.terminal().shows("Which direction do you wish to turn aircraft");
  })) << screenOf(caller);
}

/// A level-1 game flown to a landing, at the usual speed (a tick every four
/// seconds). With the fixed seed aircraft 1 comes in from the east at
/// 8,000 ft: cleared down to 2,000 ft and turned north, then west once it
/// is on row 4, it meets the approach line low enough and lands; aircraft 3
/// is turned west to stay inside, and aircraft 2 touches the northern
/// border after the landing. Four commands: $100 for the landing less $5
/// each. Returns at the pay the caller was shown, $80.
inline void flyALanding(TelnetCaller& caller) {
  ASSERT_NO_FATAL_FAILURE(chooseLevelOne(caller));
  ASSERT_NO_FATAL_FAILURE(pressX(caller));
  ASSERT_NO_FATAL_FAILURE(turn(caller, '1', '8'));
  caller.type("A");
  ASSERT_TRUE(caller.waitFor("Which Aircraft Do You Wish To Climb")) << screenOf(caller);
  caller.type("1");
  ASSERT_TRUE(caller.waitFor("Enter Altitude.")) << screenOf(caller);
  caller.type("20\r");
  ASSERT_TRUE(caller.pumpUntil([&] { return !caller.terminal().shows("Enter Altitude."); }))
      << screenOf(caller);
  ASSERT_NO_FATAL_FAILURE(turn(caller, '3', '4'));
  ASSERT_TRUE(caller.pumpUntil(
      [&] {
        const int row = caller.terminal().find("1--DA");
        return row != 0 && row <= 4;
      },
      kGameWait))
      << "aircraft 1 on its way north" << screenOf(caller);
  ASSERT_NO_FATAL_FAILURE(turn(caller, '1', '4'));
  ASSERT_NO_FATAL_FAILURE(waitForThePay(caller));
  caller.settle();
  const std::string payRow = caller.terminal().row(caller.terminal().find("Your Pay This Game Is"));
  EXPECT_NE(payRow.find("$80"), std::string::npos)
      << "the landing, less four commands" << screenOf(caller);
}

}  // namespace tav::bbs
