// The sysop's status area below the caller's window: written straight into
// the local screen, never through the emulator, never sent to the caller.

#include <algorithm>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::message;
using detail::option;
using detail::state;

namespace {

std::uint8_t statusAttribute() { return static_cast<std::uint8_t>(option(8)); }

void blankRow(int row) {
  detail::writeLocal(row, 1, std::string(kScreenColumns, ' '), statusAttribute());
}

}  // namespace

void doorStatusLine() {
  if (option(17) != 1) return;
  const int rows = state().windowRows;
  for (int row = rows + 1; row <= kScreenRows; ++row) blankRow(row);
  detail::writeLocal(25, 2, message(30), statusAttribute());
  detail::writeLocal(25, option(18), state().local ? message(36) : message(32), statusAttribute());
  if (rows < 24) detail::writeLocal(24, 1, message(24), statusAttribute());
  doorTimeCheck(0);
}

void doorStatusMessage(std::string_view text) {
  blankRow(25);
  const int column = std::max(1, (kScreenColumns - static_cast<int>(text.size())) / 2);
  detail::writeLocal(25, column, text, statusAttribute());
}

}  // namespace tav
