// Output to both sides: the caller's line gets the bytes unchanged, the
// local emulator draws them, and every print runs the call-clock check.

#include <array>
#include <string>

#include "door/door_state.h"
#include "text/pc_colours.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

char ansiDigit(int colour) { return static_cast<char>('0' + ansiColourOf(colour)); }

std::string foregroundText(int colour) {
  return std::string(detail::kEsc) + "[3" + ansiDigit(colour) + "m";
}

std::string backgroundText(int colour) {
  return std::string(detail::kEsc) + "[4" + ansiDigit(colour) + "m";
}

std::string ansiColour(int f, int b, int attribute) {
  const int current = attribute % 16, currentBackground = attribute / 16;
  std::string text;
  bool reset = false;
  if (f != current) {
    if (current <= 7 && f >= 8) text += "\x1b[1m";
    if (current >= 8 && f <= 7) {
      text += detail::kResetText;
      reset = true;
    }
    text += foregroundText(f);
  }
  if (b != currentBackground || (reset && b != 0)) text += backgroundText(b);
  return text;
}

}  // namespace

namespace detail {

// The caller's terminal scrolls at its own last row (24, or 25) while the
// door's window ends above it: after scrolled text every absolute position
// would be a row or two off. A scroll region keeps the two in step. Compact
// redraws place every cell themselves and never scroll the caller.
void holdCallerScrollToWindow(Door& door, bool on) {
  const DoorState& s = door.state();
  if (s.local || s.compact || s.graphics != GraphicsLevel::kAnsi || s.windowRows >= kScreenRows)
    return;
  sendRawToCaller(door, on ? "\x1b[1;" + std::to_string(s.windowRows) + "r" : "\x1b[s\x1b[r\x1b[u");
}

}  // namespace detail

void doorPrint(Door& door, std::string_view text) {
  detail::sendToCaller(door, text);
  doorLocalPrint(door, text);
  doorTimeCheck(door);
}

void doorPrintLine(Door& door, std::string_view text) {
  std::string line(text);
  line += detail::kCrLf;
  doorPrint(door, line);
}

void doorNewLines(Door& door, int n) {
  for (int i = 0; i < n; ++i) doorPrint(door, detail::kCrLf);
}

void doorBackspaces(Door& door, int n) {
  for (int i = 0; i < n; ++i) doorPrint(door, "\b \b");
}

void doorRemotePrint(Door& door, std::string_view text) { detail::sendRawToCaller(door, text); }

// The presenter draws the cursor where the emulator left it, so there is no
// separate hardware cursor to move.
void doorLocalPrint(Door& door, std::string_view text) { door.state().emulator.feed(text); }

void doorBeep(Door& door) { doorRemotePrint(door, "\a"); }

void doorColor(Door& door, int foreground, int background) {
  const int attribute = door.state().emulator.attribute();
  std::string text;
  if (door.state().graphics == GraphicsLevel::kAvatar) {
    const int a = background * 16 + foreground;
    if (a != attribute) text = {'\x16', '\x01', static_cast<char>(a)};
  } else if (door.state().graphics == GraphicsLevel::kAnsi) {
    text = ansiColour(foreground, background, attribute);
  }
  if (!text.empty()) doorPrint(door, text);
}

void doorLocate(Door& door, int row, int column) {
  if (door.state().graphics == GraphicsLevel::kAvatar) {
    doorPrint(door, std::string{'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)});
  } else if (door.state().graphics == GraphicsLevel::kAnsi) {
    doorPrint(door, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  } else {
    // A plain terminal only moves forward: line ends, then blanks.
    doorNewLines(door, row - door.state().emulator.row());
    const int current = door.state().emulator.column();
    if (column > current) doorPrint(door, repeated(' ', column - current));
  }
}

void doorPrintAt(Door& door, int row, int column, std::string_view text) {
  doorLocate(door, row, column);
  doorPrint(door, text);
}

void doorCls(Door& door) {
  // ANSI.SYS and BBS terminals home the cursor on ESC[2J; VT-style clients
  // (xterm, PuTTY) do not, so the home is sent too: a screen drawn after a
  // clear starts at the top on both.
  doorPrint(door, door.state().graphics == GraphicsLevel::kAnsi ? "\x1b[0m\x1b[2J\x1b[H" : "\f");
  if (door.state().compact) door.state().callerSync.forget();  // a clear redraws everything
  doorTimeCheck(door);
  doorStatusLine(door);
}

// The centring is worked out only once the cursor is on the row: an AVATAR
// centring is a move to a row and column, and one built before the move
// would send the text back to the row the cursor came from.
void doorPrintCentred(Door& door, int row, std::string_view text) {
  doorLocate(door, row, 1);
  doorPrint(door, doorCenter(door, text));
}

std::string doorCenter(Door& door, std::string_view text) {
  const int n = (80 - static_cast<int>(text.size())) / 2;
  std::string lead;
  if (door.state().graphics == GraphicsLevel::kAvatar) {
    lead = {'\x16', '\x08', static_cast<char>(door.state().emulator.row()),
            static_cast<char>(n < 1 ? 1 : n)};
  } else if (door.state().graphics == GraphicsLevel::kAnsi) {
    // A text of 78 or more characters starts at column 1: no movement, as
    // ESC [ 0 C would still move one column.
    if (n - 1 >= 1) lead = "\x1b[" + std::to_string(n - 1) + "C";
  } else {
    lead = "\r" + repeated(' ', n);
  }
  return lead + std::string(text);
}

}  // namespace tav
