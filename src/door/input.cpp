// Keys from both sides, the caller's cursor keys, line editing and the
// inactivity limit. The local keyboard always comes first.

#include <algorithm>
#include <array>
#include <string>

#include "door/door_state.h"
#include "text/text_helpers.h"

namespace tav {

using detail::settings;
using detail::state;
using detail::texts;

namespace {

bool isExtendedKey(const std::string& key) {
  static const std::array<const std::string*, 7> keys{&kKeyUp,   &kKeyDown, &kKeyRight, &kKeyLeft,
                                                      &kKeyHome, &kKeyEnd,  &kKeyDel};
  return std::any_of(keys.begin(), keys.end(), [&](const std::string* k) { return *k == key; });
}

// The longest a wait for a key sleeps without looking at the clock.
constexpr int kLongestKeyWaitSeconds = 60;

int inactiveSeconds() { return detail::secondsSince(state().inactivityStart); }

// The field is drawn in blanks and the cursor goes back to its start; a plain
// terminal cannot read ESC [ D, so it gets backspaces.
void drawField(int length) {
  if (length <= 0) return;
  const std::string back =
      state().graphics == 0 ? repeated('\b', length) : "\x1b[" + std::to_string(length) + "D";
  doorPrint(repeated(' ', length) + back);
}

// One key of a line being typed. NUL (a local extended key) and the other
// control characters do nothing: a line feed after a caller's CR, or a
// terminal code inside a player name that later shows in the bulletins, is
// never what the caller meant to type.
void editLine(std::string& line, char c, std::size_t length) {
  if (c == '\x1b') {
    doorBackspaces(static_cast<int>(line.size()));
    line.clear();
  } else if (c == '\b' || c == '\x7f') {  // many terminals send DEL for backspace
    if (line.empty()) return;
    line.pop_back();
    doorBackspaces(1);
  } else if (static_cast<unsigned char>(c) >= ' ' && line.size() < length) {
    doorPrint(std::string(1, c));
    line += c;
  }
}

}  // namespace

std::string doorPollKey() {
  doorTimeCheck();
  std::string key = detail::takeLocalKey();
  if (key.empty()) key = detail::takeCallerKey();
  if (!key.empty()) detail::noteKey();
  return key;
}

std::string doorReadKey() {
  std::string key = doorPollKey();
  if (key == "\x1b") return {};
  if (key.size() == 2) return isExtendedKey(key) ? key : std::string{};
  return key;
}

int doorKeyWaiting() {
  doorIdle();
  if (detail::localKeyWaiting()) return 1;
  if (!detail::callerKeyWaiting()) return 0;
  return detail::callerBytesHeld() + state().platform.line->bytesWaiting();
}

void doorWaitKey() {
  detail::restartInactivity();
  bool warned = false;
  const int limit = settings().inactivitySeconds;
  for (;;) {
    if (doorKeyWaiting() != 0) return;
    doorIdle();
    const int idle = inactiveSeconds();
    doorTimeCheck();
    if (idle > limit - 30 && !warned) {
      doorBeep();
      doorPrintLine(texts().inactivityWarning);
      warned = true;
    }
    if (idle > limit) break;
    // Asleep until the next thing due: the warning, the hang-up or a change
    // of the call clock; a key or a hang-up wakes it at once.
    int seconds = std::min(limit - idle + 1, detail::secondsUntilClockChanges());
    if (!warned) seconds = std::min(seconds, limit - 30 - idle + 1);
    seconds = std::clamp(seconds, 1, kLongestKeyWaitSeconds);
    detail::waitSlice(std::chrono::seconds(seconds - 1) + detail::untilNextSecond());
  }
  doorPrintLine(texts().inactivityHangUp);
  detail::pauseTicks(54);
  doorHangUp();
  doorReturnToBbs();
}

std::string doorGetKey() {
  doorTimeCheck();
  for (;;) {
    doorWaitKey();
    std::string key = doorPollKey();
    if (!key.empty()) return key;
  }
}

void doorInputLine(std::string_view prompt, std::string& result, int foreground, int background,
                   int& maxLength) {
  const int attribute = state().emulator.attribute();
  doorPrint(prompt);
  result.clear();
  const bool upper = maxLength < 0;
  if (upper) maxLength = -maxLength;
  doorColor(foreground, background);
  drawField(maxLength);
  for (;;) {
    std::string key = doorGetKey();
    if (upper) key = upperCase(key);
    if (key[0] == '\r') break;
    editLine(result, key[0], static_cast<std::size_t>(maxLength));
  }
  doorColor(attribute % 16, attribute / 16);
  doorNewLines(1);
}

void doorPurge() {
  detail::dropCallerInput();
  detail::dropLocalKeys();
}

}  // namespace tav
