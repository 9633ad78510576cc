// Presents the local screen on a modern terminal: the cells that changed
// since the last frame, CP437 as UTF-8, PC colours as SGR, then the cursor.

#include <algorithm>
#include <array>

#include "door/screen/emulator.h"
#include "text/cp437.h"
#include "text/pc_colours.h"

namespace tav {

namespace {

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// The whole attribute from a reset, so the result never depends on what the
// terminal had before. Bright foregrounds are 90-97; bit 7 blinks.
void appendSgr(std::string& out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F, background = (attribute >> 4) & 7;
  out += "\x1b[0;";
  appendNumber(out, (foreground > 7 ? 90 : 30) + ansiColourOf(foreground));
  out += ';';
  appendNumber(out, 40 + ansiColourOf(background));
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

}  // namespace

std::string renderScreenDiff(const Screen& last, const Screen& next, LocalGlyphs glyphs) {
  std::string out;
  int atRow = 0, atColumn = 0;  // where the terminal's cursor is; 0 when unknown
  int attribute = -1;           // the terminal's SGR state; -1 when unknown
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = next.at(row, column);
      if (cell == last.at(row, column)) continue;
      if (row != atRow || column != atColumn) appendMove(out, row, column);
      if (cell.attribute != attribute) {
        appendSgr(out, cell.attribute);
        attribute = cell.attribute;
      }
      if (glyphs == LocalGlyphs::kAscii)
        out += cp437ToAscii(cell.character);
      else
        out += cp437ToUtf8(cell.character);
      // A new row is always reached by a move, never by the terminal's wrap.
      atRow = row;
      atColumn = column + 1;
    }
  }
  const int cursorRow = std::clamp(next.cursorRow, 1, kScreenRows);
  const int cursorColumn = std::clamp(next.cursorColumn, 1, kScreenColumns);
  const bool moved = next.cursorRow != last.cursorRow || next.cursorColumn != last.cursorColumn;
  if (!out.empty() || moved) appendMove(out, cursorRow, cursorColumn);
  return out;
}

}  // namespace tav
