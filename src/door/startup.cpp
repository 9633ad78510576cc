// doorInit and the tables: the runtime takes its copies of the game's
// tables, sets up the local screen, takes over the line and starts the call
// clock.

#include <algorithm>
#include <cctype>

#include "door/door_state.h"

namespace tav {

using detail::state;

namespace detail {

int numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1000000000L);
  return static_cast<int>(negative ? -value : value);
}

}  // namespace detail

namespace {

void copyTables(const DoorMessages& messages, const DoorOptions& options) {
  detail::DoorState& s = state();
  s.messages = messages;
  s.options = options;
  s.windowRows = std::max(1, s.options[6]);
  if (s.windowRows > 24) {
    s.windowRows = 25;
    s.options[17] = 0;  // no room for a status area
  }
}

// Linux has no FOSSIL driver to probe: a line is always the "UART" type.
void takeLine(int lineSelect) {
  detail::DoorState& s = state();
  s.port = detail::numericValue(s.messages[33]);
  s.graphics = std::clamp(detail::numericValue(s.messages[34]), 0, 2);
  s.avatar = s.options[19] == 1;
  s.local = s.port == 0 || lineSelect == -1 || !s.platform.line;
  s.lineType = s.local ? -1 : 0;
}

void startCallClock() {
  detail::DoorState& s = state();
  s.callStart = detail::ticksNow();
  s.lastTicks = s.callStart;
  s.midnightOffset = 0;
  s.callLimit = detail::numericValue(s.messages[35]) * detail::kTicksPerMinute - 18;
  s.lowTimeWarned = false;
  detail::restartInactivity();
}

}  // namespace

void doorInit(const DoorMessages& messages, const DoorOptions& options, int lineSelect,
              int kitOption, std::string_view kitSettings) {
  detail::DoorState& s = state();
  detail::clearLocalScreen();
  copyTables(messages, options);
  s.emulator.reset(s.windowRows, s.options[19] == 1);
  s.inactivityLimit = s.options[3];
  s.pauseKeysAllowed = true;
  s.ended = false;
  takeLine(lineSelect);
  startCallClock();
  s.initialized = true;
  doorStatusLine();
  doorIdle();
  doorCls();
}

void doorSetOption(int n, int value) {
  if (n >= 1 && n <= kOptionCount) state().options[n] = value;
}

void doorSetMessage(int n, std::string_view text) {
  if (n >= 1 && n <= kMessageCount) state().messages[n] = std::string(text);
}

int doorOption(int n) { return detail::option(n); }

const std::string& doorMessage(int n) { return detail::message(n); }

int doorGraphicsLevel() { return state().graphics; }

bool doorIsLocal() { return state().local; }

// Nothing to detect on Linux: the door runs as under plain DOS, and its
// time-slice release is the blocking wait for input.
int doorMultitaskerCode() { return 0; }

std::string doorMultitaskerTag(int code) {
  switch (code) {
    case 1:
      return " (WIN)";
    case 2:
      return "  (DV)";
    case 3:
      return "(DDOS)";
    case 4:
      return " (PCM)";
    case 5:
      return "(OS/2)";
    default:
      return " (DOS)";
  }
}

void doorReleaseTimeSlice() {}

}  // namespace tav
