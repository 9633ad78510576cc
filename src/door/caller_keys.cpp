// The caller's keys. Terminals send function and cursor keys as escape
// sequences; read byte by byte, ESC O P (F1 on xterm) would be the letter P
// that starts a game and ESC O Q the Q that leaves the door. So a sequence
// is read whole with the sysop terminal's decoder and becomes the key it
// names where the door has one, else nothing. Alt keys do not exist for a
// caller: ESC and a letter stay ESC and the letter.

#include <algorithm>
#include <array>
#include <utility>

#include "door/door_state.h"
#include "door/terminal/terminal_sysop.h"

namespace tav::detail {

namespace {

// Caller bytes the door holds at most; the rest wait in the line.
constexpr std::size_t kCallerByteBound = 64;
// How long the door waits for the byte after an ESC before taking the ESC
// as the Escape key, and for each further byte of a sequence once one has
// begun. A terminal sends a sequence in one write; the longer bound only
// covers a line that splits it.
constexpr std::chrono::microseconds kEscapeSlice{20000};
constexpr int kLoneEscapeSlices = 5;  // 0.1 s
constexpr int kSequenceSlices = 25;   // 0.5 s

// What ANSI-BBS terminals send for End; to the sysop terminal's decoder it
// is no key.
constexpr std::string_view kAnsiEnd = "\x1b[K";

bool callerKeyOfTheDoor(const std::string& key) {
  static const std::array<const std::string*, 7> keys{&kKeyUp,   &kKeyDown, &kKeyRight, &kKeyLeft,
                                                      &kKeyHome, &kKeyEnd,  &kKeyDel};
  return std::any_of(keys.begin(), keys.end(), [&](const std::string* k) { return *k == key; });
}

bool lineUsable(Door& door) {
  const DoorState& s = door.state();
  return !s.local && !s.ended && s.platform.line;
}

// One byte from the line into the held bytes; false when none came (a
// UTF-8 character may take several bytes before it counts).
bool pullCallerByte(Door& door) {
  DoorState& s = door.state();
  if (!lineUsable(door) || s.callerBytes.size() >= kCallerByteBound) return false;
  const std::size_t before = s.callerBytes.size();
  Line& line = *s.platform.line;
  while (s.callerBytes.size() == before && line.bytesWaiting() > 0) {
    const auto byte = static_cast<char>(line.readByte());
    if (s.utf8Line)
      s.utf8Keys.feed(byte, s.callerBytes);
    else
      s.callerBytes += byte;
  }
  return s.callerBytes.size() > before;
}

// Waits up to `slices` for one more caller byte. The wait is a short sleep
// rather than a wait for input, which the sysop's keyboard would cut short;
// what was printed before it goes out first.
bool awaitCallerByte(Door& door, int slices) {
  for (int i = 0; i < slices; ++i) {
    if (pullCallerByte(door)) return true;
    flushOutput(door);
    clock(door).sleep(kEscapeSlice);
  }
  return pullCallerByte(door);
}

// Reads the sequence that begins with the held ESC; the key it names, or
// empty when it names none of the door's. Used bytes are taken off.
std::string escapeKey(Door& door) {
  std::string& held = door.state().callerBytes;
  while (held.size() < kAnsiEnd.size() && pullCallerByte(door)) {
  }
  if (held.rfind(kAnsiEnd, 0) == 0) {
    held.erase(0, kAnsiEnd.size());
    return kKeyEnd;
  }
  DecodedKey decoded = decodeLocalKey(held, false);
  while (decoded.consumed == 0) {
    const bool more = awaitCallerByte(door, held.size() == 1 ? kLoneEscapeSlices : kSequenceSlices);
    decoded = decodeLocalKey(held, !more);
  }
  if (decoded.key.alt) decoded = DecodedKey{1, LocalKey{std::string(1, '\x1b'), false, 0}};
  held.erase(0, std::min(decoded.consumed, held.size()));
  const std::string& key = decoded.key.key;
  if (key.size() == 2 && key[0] == '\0') return callerKeyOfTheDoor(key) ? key : std::string{};
  return key;
}

// The rest of a cursor report the start-up question cut off when its time
// ran out: digits and ";" up to the closing "R". True when the front byte
// was one of them (and is gone).
bool droppedReportTail(Door& door) {
  DoorState& s = door.state();
  if (!s.reportTailDue) return false;
  const char front = s.callerBytes.front();
  const bool inTail = (front >= '0' && front <= '9') || front == ';' || front == 'R';
  s.reportTailDue = inTail && front != 'R';
  if (inTail) s.callerBytes.erase(0, 1);
  return inTail;
}

// Decodes held bytes until a key is ready or nothing is left.
bool decodeCallerKey(Door& door) {
  DoorState& s = door.state();
  while (s.callerKey.empty()) {
    if (s.callerBytes.empty() && !pullCallerByte(door)) return false;
    if (droppedReportTail(door)) continue;
    if (s.callerBytes.front() != '\x1b') {
      s.callerKey = s.callerBytes.substr(0, 1);
      s.callerBytes.erase(0, 1);
    } else {
      s.callerKey = escapeKey(door);
    }
  }
  return true;
}

}  // namespace

bool callerKeyWaiting(Door& door) { return lineUsable(door) && decodeCallerKey(door); }

std::string takeCallerKey(Door& door) {
  if (!callerKeyWaiting(door)) return {};
  return std::exchange(door.state().callerKey, std::string{});
}

int callerBytesHeld(Door& door) {
  const DoorState& s = door.state();
  return static_cast<int>(s.callerBytes.size()) + (s.callerKey.empty() ? 0 : 1);
}

void dropCallerInput(Door& door) {
  DoorState& s = door.state();
  s.callerBytes.clear();
  s.callerKey.clear();
  s.utf8Keys.reset();
  if (lineUsable(door)) s.platform.line->flushInput();
}

}  // namespace tav::detail
