#pragma once
// The local screen emulator: a byte-at-a-time interpreter of what the door
// sends the caller (ANSI X3.64 as BBS screens use it, ANSI music swallowed,
// AVATAR/0 and AVATAR/0+), drawing into the local Screen. Pure: no I/O, no
// clock. The status rows below the window are never touched by it.

#include <cstdint>
#include <string>
#include <string_view>

#include "door/screen.h"

namespace tav {

class Emulator {
 public:
  /// Attribute 7, parser idle, window columns 1-80 and rows 1..windowRows,
  /// cursor home; `avatarCodes` is option 19.
  void reset(int windowRows, bool avatarCodes);
  /// Interprets one byte.
  void feed(std::uint8_t byte);
  void feed(std::string_view bytes);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  int row() const;
  int column() const;
  std::uint8_t attribute() const;
  void setCursor(int row, int column);
  /// Clears the window in the current attribute and homes the cursor.
  void clearWindow();

 private:
  // The parser, window, AVATAR and music state (owned by emulator.cpp).
  Screen screen_;
};

/// The bytes that turn the terminal showing `last` into one showing `next`:
/// only changed cells, CP437 as UTF-8, PC colours as SGR, then the cursor.
std::string renderScreenDiff(const Screen& last, const Screen& next);
/// The UTF-8 form of a CP437 character.
std::string_view cp437ToUtf8(std::uint8_t character);

}  // namespace tav
