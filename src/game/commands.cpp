/*
 * Runs the dialogues behind the caller's keys during a game and stores their results in GameState.
 * Turn, Altitude and Move Tag share one path: ask for an aircraft, ask for the new value, then
 * store it if the first key named an aircraft. A wrong first key does not cut them short. They
 * wait in ways that keep the game clock going, while Speed and the quick help wait with
 * doorGetKey.
 */
#include "game/commands.h"

#include <algorithm>
#include <array>

#include "door/door.h"
#include "game/aircraft.h"
#include "game/game_loop.h"
#include "game/game_setup.h"
#include "game/radar.h"
#include "text/number_text.h"
#include "text/pc_colours.h"

namespace tav {

namespace {

constexpr std::string_view kTurnAsk = " Which aircraft do you wish to turn ( 1-9 )?";
constexpr std::array<std::string_view, 3> kTurnDirections{
    "Which direction do you wish to turn aircraft ?    7  8  9    ",
    "                                                  4  +  6      ",
    "                                                  1  2  3"};
constexpr std::string_view kAltitudeAsk = "Which Aircraft Do You Wish To Climb or Decend ( 1-9 )?";
constexpr std::string_view kAltitudeEntry =
    "Enter Altitude. (Example 10 = 1000 Ft, 20 = 2000 Ft, 100 = 10,000 Ft) ";
constexpr std::string_view kTagAsk = " Which aircrafts tag do you wish to move ( 1-9 )?";
constexpr std::array<std::string_view, 3> kTagDirections{
    "Which direction do you wish to move tag ?        8",
    "                                              4  +  6",
    "                                                 2"};
constexpr std::string_view kSpeedAsk =
    "Enter new speed setting.  1 = Slow,  2 = Medium,  3 = Fast,  4 = Fastest ";
// Compared as whole texts, so "010" is refused although its number would be right.
constexpr std::array<std::string_view, 12> kAltitudes{"10", "20", "30", "40",  "50",  "60",
                                                      "70", "80", "90", "100", "110", "120"};
// The echo of the altitude entry moves right with every key and stops at the
// screen's last column; no accepted altitude is that long.
constexpr int kAltitudeEchoStart = 71;
// The column is raised before each echo, so keys land in columns 72 to 80: nine of them.
constexpr int kAltitudeEchoLast = 80;

// The aircraft a dialogue's first key names, or nullptr for a number outside
// 1-9: the dialogue then runs to its end and changes nothing.
Aircraft* chosenAircraft(GameState& state, std::string_view key) {
  // keyNumber gives 0 for a key that is no digit, so letters and "0" both end as nullptr.
  int n = keyNumber(key);
  return n >= 1 && n <= kAircraftSlots ? &state.plane(n) : nullptr;
}

// Blanks row 21 only, where the first question stands; each dialogue has cleared the area before
// asking it.
void showDirectionPrompt(const std::array<std::string_view, 3>& lines) {
  doorPrintAt(21, 1, std::string(75, ' '));
  doorColor(kLightCyan, kBlack);
  for (int i = 0; i < 3; ++i) doorPrintAt(21 + i, 1, lines[static_cast<std::size_t>(i)]);
}

// The Altitude entry: every key but Enter is appended and echoed, a
// backspace included; the clock test comes first in each pass.
std::string altitudeEntry(GameState& state) {
  std::string entered;
  int echoColumn = kAltitudeEchoStart;
  for (;;) {
    tickCheck(state);
    doorIdle();
    std::string key = doorPollKey();
    // Enter is tested before anything is appended, so it is never part of the text. Pressed at
    // once it returns "", which matches no altitude.
    if (key == "\r") return entered;
    if (key.empty()) {
      restBetweenPolls(state);
    } else if (echoColumn < kAltitudeEchoLast) {
      // From the tenth key on, keys are neither echoed nor kept, so the text stays what the caller
      // sees.
      entered += key;
      doorPrintAt(22, ++echoColumn, key);
    }
  }
}

}  // namespace

// "0" and a key that is no digit give the same result; a caller that must tell them apart has to
// look at the key itself.
int keyNumber(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0;
}

std::string upperKey(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

void turnCommand(GameState& state) {
  clearMessageArea();
  doorColor(kLightCyan, kBlack);
  doorPrintAt(21, 1, kTurnAsk);
  Aircraft* plane = chosenAircraft(state, upperKey(runningWait(state)));
  showDirectionPrompt(kTurnDirections);
  std::string key = upperKey(runningWait(state));
  int direction = keyNumber(key);
  // The digit is stored as it is, so headings follow the keypad layout of the prompt, with 8 at
  // the top.
  if (plane && key.size() == 1 && isDirection(direction))
    plane->heading = static_cast<std::int16_t>(direction);
  clearMessageArea();
}

void altitudeCommand(GameState& state) {
  clearMessageArea();
  doorColor(kLightCyan, kBlack);
  doorPrintAt(21, 1, kAltitudeAsk);
  Aircraft* plane = chosenAircraft(state, runningWait(state));
  doorColor(kYellow, kBlack);
  doorPrintAt(22, 1, kAltitudeEntry);
  std::string entered = altitudeEntry(state);
  auto accepted = std::find(kAltitudes.begin(), kAltitudes.end(), entered);
  // Only the twelve listed texts reach scanNumber, so the cast cannot overflow. The unit is 100
  // feet: "10" stores 10 for 1000 feet.
  if (plane && accepted != kAltitudes.end())
    plane->assignedAltitude = static_cast<std::int16_t>(scanNumber(entered).magnitude);
  clearMessageArea();
}

void moveTagCommand(GameState& state) {
  clearMessageArea();
  doorColor(kLightCyan, kBlack);
  doorPrintAt(21, 1, kTagAsk);
  Aircraft* plane = chosenAircraft(state, runningWait(state));
  showDirectionPrompt(kTagDirections);
  int direction = keyNumber(runningWait(state));
  // Every other key, Enter included, becomes 8, so a valid aircraft always gets a tag side.
  if (direction != 2 && direction != 4 && direction != 6) direction = 8;
  if (plane) plane->tagDirection = static_cast<std::int16_t>(direction);
  clearMessageArea();
}

// A larger delay is a slower game. With a baseDelay of 2, keys 1 to 4 give 3, 2, 1 and 1: the
// floor of 1 keeps the delay from reaching 0.
int speedDelay(std::string_view key, int baseDelay, int current) {
  if (key == "1") return baseDelay + 1;
  if (key == "2") return baseDelay;
  if (key == "3") return std::max(baseDelay - 1, 1);
  if (key == "4") return std::max(baseDelay - 2, 1);
  return current;
}

void speedCommand(GameState& state, int baseDelay) {
  clearMessageArea();
  doorColor(kYellow, kBlack);
  doorPrintCentred(22, kSpeedAsk);
  // Worked out from baseDelay and not from the delay in force, so pressing 1 twice does not slow
  // the game twice.
  state.tickDelay = static_cast<std::int16_t>(speedDelay(doorGetKey(), baseDelay, state.tickDelay));
}

// The help takes the whole screen, so the game screen is drawn anew and the radar put on it from
// the state, in that order.
std::string quickHelp(const GameState& state) {
  doorCls();
  std::string result;
  doorShowArt("tavqhlp", "A", result, AfterShowing::kReturn);
  std::string key = doorGetKey();
  doorCls();
  drawGameScreen();
  drawRadar(state);
  return key;
}

}  // namespace tav
