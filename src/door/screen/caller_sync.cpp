#include "door/screen/caller_sync.h"

#include <algorithm>

#include "text/pc_colours.h"

namespace tav {

namespace {

// A gap this short in a row is cheaper sent again than jumped over.
constexpr int kLongestResentGap = 3;

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Bytes a terminal acts on instead of showing: a cell holding one cannot be
// drawn by sending it.
bool drawable(std::uint8_t c) {
  return c >= 0x20 || (c != 27 && c != 22 && c != 25 && c != 12 && c != 13 && c != 10 && c != 8 &&
                       c != 9 && c != 0);
}

}  // namespace

bool looksTheSame(const Cell& a, const Cell& b) {
  if (a == b) return true;
  // A blank shows its background only: its foreground colour is unseen.
  return a.character == ' ' && b.character == ' ' && (a.attribute & 0xF0) == (b.attribute & 0xF0);
}

void CallerScreenSync::reset(int windowRows, CallerCodes codes) {
  rows_ = std::clamp(windowRows, 1, kScreenRows);
  codes_ = codes;
  // The model has one row more than the window where there is one, as the
  // caller's terminal has: a character in the window's last cell wraps there
  // instead of scrolling.
  model_.reset(std::min(rows_ + 1, kScreenRows), codes == CallerCodes::avatar);
  known_ = false;
  cursorUncertain_ = true;
}

void CallerScreenSync::send(std::string_view bytes, std::string& out) {
  out += bytes;
  model_.feed(bytes);
}

void CallerScreenSync::moveTo(int row, int column, const Screen& want, std::string& out) {
  const int fromRow = model_.row(), fromColumn = model_.column();
  if (!cursorUncertain_ && fromRow == row && fromColumn == column) return;
  std::string move;
  if (!cursorUncertain_ && fromRow == row && column > fromColumn) {
    const int gap = column - fromColumn;
    bool resend = gap <= kLongestResentGap;
    for (int c = fromColumn; resend && c < column; ++c) {
      const Cell& cell = want.at(row, c);
      resend = looksTheSame(Cell{cell.character, model_.attribute()}, cell) &&
               drawable(cell.character) && looksTheSame(model_.screen().at(row, c), cell);
    }
    if (resend) {
      for (int c = fromColumn; c < column; ++c)
        move += static_cast<char>(want.at(row, c).character);
    } else if (codes_ == CallerCodes::ansi) {
      move = "\x1b[";
      appendNumber(move, gap);
      move += 'C';
    }
  } else if (!cursorUncertain_ && column == 1 && row == fromRow) {
    move = "\r";
  } else if (!cursorUncertain_ && column == 1 && row == fromRow + 1) {
    move = "\r\n";
  }
  if (move.empty()) {
    if (codes_ == CallerCodes::avatar) {
      move = {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
    } else {
      move = "\x1b[";
      appendNumber(move, row);
      if (column > 1) {
        move += ';';
        appendNumber(move, column);
      }
      move += 'H';
    }
  }
  send(move, out);
  cursorUncertain_ = false;
}

// ANSI sets bright and blink only on: a colour without one that is on
// starts from a reset.
void CallerScreenSync::setAttribute(std::uint8_t attribute, std::string& out) {
  const std::uint8_t from = model_.attribute();
  if (from == attribute) return;
  std::string codes;
  if (codes_ == CallerCodes::avatar) {
    codes = {'\x16', '\x01', static_cast<char>(attribute)};
    return send(codes, out);
  }
  const bool reset = (from & 0x88 & ~attribute) != 0;
  const std::uint8_t base = reset ? 7 : from;
  const auto add = [&codes](int value) {
    codes += codes.empty() ? "\x1b[" : ";";
    appendNumber(codes, value);
  };
  if (reset) add(0);
  if ((attribute & 0x08) && !(base & 0x08)) add(1);
  if ((attribute & 0x80) && !(base & 0x80)) add(5);
  if ((attribute & 7) != (base & 7)) add(30 + ansiColourOf(attribute));
  if (((attribute >> 4) & 7) != ((base >> 4) & 7)) add(40 + ansiColourOf(attribute >> 4));
  codes += 'm';
  send(codes, out);
}

void CallerScreenSync::update(const Screen& want, std::string& out) {
  if (!known_) {
    send(codes_ == CallerCodes::ansi ? "\x1b[0m\x1b[2J\x1b[H" : "\f", out);
    known_ = true;
    cursorUncertain_ = false;
  }
  const int modelBottom = model_.windowBottom();
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = want.at(row, column);
      if (looksTheSame(model_.screen().at(row, column), cell) || !drawable(cell.character))
        continue;
      if (row == modelBottom && column == kScreenColumns) continue;  // it would scroll
      moveTo(row, column, want, out);
      if (!looksTheSame(Cell{cell.character, model_.attribute()}, cell))
        setAttribute(cell.attribute, out);
      send(std::string(1, static_cast<char>(cell.character)), out);
      if (column == kScreenColumns) cursorUncertain_ = true;
    }
  }
  const int cursorRow = std::clamp(want.cursorRow, 1, rows_);
  if (cursorUncertain_ || model_.row() != cursorRow || model_.column() != want.cursorColumn)
    moveTo(cursorRow, want.cursorColumn, want, out);
}

}  // namespace tav
