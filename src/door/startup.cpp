// doorInit: the runtime takes its copies of the call's facts and of the
// program's texts and settings, sets up the local screen, takes over the line
// and starts the call clock.

#include <algorithm>

#include "door/door_state.h"

namespace tav {

namespace {

void takeTables(Door& door, const DoorContext& call, const DoorTexts& texts,
                const DoorSettings& settings) {
  detail::DoorState& s = door.state();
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
void takeLine(Door& door) {
  detail::DoorState& s = door.state();
  s.port = s.call.port();
  s.graphics = s.call.graphicsLevel();
  s.avatar = s.settings.avatar;
  s.local = s.port == 0 || !s.platform.line;
  // Only an AVATAR terminal turns cyan on a form feed: the local screen and
  // the watchers show the colour the caller's own terminal keeps.
  s.emulator.setFormFeedKeepsColour(s.graphics != GraphicsLevel::kAvatar);
}

// Compact redraws need a terminal that can move its cursor.
void chooseRedraw(Door& door) {
  detail::DoorState& s = door.state();
  const int rate = s.platform.lineRate > 0 ? s.platform.lineRate : s.call.lineRate();
  s.compact =
      !s.local && s.graphics != GraphicsLevel::kAscii && redrawsCompactly(s.platform.redraw, rate);
  if (s.compact) {
    s.callerSync.reset(s.windowRows, s.graphics == GraphicsLevel::kAvatar ? CallerCodes::avatar
                                                                          : CallerCodes::ansi);
    s.callerSync.setLineRate(rate);
  }
}

void startCallClock(Door& door) {
  detail::DoorState& s = door.state();
  s.lastTicks = detail::ticksNow(door);
  s.callStart = s.callClock = s.lastTicks;
  s.callLimit = std::int64_t{detail::callMinutes(door)} * detail::kTicksPerMinute - 18;
  s.lowTimeWarned = false;
  detail::restartInactivity(door);
  detail::noteKey(door);
}

}  // namespace

void doorInit(Door& door, const DoorContext& call, const DoorTexts& texts,
              const DoorSettings& settings) {
  detail::DoorState& s = door.state();
  // A hot key's handler may throw (the game's chat resumes a loop that does
  // not exist yet): the keys read here wait for the first read after it.
  s.holdHotKeys = true;
  struct Release {
    detail::DoorState& s;
    ~Release() { s.holdHotKeys = false; }
  } release{s};
  detail::clearLocalScreen(door);
  takeTables(door, call, texts, settings);
  s.emulator.reset(s.windowRows, s.settings.avatar);
  s.pauseKeysAllowed = true;
  s.ended = false;
  takeLine(door);
  detail::chooseCallerCharset(door);
  chooseRedraw(door);
  detail::holdCallerScrollToWindow(door, true);
  startCallClock(door);
  s.initialized = true;
  doorStatusLine(door);
  doorIdle(door);
  doorCls(door);
}

DoorTexts& doorTexts(Door& door) { return door.state().texts; }

DoorSettings& doorSettings(Door& door) { return door.state().settings; }

const DoorContext& doorCall(Door& door) { return door.state().call; }

GraphicsLevel doorGraphicsLevel(Door& door) { return door.state().graphics; }

int doorWindowRows(Door& door) { return door.state().windowRows; }

}  // namespace tav
