// The sysop's status area below the caller's window: written straight into
// the local screen, never through the emulator, never sent to the caller.

#include <algorithm>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

std::uint8_t statusAttribute(Door& door) { return settings(door).statusAttribute; }

void blankRow(Door& door, int row) {
  detail::writeLocal(door, row, 1, std::string(kScreenColumns, ' '), statusAttribute(door));
}

}  // namespace

void doorStatusLine(Door& door) {
  if (!settings(door).statusArea) return;
  const int rows = door.state().windowRows;
  for (int row = rows + 1; row <= kScreenRows; ++row) blankRow(door, row);
  detail::writeLocal(door, 25, 2, texts(door).statusCaller, statusAttribute(door));
  detail::writeLocal(door, 25, settings(door).lineRateColumn,
                     door.state().local ? texts(door).localModeTag : door.state().call.baudText,
                     statusAttribute(door));
  if (rows < 24) detail::writeLocal(door, 24, 1, texts(door).statusBanner, statusAttribute(door));
  doorTimeCheck(door);
}

void doorStatusMessage(Door& door, std::string_view text) {
  blankRow(door, 25);
  const int column = std::max(1, (kScreenColumns - static_cast<int>(text.size())) / 2);
  detail::writeLocal(door, 25, column, text, statusAttribute(door));
}

}  // namespace tav
