// The door state and the services the runtime's files share.

#include "door/door_state.h"

#include <algorithm>
#include <cmath>

#include "door/real_platform.h"

namespace tav {

namespace detail {

// Ready for use even before doorUsePlatform: a failure that prints early
// finds a sane local screen.
DoorState& state() {
  static DoorState instance = [] {
    DoorState s;
    s.emulator.reset(s.windowRows, s.avatar);
    return s;
  }();
  return instance;
}

Clock& clock() {
  static RealClock fallback;
  Clock* given = state().platform.clock;
  return given ? *given : fallback;
}

namespace {

void sendToLine(std::string_view bytes) {
  DoorState& s = state();
  if (!s.utf8Line) return s.platform.line->send(bytes);
  s.callerWire.clear();
  appendUtf8ForCaller(bytes, s.callerWire);
  s.platform.line->send(s.callerWire);
}

bool lineOpen() {
  const DoorState& s = state();
  return !s.local && !s.ended && s.platform.line;
}

CallerScreenSync::Micros microsOfDay() {
  const LocalTime t = clock().now();
  return (CallerScreenSync::Micros{t.hour} * 3600 + t.minute * 60 + t.second) * 1000000 +
         t.microsecond;
}

}  // namespace

void sendToCaller(std::string_view bytes) {
  if (!lineOpen() || state().compact) return;
  sendToLine(bytes);
}

void sendRawToCaller(std::string_view bytes) {
  if (!lineOpen()) return;
  updateCaller();
  sendToLine(bytes);
}

// While the local screen is the sysop's alone (the shell) the caller keeps
// the screen it had.
void updateCaller(bool paced) {
  DoorState& s = state();
  if (!s.compact || !lineOpen() || s.callerHeld) return;
  s.callerUpdate.clear();
  s.callerSync.update(s.emulator.screen(), s.callerUpdate, microsOfDay(), paced);
  if (!s.callerUpdate.empty()) sendToLine(s.callerUpdate);
}

void printUnchecked(std::string_view bytes) {
  sendToCaller(bytes);
  doorLocalPrint(bytes);
}

void flushOutput(bool paced) {
  DoorState& s = state();
  if (s.ended) return;  // the line is closed and the terminal given back
  updateCaller(paced);
  if (s.platform.line && !s.local) s.platform.line->flush();
  if (s.platform.sysop) s.platform.sysop->present(s.emulator.screen());
}

// Every pause of the runtime and the game comes here: the caller sees what
// was printed before it for as long as it lasts.
// On a slow line the screen goes out as the line takes it during the pause
// too: a pause never piles seconds of bytes up in front of the caller.
void pauseTicks(int n) {
  flushOutput(true);
  if (n <= 0) return;
  auto left = std::chrono::microseconds(std::llround(n * 1e6 / 18.2));
  for (;;) {
    const CallerScreenSync::Micros due = state().callerSync.untilDue(microsOfDay());
    if (!state().compact || due < 0 || std::chrono::microseconds(due) >= left) break;
    const auto step = std::max(std::chrono::microseconds(due), std::chrono::microseconds(1000));
    clock().sleep(step);
    left -= step;
    flushOutput(true);
  }
  if (left.count() > 0) clock().sleep(left);
}

// A wait is where a slow line is kept from falling behind: the caller's
// update goes out as the line can take it, and the wait ends when the line
// can take what is left.
void waitSlice(std::chrono::microseconds slice) {
  flushOutput(true);
  // The line's descriptor does not show bytes already read from it.
  if (!state().callerKey.empty() || !state().callerBytes.empty()) return;
  if (state().compact) {
    const CallerScreenSync::Micros due = state().callerSync.untilDue(microsOfDay());
    if (due >= 0) slice = std::min(slice, std::chrono::microseconds(due));
  }
  blockForInput(slice);
}

void blockForInput(std::chrono::microseconds slice) {
  DoorState& s = state();
  if (s.platform.waitForInput)
    s.platform.waitForInput(slice);
  else
    waitForLineOrSysop(s.local ? nullptr : s.platform.line.get(), s.platform.sysop.get(), slice,
                       clock(), s.settings.watchCarrier);
}

std::chrono::microseconds untilNextSecond() {
  constexpr std::int64_t kPastTheSecond = 1000;
  return std::chrono::microseconds(1000000 - clock().now().microsecond + kPastTheSecond);
}

std::int32_t ticksNow() { return clock().ticks(); }

// The call clock adds up the ticks seen between readings by the one rule of
// elapsed time (elapsedOnDayCount): a midnight adds a day of ticks, a wall
// clock set back a little adds nothing. Adding up steps, rather than taking
// one difference from the start, keeps a sysop's extra minutes (which move
// callStart) from ever reading as a midnight.
std::int64_t callElapsed() {
  DoorState& s = state();
  const std::int32_t now = ticksNow();
  s.callClock += elapsedOnDayCount(s.lastTicks, now, kTickDay);
  s.lastTicks = now;
  return s.callClock - s.callStart;
}

// The inactivity clock counts real seconds: BIOS ticks divided by 18 run
// about one percent fast and would hang up a second before the limit.
std::int32_t secondsNow() { return clock().secondsOfDay(); }

std::int32_t secondsSince(std::int32_t start) {
  return static_cast<std::int32_t>(elapsedOnDayCount(start, secondsNow(), kSecondsPerDay));
}

std::int32_t callMinutes() {
  return std::clamp(numericValue(state().call.minutesLeft), -kMostCallMinutes, kMostCallMinutes);
}

void restartInactivity() { state().inactivityStart = secondsNow(); }

namespace {

bool isHotKey(const LocalKey& key) {
  return !key.alt && (key.key == kKeyF1 || key.key == kKeyF2 || key.key == kKeyF10);
}

// A key's handler does not run again while it runs (the game's F10 chat
// reads F10 as an ordinary key), but the other hot keys still work there.
bool hotKeyActive(const std::string& key) {
  const auto& active = state().activeHotKeys;
  return std::find(active.begin(), active.end(), key) != active.end();
}

void runHotKey(const std::string& key) {
  auto& active = state().activeHotKeys;
  active.push_back(key);
  struct Guard {
    std::vector<std::string>& active;
    ~Guard() { active.pop_back(); }
  } guard{active};
  auto handler = state().hotKeys;  // the handler may replace itself
  handler(key);
}

}  // namespace

void pumpLocalKeys() {
  DoorState& s = state();
  if (!s.platform.sysop || s.inShell) return;
  while (!s.holdHotKeys && !s.heldHotKeys.empty()) {
    const std::string key = s.heldHotKeys.front();
    s.heldHotKeys.erase(s.heldHotKeys.begin());
    if (s.hotKeys && !hotKeyActive(key)) runHotKey(key);
  }
  // Keys beyond the bound stay in the terminal until the door has used some.
  while (s.localKeys.size() < kLocalKeyBound && s.platform.sysop->keyWaiting()) {
    LocalKey key = s.platform.sysop->readKey();
    if (key.key.empty() && !key.alt) break;
    if (isHotKey(key) && s.hotKeys && !hotKeyActive(key.key)) {
      if (s.holdHotKeys)
        s.heldHotKeys.push_back(std::move(key.key));
      else
        runHotKey(key.key);
      continue;
    }
    s.localKeys.push_back(std::move(key));
  }
}

bool localKeyWaiting() {
  pumpLocalKeys();
  for (const LocalKey& key : state().localKeys)
    if (!key.alt) return true;
  return false;
}

std::string takeLocalKey() {
  pumpLocalKeys();
  auto& keys = state().localKeys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (it->alt) continue;
    std::string key = std::move(it->key);
    keys.erase(it);
    return key;
  }
  return {};
}

LocalKey takeAltKey() {
  pumpLocalKeys();
  auto& keys = state().localKeys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (!it->alt) continue;
    LocalKey key = std::move(*it);
    keys.erase(it);
    return key;
  }
  return {};
}

void dropLocalKeys() {
  DoorState& s = state();
  do {
    s.localKeys.clear();
    pumpLocalKeys();
  } while (!s.localKeys.empty());
}

void writeLocal(int row, int column, std::string_view text, std::uint8_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  Screen& screen = state().emulator.screen();
  for (char ch : text) {
    if (column > kScreenColumns) break;
    if (column >= 1) screen.at(row, column) = Cell{static_cast<std::uint8_t>(ch), attribute};
    ++column;
  }
}

void clearLocalScreen() {
  Screen& screen = state().emulator.screen();
  screen.cells.fill(Cell{});
  state().emulator.setCursor(1, 1);
}

}  // namespace detail

void doorUsePlatform(DoorPlatform platform) {
  detail::DoorState& s = detail::state();
  s = detail::DoorState{};
  s.platform = std::move(platform);
  s.emulator.reset(s.windowRows, s.avatar);
}

LocalTime doorTimeNow() { return detail::clock().now(); }

std::string doorDateText() { return detail::clock().dateText(); }

std::string doorTimeText() { return detail::clock().timeText(); }

void doorPause(int ticks) { detail::pauseTicks(ticks); }

const Screen& doorLocalScreen() { return detail::state().emulator.screen(); }

void doorSetHotKeyHandler(std::function<void(const std::string& key)> handler) {
  detail::state().hotKeys = std::move(handler);
}

void doorFlush() { detail::flushOutput(); }

// Never past the next change of the call clock: the status clock and the
// time limit are looked at when the wait ends.
void doorWaitForInput(std::chrono::microseconds slice) {
  detail::pumpLocalKeys();
  const auto untilClockChanges =
      std::chrono::seconds(detail::secondsUntilClockChanges() - 1) + detail::untilNextSecond();
  detail::waitSlice(std::min<std::chrono::microseconds>(slice, untilClockChanges));
}

}  // namespace tav
