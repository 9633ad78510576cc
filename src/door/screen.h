#pragma once
// The local screen: 80 x 25 text cells, each a CP437 character and a PC
// attribute (background x 16 + foreground, bit 7 blink), as in video memory.

#include <array>
#include <cstdint>
#include <string>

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

  Cell& at(int row, int column) { return cells[(row - 1) * kScreenColumns + column - 1]; }
  const Cell& at(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + column - 1];
  }
  /// The characters of a row, trailing blanks included (80 bytes, CP437).
  std::string rowText(int row) const;
  bool operator==(const Screen&) const = default;
};

}  // namespace tav
