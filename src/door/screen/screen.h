#pragma once
// The local screen: 80 x 25 text cells, each a CP437 character and a PC
// attribute (background x 16 + foreground, bit 7 blink), as in video memory.

#include <array>
#include <cstdint>

namespace tav {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  int cursorRow = 1, cursorColumn = 1;  // 1-based

  /// The cell at a 1-based position; the position must be on the screen.
  /// Positions are signed (moves are worked out before they are held to the
  /// screen), and so is a cell's offset from the first.
  Cell& at(int row, int column) { return cells.begin()[offset(row, column)]; }
  const Cell& at(int row, int column) const { return cells.begin()[offset(row, column)]; }
  bool operator==(const Screen&) const = default;

 private:
  static constexpr int offset(int row, int column) {
    return (row - 1) * kScreenColumns + column - 1;
  }
};

/// A rectangle of cells, 1-based and inclusive, as the video BIOS scrolls it.
struct Area {
  int top = 1, left = 1, bottom = kScreenRows, right = kScreenColumns;
};

/// `area` cut to the screen; empty (bottom < top or right < left) stays empty.
Area clipToScreen(Area area);
/// Gives every cell of the area (clipped to the screen) the value `cell`.
void fillArea(Screen& screen, Area area, Cell cell);
/// Moves the area's rows up by `lines` (down when negative); the rows that
/// come in are blanks in `attribute`. |lines| >= the area's height clears it,
/// as the BIOS scroll does with a count of 0.
void scrollArea(Screen& screen, Area area, int lines, std::uint8_t attribute);

}  // namespace tav
