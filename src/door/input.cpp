// Keys from both sides, the caller's cursor keys, line editing and the
// inactivity limit. The local keyboard always comes first.

#include <algorithm>
#include <array>
#include <string>

#include "door/door_state.h"
#include "text/text_helpers.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

bool isExtendedKey(const std::string& key) {
  static const std::array<const std::string*, 7> keys{&kKeyUp,   &kKeyDown, &kKeyRight, &kKeyLeft,
                                                      &kKeyHome, &kKeyEnd,  &kKeyDel};
  return std::any_of(keys.begin(), keys.end(), [&](const std::string* k) { return *k == key; });
}

// The longest a wait for a key sleeps without looking at the clock.
constexpr int kLongestKeyWaitSeconds = 60;

int inactiveSeconds(Door& door) { return detail::secondsSince(door, door.state().inactivityStart); }

// The field is drawn in blanks and the cursor goes back to its start; a plain
// terminal cannot read ESC [ D, so it gets backspaces.
void drawField(Door& door, int length) {
  if (length <= 0) return;
  const std::string back = door.state().graphics == GraphicsLevel::kAscii
                               ? repeated('\b', length)
                               : "\x1b[" + std::to_string(length) + "D";
  doorPrint(door, repeated(' ', length) + back);
}

// One key of a line being typed. NUL (a local extended key) and the other
// control characters do nothing: a line feed after a caller's CR, or a
// terminal code inside a player name that later shows in the bulletins, is
// never what the caller meant to type.
void editLine(Door& door, std::string& line, char c, std::size_t length) {
  if (c == '\x1b') {
    doorBackspaces(door, static_cast<int>(line.size()));
    line.clear();
  } else if (c == '\b' || c == '\x7f') {  // many terminals send DEL for backspace
    if (line.empty()) return;
    line.pop_back();
    doorBackspaces(door, 1);
  } else if (static_cast<unsigned char>(c) >= ' ' && line.size() < length) {
    doorPrint(door, std::string(1, c));
    line += c;
  }
}

}  // namespace

std::string doorPollKey(Door& door) {
  doorTimeCheck(door);
  std::string key = detail::takeLocalKey(door);
  if (key.empty()) key = detail::takeCallerKey(door);
  if (!key.empty()) detail::noteKey(door);
  return key;
}

std::string doorReadKey(Door& door) {
  std::string key = doorPollKey(door);
  if (key == "\x1b") return {};
  if (key.size() == 2) return isExtendedKey(key) ? key : std::string{};
  return key;
}

int doorKeyWaiting(Door& door) {
  doorIdle(door);
  if (detail::localKeyWaiting(door)) return 1;
  if (!detail::callerKeyWaiting(door)) return 0;
  return detail::callerBytesHeld(door) + door.state().platform.line->bytesWaiting();
}

void doorWaitKey(Door& door) {
  detail::restartInactivity(door);
  bool warned = false;
  const int limit = settings(door).inactivitySeconds;
  for (;;) {
    if (doorKeyWaiting(door) != 0) return;
    doorIdle(door);
    const int idle = inactiveSeconds(door);
    doorTimeCheck(door);
    if (idle > limit - 30 && !warned) {
      doorBeep(door);
      doorPrintLine(door, texts(door).inactivityWarning);
      warned = true;
    }
    if (idle > limit) break;
    // Asleep until the next thing due: the warning, the hang-up or a change
    // of the call clock; a key or a hang-up wakes it at once.
    int seconds = std::min(limit - idle + 1, detail::secondsUntilClockChanges(door));
    if (!warned) seconds = std::min(seconds, limit - 30 - idle + 1);
    seconds = std::clamp(seconds, 1, kLongestKeyWaitSeconds);
    detail::waitSlice(door, std::chrono::seconds(seconds - 1) + detail::untilNextSecond(door));
  }
  doorPrintLine(door, texts(door).inactivityHangUp);
  detail::pauseTicks(door, 54);
  doorHangUp(door);
  doorReturnToBbs(door);
}

std::string doorGetKey(Door& door) {
  doorTimeCheck(door);
  for (;;) {
    doorWaitKey(door);
    std::string key = doorPollKey(door);
    if (!key.empty()) return key;
  }
}

void doorInputLine(Door& door, std::string_view prompt, std::string& result, int foreground,
                   int background, int& maxLength) {
  const int attribute = door.state().emulator.attribute();
  doorPrint(door, prompt);
  result.clear();
  const bool upper = maxLength < 0;
  if (upper) maxLength = -maxLength;
  doorColor(door, foreground, background);
  drawField(door, maxLength);
  for (;;) {
    std::string key = doorGetKey(door);
    if (upper) key = upperCase(key);
    if (key[0] == '\r') break;
    editLine(door, result, key[0], static_cast<std::size_t>(maxLength));
  }
  doorColor(door, attribute % 16, attribute / 16);
  doorNewLines(door, 1);
}

void doorPurge(Door& door) {
  detail::dropCallerInput(door);
  detail::dropLocalKeys(door);
}

}  // namespace tav
