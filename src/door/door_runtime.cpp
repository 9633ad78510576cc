// A door and the services the runtime's files share.

#include <algorithm>
#include <cmath>

#include "door/door_state.h"
#include "door/real_platform.h"

namespace tav {

// Ready for use even before doorUsePlatform: a failure that prints early
// finds a sane local screen.
Door::Door() : state_(std::make_unique<detail::DoorState>()) {
  state_->emulator.reset(state_->windowRows, state_->avatar);
}

Door::~Door() = default;

namespace detail {

// Without a clock of the platform's, the wall clock (which keeps nothing).
Clock& clock(Door& door) {
  static RealClock wallClock;
  Clock* given = door.state().platform.clock;
  return given ? *given : wallClock;
}

namespace {

void sendToLine(Door& door, std::string_view bytes) {
  DoorState& s = door.state();
  if (!s.utf8Line) return s.platform.line->send(bytes);
  s.callerWire.clear();
  appendUtf8ForCaller(bytes, s.callerWire);
  s.platform.line->send(s.callerWire);
}

bool lineOpen(Door& door) {
  const DoorState& s = door.state();
  return !s.local && !s.ended && s.platform.line;
}

CallerScreenSync::Micros microsOfDay(Door& door) {
  const LocalTime t = clock(door).now();
  return (CallerScreenSync::Micros{t.hour} * 3600 + t.minute * 60 + t.second) * 1000000 +
         t.microsecond;
}

}  // namespace

void sendToCaller(Door& door, std::string_view bytes) {
  if (!lineOpen(door) || door.state().compact) return;
  sendToLine(door, bytes);
}

void sendRawToCaller(Door& door, std::string_view bytes) {
  if (!lineOpen(door)) return;
  updateCaller(door);
  sendToLine(door, bytes);
}

// While the local screen is the sysop's alone (the shell) the caller keeps
// the screen it had.
void updateCaller(Door& door, bool paced) {
  DoorState& s = door.state();
  if (!s.compact || !lineOpen(door) || s.callerHeld) return;
  s.callerUpdate.clear();
  s.callerSync.update(s.emulator.screen(), s.callerUpdate, microsOfDay(door), paced);
  if (!s.callerUpdate.empty()) sendToLine(door, s.callerUpdate);
}

void printUnchecked(Door& door, std::string_view bytes) {
  sendToCaller(door, bytes);
  doorLocalPrint(door, bytes);
}

void flushOutput(Door& door, bool paced) {
  DoorState& s = door.state();
  if (s.ended) return;  // the line is closed and the terminal given back
  updateCaller(door, paced);
  if (s.platform.line && !s.local) s.platform.line->flush();
  if (s.platform.sysop) s.platform.sysop->present(s.emulator.screen());
}

// Every pause of the runtime and the game comes here: the caller sees what
// was printed before it for as long as it lasts.
// On a slow line the screen goes out as the line takes it during the pause
// too: a pause never piles seconds of bytes up in front of the caller.
void pauseTicks(Door& door, int n) {
  flushOutput(door, true);
  if (n <= 0) return;
  auto left = std::chrono::microseconds(std::llround(n * 1e6 / 18.2));
  for (;;) {
    const CallerScreenSync::Micros due = door.state().callerSync.untilDue(microsOfDay(door));
    if (!door.state().compact || due < 0 || std::chrono::microseconds(due) >= left) break;
    const auto step = std::max(std::chrono::microseconds(due), std::chrono::microseconds(1000));
    clock(door).sleep(step);
    left -= step;
    flushOutput(door, true);
  }
  if (left.count() > 0) clock(door).sleep(left);
  // A pause polls nothing: the sysop's side looks for what came meanwhile
  // at the next look for keys.
  if (door.state().platform.sysop) door.state().platform.sysop->notePolled(true);
}

// A wait is where a slow line is kept from falling behind: the caller's
// update goes out as the line can take it, and the wait ends when the line
// can take what is left.
void waitSlice(Door& door, std::chrono::microseconds slice) {
  flushOutput(door, true);
  // Neither descriptor shows what the door has already read from it: the
  // caller's bytes, and the sysop's keys that a look for Alt keys took in
  // together with an ordinary one.
  const DoorState& s = door.state();
  if (!s.callerKey.empty() || !s.callerBytes.empty() || !s.localKeys.empty()) return;
  if (door.state().compact) {
    const CallerScreenSync::Micros due = door.state().callerSync.untilDue(microsOfDay(door));
    if (due >= 0) slice = std::min(slice, std::chrono::microseconds(due));
  }
  blockForInput(door, slice);
}

void blockForInput(Door& door, std::chrono::microseconds slice) {
  DoorState& s = door.state();
  if (s.platform.waitForInput)
    s.platform.waitForInput(slice);
  else
    waitForLineOrSysop(s.local ? nullptr : s.platform.line.get(), s.platform.sysop.get(), slice,
                       clock(door), s.settings.watchCarrier);
}

std::chrono::microseconds untilNextSecond(Door& door) {
  constexpr std::int64_t kPastTheSecond = 1000;
  return std::chrono::microseconds(1000000 - clock(door).now().microsecond + kPastTheSecond);
}

std::int32_t ticksNow(Door& door) { return clock(door).ticks(); }

// The call clock adds up the ticks seen between readings by the one rule of
// elapsed time (elapsedOnDayCount): a midnight adds a day of ticks, a wall
// clock set back a little adds nothing. Adding up steps, rather than taking
// one difference from the start, keeps a sysop's extra minutes (which move
// callStart) from ever reading as a midnight.
std::int64_t callElapsed(Door& door) {
  DoorState& s = door.state();
  const std::int32_t now = ticksNow(door);
  s.callClock += elapsedOnDayCount(s.lastTicks, now, kTickDay);
  s.lastTicks = now;
  return s.callClock - s.callStart;
}

// The inactivity clock counts real seconds: BIOS ticks divided by 18 run
// about one percent fast and would hang up a second before the limit.
std::int32_t secondsNow(Door& door) { return clock(door).secondsOfDay(); }

std::int32_t secondsSince(Door& door, std::int32_t start) {
  return static_cast<std::int32_t>(elapsedOnDayCount(start, secondsNow(door), kSecondsPerDay));
}

std::int32_t callMinutes(Door& door) {
  return std::clamp(door.state().call.minutes(), -kMostCallMinutes, kMostCallMinutes);
}

void restartInactivity(Door& door) { door.state().inactivityStart = secondsNow(door); }

namespace {

bool isHotKey(const LocalKey& key) {
  return !key.alt && (key.key == kKeyF1 || key.key == kKeyF2 || key.key == kKeyF10);
}

// A key's handler does not run again while it runs (the game's F10 chat
// reads F10 as an ordinary key), but the other hot keys still work there.
bool hotKeyActive(Door& door, const std::string& key) {
  const auto& active = door.state().activeHotKeys;
  return std::find(active.begin(), active.end(), key) != active.end();
}

void runHotKey(Door& door, const std::string& key) {
  auto& active = door.state().activeHotKeys;
  active.push_back(key);
  struct Guard {
    std::vector<std::string>& active;
    ~Guard() { active.pop_back(); }
  } guard{active};
  auto handler = door.state().hotKeys;  // the handler may replace itself
  handler(key);
}

}  // namespace

void pumpLocalKeys(Door& door) {
  DoorState& s = door.state();
  if (!s.platform.sysop || s.inShell) return;
  while (!s.holdHotKeys && !s.heldHotKeys.empty()) {
    const std::string key = s.heldHotKeys.front();
    s.heldHotKeys.erase(s.heldHotKeys.begin());
    if (s.hotKeys && !hotKeyActive(door, key)) runHotKey(door, key);
  }
  // Keys beyond the bound stay in the terminal until the door has used some.
  while (s.localKeys.size() < kLocalKeyBound && s.platform.sysop->keyWaiting()) {
    LocalKey key = s.platform.sysop->readKey();
    if (key.key.empty() && !key.alt) break;
    if (isHotKey(key) && s.hotKeys && !hotKeyActive(door, key.key)) {
      if (s.holdHotKeys)
        s.heldHotKeys.push_back(std::move(key.key));
      else
        runHotKey(door, key.key);
      continue;
    }
    s.localKeys.push_back(std::move(key));
  }
}

bool localKeyWaiting(Door& door) {
  pumpLocalKeys(door);
  for (const LocalKey& key : door.state().localKeys)
    if (!key.alt) return true;
  return false;
}

std::string takeLocalKey(Door& door) {
  pumpLocalKeys(door);
  auto& keys = door.state().localKeys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (it->alt) continue;
    std::string key = std::move(it->key);
    keys.erase(it);
    return key;
  }
  return {};
}

LocalKey takeAltKey(Door& door) {
  pumpLocalKeys(door);
  auto& keys = door.state().localKeys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (!it->alt) continue;
    LocalKey key = std::move(*it);
    keys.erase(it);
    return key;
  }
  return {};
}

void dropLocalKeys(Door& door) {
  DoorState& s = door.state();
  do {
    s.localKeys.clear();
    pumpLocalKeys(door);
  } while (!s.localKeys.empty());
}

void writeLocal(Door& door, int row, int column, std::string_view text, std::uint8_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  Screen& screen = door.state().emulator.screen();
  for (char ch : text) {
    if (column > kScreenColumns) break;
    if (column >= 1) screen.at(row, column) = Cell{static_cast<std::uint8_t>(ch), attribute};
    ++column;
  }
}

void clearLocalScreen(Door& door) {
  Screen& screen = door.state().emulator.screen();
  screen.cells.fill(Cell{});
  door.state().emulator.setCursor(1, 1);
}

}  // namespace detail

void doorUsePlatform(Door& door, DoorPlatform platform) {
  detail::DoorState& s = door.state();
  s = detail::DoorState{};
  s.platform = std::move(platform);
  s.emulator.reset(s.windowRows, s.avatar);
}

LocalTime doorTimeNow(Door& door) { return detail::clock(door).now(); }

std::string doorDateText(Door& door) { return detail::clock(door).dateText(); }

std::string doorTimeText(Door& door) { return detail::clock(door).timeText(); }

void doorPause(Door& door, int ticks) { detail::pauseTicks(door, ticks); }

void doorSetHotKeyHandler(Door& door, std::function<void(const std::string& key)> handler) {
  door.state().hotKeys = std::move(handler);
}

// Never past the next change of the call clock: the status clock and the
// time limit are looked at when the wait ends.
void doorWaitForInput(Door& door, std::chrono::microseconds slice) {
  detail::pumpLocalKeys(door);
  const auto untilClockChanges = std::chrono::seconds(detail::secondsUntilClockChanges(door) - 1) +
                                 detail::untilNextSecond(door);
  detail::waitSlice(door, std::min<std::chrono::microseconds>(slice, untilClockChanges));
}

}  // namespace tav
