// The sysop's status area below the caller's window: written straight into
// the local screen, never through the emulator, never sent to the caller.

#include <algorithm>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::state;
using detail::texts;

namespace {

std::uint8_t statusAttribute() { return settings().statusAttribute; }

void blankRow(int row) {
  detail::writeLocal(row, 1, std::string(kScreenColumns, ' '), statusAttribute());
}

}  // namespace

void doorStatusLine() {
  if (!settings().statusArea) return;
  const int rows = state().windowRows;
  for (int row = rows + 1; row <= kScreenRows; ++row) blankRow(row);
  detail::writeLocal(25, 2, texts().statusCaller, statusAttribute());
  detail::writeLocal(25, settings().lineRateColumn,
                     state().local ? texts().localModeTag : state().call.baudText,
                     statusAttribute());
  if (rows < 24) detail::writeLocal(24, 1, texts().statusBanner, statusAttribute());
  doorTimeCheck();
}

void doorStatusMessage(std::string_view text) {
  blankRow(25);
  const int column = std::max(1, (kScreenColumns - static_cast<int>(text.size())) / 2);
  detail::writeLocal(25, column, text, statusAttribute());
}

}  // namespace tav
