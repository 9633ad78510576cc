// Output to both sides: the caller's line gets the bytes unchanged, the
// local emulator draws them, and every print runs the call-clock check.

#include <array>
#include <string>

#include "door/door_state.h"
#include "text/pc_colours.h"
#include "text/text_helpers.h"

namespace tav {

using detail::state;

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
void holdCallerScrollToWindow(bool on) {
  const DoorState& s = state();
  if (s.local || s.compact || s.graphics != 1 || s.windowRows >= kScreenRows) return;
  sendRawToCaller(on ? "\x1b[1;" + std::to_string(s.windowRows) + "r" : "\x1b[s\x1b[r\x1b[u");
}

}  // namespace detail

void doorPrint(std::string_view text) {
  detail::sendToCaller(text);
  doorLocalPrint(text);
  doorTimeCheck();
}

void doorPrintLine(std::string_view text) {
  std::string line(text);
  line += detail::kCrLf;
  doorPrint(line);
}

void doorNewLines(int n) {
  for (int i = 0; i < n; ++i) doorPrint(detail::kCrLf);
}

void doorBackspaces(int n) {
  for (int i = 0; i < n; ++i) doorPrint("\b \b");
}

void doorRemotePrint(std::string_view text) { detail::sendRawToCaller(text); }

// The presenter draws the cursor where the emulator left it, so there is no
// separate hardware cursor to move.
void doorLocalPrint(std::string_view text) { state().emulator.feed(text); }

void doorBeep() { doorRemotePrint("\a"); }

void doorColor(int foreground, int background) {
  const int attribute = state().emulator.attribute();
  std::string text;
  if (state().graphics == 2) {
    const int a = background * 16 + foreground;
    if (a != attribute) text = {'\x16', '\x01', static_cast<char>(a)};
  } else if (state().graphics == 1) {
    text = ansiColour(foreground, background, attribute);
  }
  if (!text.empty()) doorPrint(text);
}

void doorLocate(int row, int column) {
  if (state().graphics == 2) {
    doorPrint(std::string{'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)});
  } else if (state().graphics == 1) {
    doorPrint("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  } else {
    // A plain terminal only moves forward: line ends, then blanks.
    doorNewLines(row - state().emulator.row());
    const int current = state().emulator.column();
    if (column > current) doorPrint(repeated(' ', column - current));
  }
}

void doorPrintAt(int row, int column, std::string_view text) {
  doorLocate(row, column);
  doorPrint(text);
}

void doorCls() {
  // ANSI.SYS and BBS terminals home the cursor on ESC[2J; VT-style clients
  // (xterm, PuTTY) do not, so the home is sent too: a screen drawn after a
  // clear starts at the top on both.
  doorPrint(state().graphics == 1 ? "\x1b[0m\x1b[2J\x1b[H" : "\f");
  if (state().compact) state().callerSync.forget();  // a clear redraws everything
  doorTimeCheck();
  doorStatusLine();
}

// The centring is worked out only once the cursor is on the row: an AVATAR
// centring is a move to a row and column, and one built before the move
// would send the text back to the row the cursor came from.
void doorPrintCentred(int row, std::string_view text) {
  doorLocate(row, 1);
  doorPrint(doorCenter(text));
}

std::string doorCenter(std::string_view text) {
  const int n = (80 - static_cast<int>(text.size())) / 2;
  std::string lead;
  if (state().graphics == 2) {
    lead = {'\x16', '\x08', static_cast<char>(state().emulator.row()),
            static_cast<char>(n < 1 ? 1 : n)};
  } else if (state().graphics == 1) {
    // A text of 78 or more characters starts at column 1: no movement, as
    // ESC [ 0 C would still move one column.
    if (n - 1 >= 1) lead = "\x1b[" + std::to_string(n - 1) + "C";
  } else {
    lead = "\r" + repeated(' ', n);
  }
  return lead + std::string(text);
}

}  // namespace tav
