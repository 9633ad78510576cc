#include "game/game_loop.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "door/door.h"
#include "game/commands.h"
#include "game/endings.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "game/play_game.h"
#include "game/radar.h"
#include "text/pc_colours.h"

namespace tav {

namespace {

// The longest a game sleeps between passes; the door wakes it sooner when
// the call clock changes, and a key or a hang-up at once.
constexpr std::chrono::seconds kLongestRest{60};

constexpr std::array<std::string_view, 4> kLevelRows{
    "     1      Training         3                   $400           ",
    "     2      Rookie           5                   $600           ",
    "     3      Expert           7                   $800           ",
    "     4      Lunatic          9                   $1000          "};
constexpr std::array<std::string_view, 3> kPreviewLines{
    "PREVIEW TIME!!! Take a few moments before we start to study this.",
    "Now you want to plan out your first several moves BEFORE we start.",
    "Also now is a good time to move your tags. Press X to Start Game."};

void showLevelTable() {
  doorCls();
  doorColor(kRed, kBlack);
  doorPrintCentred(3, "   Level      ID        # of Aircraft     Highest Possible Pay  ");
  doorColor(kYellow, kBlack);
  doorPrintCentred(4, "   -----------------------------------------------------------  ");
  doorColor(kLightCyan, kBlack);
  for (int i = 0; i < 4; ++i) doorPrintCentred(5 + i, kLevelRows[static_cast<std::size_t>(i)]);
  doorColor(kYellow, kBlack);
  doorPrintCentred(10, " At which level would you like to play ? ( 1-4 or [Q]uit )");
}

// The chosen level 1-4, or 0 when the caller quits or the daily limit,
// asked again after a key without meaning, refuses.
int chooseLevel(GameState& state, const ShellHooks& hooks) {
  for (;;) {
    state.moves = 0;
    state.landed = 0;
    state.tooClose = false;
    showLevelTable();
    std::string key = doorGetKey();
    if (key == "q" || key == "Q") return 0;
    if (int level = keyNumber(key); level >= 1 && level <= 4) return level;
    if (!hooks.dailyLimit || !hooks.dailyLimit()) return 0;
  }
}

void showPreview(GameState& state, int baseDelay) {
  state.started = false;
  doorColor(kLightCyan, kBlack);
  for (int i = 0; i < 3; ++i) doorPrintCentred(21 + i, kPreviewLines[static_cast<std::size_t>(i)]);
  state.tickDelay = static_cast<std::int16_t>(baseDelay);
}

std::string commandKey(GameState& state) { return upperKey(runningWait(state)); }

// A or T before the clock runs starts it without taking the tick time, so
// the first tick usually comes at once.
void startWithCommand(GameState& state) {
  if (state.started) return;
  state.started = true;
  tickCheck(state);
}

enum class PassEnd { again, strike };

// One key through the dispatch: the tests are made one after another on the
// same key, and some keys pass through several of them.
PassEnd dispatch(GameState& state, std::string key, int baseDelay) {
  if (key == "H") key = quickHelp(state);
  if (key == "X") {
    if (!state.started) {
      state.started = true;
      state.lastTickTime = gameClockNow();
      tickCheck(state);
      clearMessageArea();
    }
    return PassEnd::again;
  }
  if (key == "S") {
    speedCommand(state, baseDelay);
    tickCheck(state);
    clearMessageArea();
  }
  if (key == "A" || key == "T") {
    startWithCommand(state);
    key == "A" ? altitudeCommand(state) : turnCommand(state);
    ++state.moves;
    return PassEnd::again;
  }
  if (key == "M") {
    moveTagCommand(state);
    drawRadar(state);
    tickCheck(state);
  }
  if (key == "R") {
    drawGameScreen();
    drawRadar(state);
    tickCheck(state);
  }
  if (key == "G") return PassEnd::strike;
  if (!state.started) showPreview(state, baseDelay);
  return PassEnd::again;
}

// Returns when the caller goes on strike; a tick that ends the game throws
// GameEnded out of it.
void commandLoop(GameState& state, int baseDelay) {
  bool fresh = true, redraw = false;
  for (;;) {
    try {
      if (fresh || redraw) {
        drawGameScreen();
        drawRadar(state);
      }
      if (fresh) showPreview(state, baseDelay);
      fresh = redraw = false;
      doorPurge();
      if (dispatch(state, commandKey(state), baseDelay) == PassEnd::strike) return;
    } catch (const ChatResume&) {
      // The sysop's chat took the screen; an interrupted dialogue is dropped.
      redraw = true;
    }
  }
}

// A configured delay below 0 would run a tick at every poll; the fastest
// pace is a tick a second.
int usableDelay(int baseDelay) { return std::max(baseDelay, 0); }

struct InGameScope {
  GameState& state;
  ~InGameScope() { state.inGame = false; }
};

[[noreturn]] void resumeAfterChat(GameState& state) {
  if (state.started) state.lastTickTime = gameClockNow();
  throw ChatResume{};
}

void runChat() {
  // Back to what the caller was doing when the chat ends, however it ends.
  struct Activity {
    std::string before = doorActivity();
    ~Activity() { doorSetActivity(before); }
  } activity;
  doorSetActivity("chat");
  doorCls();
  doorColor(kYellow, kBlue);
  doorPrintLine(
      doorCenter("     THE SYSOP WISHES TO CHAT WITH YOU A MOMENT     {ESC} to Exit Chat    "));
  int colour = kLightRed;
  for (;;) {
    std::string key = doorGetKey();
    doorColor(colour, kBlack);
    if (key[0] != '\0') doorPrint(key);  // a local cursor or function key prints nothing
    if (key == "\r") {
      doorNewLines(1);
      colour = colour == kLightRed ? kYellow : kLightRed;
    }
    if (key == "\x1b") return;
  }
}

}  // namespace

std::int32_t gameClockNow() {
  const LocalTime t = doorTimeNow();
  std::int32_t seconds = t.hour * 3600 + t.minute * 60 + t.second;
  if (t.microsecond >= 500000) ++seconds;
  return seconds % kSecondsPerDay;
}

std::int32_t secondsSince(std::int32_t last, std::int32_t now) {
  return static_cast<std::int32_t>(elapsedOnDayCount(last, now, kSecondsPerDay));
}

void tickCheck(GameState& state) {
  if (!state.started) return;
  if (secondsSince(state.lastTickTime, gameClockNow()) > state.tickDelay) runTick(state);
}

void runTick(GameState& state) {
  if (Ending ending = moveAllAircraft(state); ending != Ending::none) throw GameEnded{ending};
  drawRadar(state);
  state.lastTickTime = gameClockNow();
}

// tickCheck runs a tick once the clock, rounded to the second, is more than
// tickDelay seconds past the last tick: half a second before that second.
// Before the clock runs there is no tick to wake for.
std::chrono::microseconds untilNextTick(const GameState& state) {
  if (!state.started) return kLongestRest;
  constexpr std::int64_t kSecond = 1000000, kDay = std::int64_t{kSecondsPerDay} * kSecond;
  const LocalTime t = doorTimeNow();
  const std::int64_t now = (t.hour * 3600 + t.minute * 60 + t.second) * kSecond + t.microsecond;
  const std::int64_t due =
      (std::int64_t{state.lastTickTime} + state.tickDelay + 1) * kSecond - kSecond / 2;
  std::int64_t left = due - now;
  if (left < -kDay / 2) left += kDay;  // the tick falls after midnight
  if (left > kDay / 2) left -= kDay;
  constexpr std::int64_t kPastTheTick = 1000;
  return std::chrono::microseconds(std::clamp<std::int64_t>(
      left + kPastTheTick, kPastTheTick, std::chrono::microseconds(kLongestRest).count()));
}

void restBetweenPolls(const GameState& state) { doorWaitForInput(untilNextTick(state)); }

std::string runningWait(GameState& state) {
  for (;;) {
    doorIdle();
    std::string key = doorPollKey();
    tickCheck(state);
    if (!key.empty()) return key;
    restBetweenPolls(state);
  }
}

void playPreparedGame(GameState& state, const ShellHooks& hooks, int baseDelay) {
  try {
    commandLoop(state, usableDelay(baseDelay));
  } catch (const GameEnded& ended) {
    endGame(ended.ending, state, hooks);
  }
}

void playGame(GameState& state, const ShellHooks& hooks) {
  InGameScope scope{state};
  doorSetActivity("choosing a level");
  int level = chooseLevel(state, hooks);
  if (level == 0) return;
  doorSetActivity("level " + std::to_string(level) + " game");
  GameRandom random(gameSeed(doorTimeNow()));
  setUpGame(state, level, usableDelay(hooks.baseDelay), random);
  playPreparedGame(state, hooks, hooks.baseDelay);
}

// The runtime holds back F10 while its handler runs, so a chat never opens
// inside another one.
void sysopChat(GameState& state) {
  runChat();
  resumeAfterChat(state);
}

}  // namespace tav
