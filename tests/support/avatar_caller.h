#pragma once
// An AVATAR caller's terminal for tests: the bytes the caller received,
// rendered by an AVATAR/0+ terminal (the door's own emulator, fed only what
// went down the line), and a check of every centring in them.

#include <string>
#include <string_view>

#include "door/screen/screen.h"
#include "support/screen_text.h"

namespace tav::testing {

/// The caller's screen once `bytes` have arrived (rows 1-23 the window).
Screen avatarCallerScreen(std::string_view bytes);
/// The caller's screen at the moment the first `text` in `bytes` had
/// arrived in full; an empty screen when `text` was never sent.
Screen avatarScreenWhenSent(std::string_view bytes, std::string_view text);
/// A line for each move to column 1 of a row that is directly followed by
/// a move to another row: a centring built before the cursor reached its
/// row. Empty when every centring names the row the cursor is on.
std::string centringsOffTheirRow(std::string_view bytes);

}  // namespace tav::testing
