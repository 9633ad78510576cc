#include "door/screen/caller_sync.h"

#include <algorithm>
#include <cstdint>

#include "text/pc_colours.h"

namespace tav {

namespace {

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Bytes a terminal acts on instead of showing: a cell holding one cannot be
// drawn by sending it.
bool drawable(std::uint8_t c) {
  return c >= 0x20 || (c != 27 && c != 22 && c != 25 && c != 12 && c != 13 && c != 10 && c != 8 &&
                       c != 9 && c != 0);
}

// ESC [ n final, with a count of 1 left out (every terminal's default).
std::string csi(int n, char final) {
  std::string text = "\x1b[";
  if (n != 1) appendNumber(text, n);
  text += final;
  return text;
}

std::string repeatedAvatar(int n, char command) {
  std::string text;
  for (int i = 0; i < n; ++i) text += {'\x16', command};
  return text;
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
  backlog_ = 0;
  lastSentAt_ = kNoTime;
  leftOver_ = false;
}

void CallerScreenSync::send(std::string_view bytes, std::string& out) {
  out += bytes;
  model_.feed(bytes);
}

// Sending the cells from `from` up to `to` again moves the cursor over them
// when the caller already shows each one as it would be drawn now.
bool CallerScreenSync::resendable(int row, int from, int to, const Screen& want) const {
  for (int c = from; c < to; ++c) {
    const Cell& cell = want.at(row, c);
    if (!drawable(cell.character) || !looksTheSame(model_.screen().at(row, c), cell) ||
        !looksTheSame(Cell{cell.character, model_.attribute()}, cell))
      return false;
  }
  return true;
}

// The cheapest bytes that take the cursor along `row` from column `from` to
// `to`: a relative move, a carriage return, or the cells in between again.
std::string CallerScreenSync::alongRow(int row, int from, int to, const Screen& want) const {
  if (from == to) return {};
  std::string best;
  const auto consider = [&best](std::string candidate) {
    if (best.empty() || candidate.size() < best.size()) best = std::move(candidate);
  };
  const auto forward = [&](int start, std::string lead) {
    const int gap = to - start;
    if (gap == 0) return consider(lead);
    consider(lead + (codes_ == CallerCodes::ansi ? csi(gap, 'C') : repeatedAvatar(gap, '\x06')));
    if (gap <= 8 && resendable(row, start, to, want)) {
      std::string cells = std::move(lead);
      for (int c = start; c < to; ++c) cells += static_cast<char>(want.at(row, c).character);
      consider(std::move(cells));
    }
  };
  if (to > from) forward(from, {});
  if (to < from)
    consider(codes_ == CallerCodes::ansi ? csi(from - to, 'D') : repeatedAvatar(from - to, '\x05'));
  if (to < from || from > 1) forward(1, "\r");
  return best;
}

// Up or down from `from` to `to` in the column the cursor is in; a line feed
// never scrolls here, as `to` lies inside the window above its last row.
std::string CallerScreenSync::upOrDown(int from, int to) const {
  if (from == to) return {};
  if (to > from && to - from <= 4) return std::string(static_cast<std::size_t>(to - from), '\n');
  if (codes_ == CallerCodes::avatar)
    return repeatedAvatar(std::abs(to - from), to > from ? '\x04' : '\x03');
  return to > from ? csi(to - from, 'B') : csi(from - to, 'A');
}

std::string CallerScreenSync::absoluteMove(int row, int column) const {
  if (codes_ == CallerCodes::avatar)
    return {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
  std::string move = "\x1b[";
  if (row > 1 || column > 1) appendNumber(move, row);
  if (column > 1) {
    move += ';';
    appendNumber(move, column);
  }
  move += 'H';
  return move;
}

std::string CallerScreenSync::moveBytes(int row, int column, const Screen& want) const {
  const int fromRow = model_.row(), fromColumn = model_.column();
  if (!cursorUncertain_ && fromRow == row && fromColumn == column) return {};
  std::string move = absoluteMove(row, column);
  if (!cursorUncertain_) {
    std::string relative = upOrDown(fromRow, row) + alongRow(row, fromColumn, column, want);
    if (relative.size() < move.size()) move = std::move(relative);
  }
  return move;
}

// ANSI turns bright and blink only on: a colour without one that is on
// starts from a reset. Only what differs is sent.
std::string CallerScreenSync::attributeBytes(std::uint8_t attribute) const {
  const std::uint8_t from = model_.attribute();
  if (from == attribute) return {};
  if (codes_ == CallerCodes::avatar) return {'\x16', '\x01', static_cast<char>(attribute)};
  std::string codes;
  const bool reset = (from & 0x88 & ~attribute) != 0;
  const std::uint8_t base = reset ? 7 : from;
  const auto add = [&codes](int value) {
    codes += codes.empty() ? "\x1b[" : ";";
    appendNumber(codes, value);
  };
  // ESC [ m alone is the reset, one byte less than ESC [ 0 m.
  if (reset && attribute == 7) return "\x1b[m";
  if (reset) add(0);
  if ((attribute & 0x08) && !(base & 0x08)) add(1);
  if ((attribute & 0x80) && !(base & 0x80)) add(5);
  if ((attribute & 7) != (base & 7)) add(30 + ansiColourOf(attribute));
  if (((attribute >> 4) & 7) != ((base >> 4) & 7)) add(40 + ansiColourOf(attribute >> 4));
  codes += 'm';
  return codes;
}

void CallerScreenSync::draw(int row, int column, const Screen& want, std::string& out) {
  const Cell& cell = want.at(row, column);
  send(moveBytes(row, column, want), out);
  cursorUncertain_ = false;
  if (!looksTheSame(Cell{cell.character, model_.attribute()}, cell))
    send(attributeBytes(cell.attribute), out);
  send(std::string(1, static_cast<char>(cell.character)), out);
  if (column == kScreenColumns) cursorUncertain_ = true;
}

// What entering a run at its first cell costs from where the cursor and the
// colour are: the move, and the colour of its first cell that shows one.
std::size_t CallerScreenSync::entryCost(const Run& run, const Screen& want) const {
  std::size_t cost = moveBytes(pending_[run.first].row, pending_[run.first].column, want).size();
  for (std::size_t i = run.first; i < run.end; ++i) {
    const Cell& cell = want.at(pending_[i].row, pending_[i].column);
    if (looksTheSame(Cell{cell.character, model_.attribute()}, cell)) {
      if (cell.character == ' ') continue;
      return cost;
    }
    return cost + attributeBytes(cell.attribute).size();
  }
  return cost;
}

// The cells that changed go in runs of one colour along a row (a short gap
// between two of them stays inside a run). Each run is drawn from left to
// right; the runs go nearest first: from where the cursor and the colour are, the run
// that costs the fewest bytes to enter next (the first in reading order
// among equals), so a run often starts in the colour the last one ended in,
// and a key's echo beside the cursor goes first. A screen drawn anew has
// too many runs for the search and goes in reading order.
void CallerScreenSync::update(const Screen& want, std::string& out, Micros now, bool paced) {
  paced = paced && rate_ > 0 && now != kNoTime;
  const Micros backlog = backlogAt(now);
  if (paced && backlog > kResumeBelow) {
    leftOver_ = true;
    return;
  }
  const std::size_t start = out.size();
  // Ten bits a byte, as a modem sends them.
  const std::size_t budget =
      paced ? static_cast<std::size_t>((kLead - backlog) * rate_ / 10 / 1000000) + 1 : SIZE_MAX;
  leftOver_ = false;
  if (!known_) {
    send(codes_ == CallerCodes::ansi ? "\x1b[0m\x1b[2J\x1b[H" : "\f", out);
    known_ = true;
    cursorUncertain_ = false;
  }
  const int modelBottom = model_.windowBottom();
  pending_.clear();
  runs_.clear();
  int runColour = -1;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = want.at(row, column);
      if (looksTheSame(model_.screen().at(row, column), cell) || !drawable(cell.character))
        continue;
      if (row == modelBottom && column == kScreenColumns) continue;  // it would scroll
      // A run keeps to one colour; a blank goes with any.
      bool joins = !pending_.empty() && pending_.back().row == row &&
                   column - pending_.back().column <= kLongestGapInRun + 1;
      if (joins && cell.character != ' ') {
        if (runColour < 0) runColour = cell.attribute;
        joins = runColour == cell.attribute;
      }
      if (!joins) {
        runs_.push_back({pending_.size(), pending_.size() + 1, false});
        runColour = cell.character == ' ' ? -1 : cell.attribute;
      }
      pending_.push_back({row, column});
      runs_.back().end = pending_.size();
    }
  }
  const bool search = runs_.size() <= kLongestSearch;
  // A paced update that cannot send everything sends the cursor's row first:
  // that is where a key's echo is.
  const int cursorRow = std::clamp(want.cursorRow, 1, rows_);
  for (std::size_t left = runs_.size(); left > 0 && !leftOver_; --left) {
    std::size_t best = runs_.size() - left;
    if (search) {
      std::size_t bestCost = SIZE_MAX;
      for (std::size_t i = 0; i < runs_.size() && bestCost > 0; ++i) {
        if (runs_[i].drawn) continue;
        std::size_t cost = entryCost(runs_[i], want);
        if (paced && pending_[runs_[i].first].row != cursorRow) cost += kScreenColumns;
        if (cost < bestCost) {
          best = i;
          bestCost = cost;
        }
      }
    }
    for (std::size_t i = runs_[best].first; i < runs_[best].end && !leftOver_; ++i) {
      if (out.size() - start >= budget) {
        leftOver_ = true;  // the rest goes with the next update
        break;
      }
      draw(pending_[i].row, pending_[i].column, want, out);
    }
    runs_[best].drawn = !leftOver_;
  }
  if (cursorUncertain_ || model_.row() != cursorRow || model_.column() != want.cursorColumn)
    send(moveBytes(cursorRow, want.cursorColumn, want), out);
  cursorUncertain_ = false;
  if (rate_ > 0 && now != kNoTime) {
    backlog_ = backlog + static_cast<Micros>(out.size() - start) * 10 * 1000000 / rate_;
    lastSentAt_ = now;
  }
}

// The day wraps at midnight: a time before the last send is the next day's.
CallerScreenSync::Micros CallerScreenSync::backlogAt(Micros now) const {
  if (rate_ == 0 || now == kNoTime || lastSentAt_ == kNoTime) return 0;
  constexpr Micros kDay = Micros{86400} * 1000000;
  Micros passed = now - lastSentAt_;
  if (passed < 0) passed += kDay;
  return std::max<Micros>(0, backlog_ - passed);
}

CallerScreenSync::Micros CallerScreenSync::untilDue(Micros now) const {
  if (!leftOver_) return -1;
  return std::max<Micros>(0, backlogAt(now) - kResumeBelow);
}

}  // namespace tav
