// doorInit: the runtime takes its copies of the call's facts and of the
// program's texts and settings, sets up the local screen, takes over the line
// and starts the call clock.

#include <algorithm>

#include "door/door_state.h"
#include "text/number_text.h"

namespace tav {

using detail::state;

namespace detail {

int numericValue(std::string_view text) {
  // Held well inside an int, so minutes times ticks cannot overflow it.
  const ScannedNumber n =
      scanNumber(text, {.blanks = LeadingBlanks::kSpaces, .sign = true, .limit = 1'000'000'000});
  return static_cast<int>(n.value());
}

}  // namespace detail

namespace {

void takeTables(const DoorContext& call, const DoorTexts& texts, const DoorSettings& settings) {
  detail::DoorState& s = state();
  s.call = call;
  s.texts = texts;
  s.settings = settings;
  s.windowRows = std::max(1, s.settings.windowRows);
  if (s.windowRows > 24) {
    s.windowRows = 25;
    s.settings.statusArea = false;  // no room for a status area
  }
}

// Linux has no FOSSIL driver to probe: a line is always the "UART" type.
void takeLine() {
  detail::DoorState& s = state();
  s.port = detail::numericValue(s.call.portNumber);
  s.graphics = std::clamp(detail::numericValue(s.call.graphicsFlag), 0, 2);
  s.avatar = s.settings.avatar;
  s.local = s.port == 0 || !s.platform.line;
  // Only an AVATAR terminal turns cyan on a form feed: the local screen and
  // the watchers show the colour the caller's own terminal keeps.
  s.emulator.setFormFeedKeepsColour(s.graphics != 2);
}

// Compact redraws need a terminal that can move its cursor.
void chooseRedraw() {
  detail::DoorState& s = state();
  s.compact = !s.local && s.graphics >= 1 &&
              redrawsCompactly(s.platform.redraw, detail::numericValue(s.call.baudText));
  if (s.compact) {
    s.callerSync.reset(s.windowRows, s.graphics == 2 ? CallerCodes::avatar : CallerCodes::ansi);
    s.callerSync.setLineRate(detail::numericValue(s.call.baudText));
  }
}

void startCallClock() {
  detail::DoorState& s = state();
  s.lastTicks = detail::ticksNow();
  s.callStart = s.callClock = s.lastTicks;
  s.callLimit = std::int64_t{detail::callMinutes()} * detail::kTicksPerMinute - 18;
  s.lowTimeWarned = false;
  detail::restartInactivity();
  detail::noteKey();
}

}  // namespace

void doorInit(const DoorContext& call, const DoorTexts& texts, const DoorSettings& settings) {
  detail::DoorState& s = state();
  // A hot key's handler may throw (the game's chat resumes a loop that does
  // not exist yet): the keys read here wait for the first read after it.
  s.holdHotKeys = true;
  struct Release {
    detail::DoorState& s;
    ~Release() { s.holdHotKeys = false; }
  } release{s};
  detail::clearLocalScreen();
  takeTables(call, texts, settings);
  s.emulator.reset(s.windowRows, s.settings.avatar);
  s.pauseKeysAllowed = true;
  s.ended = false;
  takeLine();
  detail::chooseCallerCharset();
  chooseRedraw();
  detail::holdCallerScrollToWindow(true);
  startCallClock();
  s.initialized = true;
  doorStatusLine();
  doorIdle();
  doorCls();
}

DoorTexts& doorTexts() { return state().texts; }

DoorSettings& doorSettings() { return state().settings; }

const DoorContext& doorCall() { return state().call; }

int doorGraphicsLevel() { return state().graphics; }

bool doorIsLocal() { return state().local; }

bool doorRedrawsCompactly() { return state().compact; }

bool doorCallerUsesUtf8() { return state().utf8Line; }

}  // namespace tav
