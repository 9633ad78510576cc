// Cell-level operations on the local screen: what a PC's video BIOS does for
// a program (scroll and clear a window), done on the cell array.

#include "door/screen/screen.h"

#include <algorithm>

namespace tav {

// Scrolls and fills rectangles of cells in place, leaving the cursor alone. fillArea and
// scrollArea both clip first, so later row and column arithmetic stays on the screen. scrollArea
// copies the surviving rows one by one, then has fillArea blank the uncovered strip.
Area clipToScreen(Area area) {
  area.top = std::max(area.top, 1);
  area.left = std::max(area.left, 1);
  area.bottom = std::min(area.bottom, kScreenRows);
  area.right = std::min(area.right, kScreenColumns);
  return area;
}

void fillArea(Screen& screen, Area area, Cell cell) {
  area = clipToScreen(area);
  // Rows need no such test: with bottom above top the loop never runs.
  if (area.right < area.left) return;
  for (int row = area.top; row <= area.bottom; ++row)
    std::fill_n(&screen.at(row, area.left), area.right - area.left + 1, cell);
}

namespace {

void copyRowPart(Screen& screen, int from, int to, const Area& area) {
  const Cell* source = &screen.at(from, area.left);
  std::copy(source, source + (area.right - area.left + 1), &screen.at(to, area.left));
}

}  // namespace

void scrollArea(Screen& screen, Area area, int lines, std::uint8_t attribute) {
  area = clipToScreen(area);
  if (area.bottom < area.top || area.right < area.left || lines == 0) return;
  const int height = area.bottom - area.top + 1;
  const Cell blank{' ', attribute};
  // Past this line some rows survive, so the blank strip stays inside the area.
  if (lines >= height || -lines >= height) return fillArea(screen, area, blank);
  if (lines > 0) {
    // Top row first, so each source is read before it is overwritten: rows 1-5 by 2 copy 3 to 1, 4
    // to 2, 5 to 3, then blank 4-5.
    for (int row = area.top; row + lines <= area.bottom; ++row)
      copyRowPart(screen, row + lines, row, area);
    fillArea(screen, {area.bottom - lines + 1, area.left, area.bottom, area.right}, blank);
  } else {
    const int down = -lines;
    // Bottom row first, for the same reason.
    for (int row = area.bottom; row - down >= area.top; --row)
      copyRowPart(screen, row - down, row, area);
    fillArea(screen, {area.top, area.left, area.top + down - 1, area.right}, blank);
  }
}

}  // namespace tav
