/*
 * Copies the character bytes of a screen row over a string of blanks, trimmed on request.
 */
#include "support/screen_text.h"

#include <algorithm>

#include "text/text_helpers.h"

namespace tav::testing {

std::string rowText(const Screen& screen, int r) {
  std::string text(kScreenColumns, ' ');
  if (r < 1 || r > kScreenRows) return text;
  // One pointer range spans the row, so its cells must be adjacent in memory.
  std::transform(&screen.at(r, 1), &screen.at(r, 1) + kScreenColumns, text.begin(),
                 [](const Cell& cell) { return static_cast<char>(cell.character); });
  return text;
}

std::string screenRow(const Screen& screen, int r) {
  return std::string(trimRight(rowText(screen, r), " "));
}

}  // namespace tav::testing
