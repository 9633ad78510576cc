#include "door/screen/caller_sync.h"

#include <algorithm>
#include <cstdint>

namespace tav {

namespace {

// Bytes a terminal acts on instead of showing: a cell holding one cannot be
// drawn by sending it.
bool drawable(std::uint8_t c) {
  return c >= 0x20 || (c != 27 && c != 22 && c != 25 && c != 12 && c != 13 && c != 10 && c != 8 &&
                       c != 9 && c != 0);
}

// AVATAR's ^Y character count draws a character over and over in three
// bytes: worth it from four cells on.
constexpr char kAvatarRepeat = '\x19';
constexpr int kShortestRepeat = 4;
// More back-spaces than this are never shorter than a cursor-back code.
constexpr int kMostBackspaces = 3;

void appendRepeat(std::string& out, std::uint8_t character, int count) {
  out += {kAvatarRepeat, static_cast<char>(character), static_cast<char>(count)};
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

CallerScreenSync::Cursor CallerScreenSync::modelCursor() const {
  return {model_.row(), model_.column(), model_.attribute(), cursorUncertain_};
}

// Sending the cells from the cursor up to `to` again moves it over them
// when the caller already shows each one as it would be drawn now. The
// bytes that takes, or SIZE_MAX when it cannot be done in `limit` or less.
std::size_t CallerScreenSync::resent(const Cursor& at, int row, int to, std::size_t limit,
                                     const Screen& want, std::string* out) const {
  const auto shows = [&](int column) {
    const Cell& cell = want.at(row, column);
    return drawable(cell.character) && looksTheSame(model_.screen().at(row, column), cell) &&
           looksTheSame(Cell{cell.character, at.attribute}, cell);
  };
  std::size_t n = 0;
  for (int column = at.column; column < to;) {
    if (!shows(column)) return SIZE_MAX;
    const std::uint8_t character = want.at(row, column).character;
    int same = 1;
    if (codes_ == CallerCodes::avatar)
      while (column + same < to && want.at(row, column + same).character == character &&
             shows(column + same))
        ++same;
    if (same < kShortestRepeat) same = 1;
    n += same == 1 ? 1 : 3;
    if (n > limit) return SIZE_MAX;
    if (out && same == 1) *out += static_cast<char>(character);
    if (out && same > 1) appendRepeat(*out, character, same);
    column += same;
  }
  return n;
}

// Back-spaces move the cursor left, but terminals differ over the cells
// they pass: most leave them, some (and the model) blank them. They are
// used only where that cannot matter: each cell they land on shows a blank
// of the drawing colour's background already, or is drawn next.
bool CallerScreenSync::backspacesKeep(const Cursor& at, int row, int to, bool drawsThere) const {
  const Cell blank{' ', at.attribute};
  for (int column = drawsThere ? to + 1 : to; column < at.column; ++column)
    if (!looksTheSame(model_.screen().at(row, column), blank)) return false;
  return true;
}

// The cheapest bytes that take the cursor along `row` from its column to
// `to`: a cursor code, back-spaces, a carriage return, or the cells in
// between again.
std::size_t CallerScreenSync::alongRow(const Cursor& at, int row, int to, bool drawsThere,
                                       const Screen& want, std::string* out) const {
  const int from = at.column;
  if (from == to) return 0;
  enum class Way : std::uint8_t {
    step,
    resend,
    backspaces,
    carriageReturn,
    returnAndStep,
    returnAndResend
  };
  Way way = Way::step;
  std::size_t best = to > from ? stepMove(codes_, CursorStep::forward, to - from)
                               : stepMove(codes_, CursorStep::back, from - to);
  const auto consider = [&](Way candidate, std::size_t cost) {
    if (cost < best) best = cost, way = candidate;
  };
  Cursor lineStart = at;
  lineStart.column = 1;
  if (to > from) {
    consider(Way::resend, resent(at, row, to, best - 1, want, nullptr));
  } else {
    if (from - to <= kMostBackspaces && backspacesKeep(at, row, to, drawsThere))
      consider(Way::backspaces, static_cast<std::size_t>(from - to));
    if (to == 1) consider(Way::carriageReturn, 1);
    if (to > 1) consider(Way::returnAndStep, 1 + stepMove(codes_, CursorStep::forward, to - 1));
    if (to > 1 && best > 2) {
      const std::size_t again = resent(lineStart, row, to, best - 2, want, nullptr);
      if (again != SIZE_MAX) consider(Way::returnAndResend, 1 + again);
    }
  }
  if (!out) return best;
  switch (way) {
    case Way::step:
      return to > from ? stepMove(codes_, CursorStep::forward, to - from, out)
                       : stepMove(codes_, CursorStep::back, from - to, out);
    case Way::resend:
      return resent(at, row, to, SIZE_MAX, want, out);
    case Way::backspaces:
      out->append(static_cast<std::size_t>(from - to), '\b');
      return best;
    case Way::carriageReturn:
      *out += '\r';
      return best;
    case Way::returnAndStep:
      *out += '\r';
      return 1 + stepMove(codes_, CursorStep::forward, to - 1, out);
    case Way::returnAndResend:
      *out += '\r';
      return 1 + resent(lineStart, row, to, SIZE_MAX, want, out);
  }
  return best;
}

// Up or down from `from` to `to` in the cursor's column; a line feed never
// scrolls here, as `to` lies inside the window above its last row.
std::size_t CallerScreenSync::upOrDown(int from, int to, std::string* out) const {
  if (from == to) return 0;
  if (to < from) return stepMove(codes_, CursorStep::up, from - to, out);
  const int lines = to - from;
  if (codes_ == CallerCodes::ansi &&
      stepMove(codes_, CursorStep::down, lines) < static_cast<std::size_t>(lines))
    return stepMove(codes_, CursorStep::down, lines, out);
  if (out) out->append(static_cast<std::size_t>(lines), '\n');
  return static_cast<std::size_t>(lines);
}

// The cheapest way from the cursor to `to`: one absolute move, or up or
// down and along the row, in either order (along the row the cursor is on,
// or the one it goes to). `drawsThere`: a cell is drawn at `to` next.
std::size_t CallerScreenSync::move(const Cursor& at, Place to, bool drawsThere, const Screen& want,
                                   std::string* out) const {
  if (!at.uncertain && at.row == to.row && at.column == to.column) return 0;
  std::size_t best = absoluteMove(codes_, to.row, to.column);
  if (at.uncertain) return absoluteMove(codes_, to.row, to.column, out);
  const std::size_t vertical = upOrDown(at.row, to.row, nullptr);
  enum class Way : std::uint8_t { absolute, verticalFirst, alongFirst } way = Way::absolute;
  Cursor turned = at;
  turned.row = to.row;
  if (vertical < best) {
    const std::size_t cost =
        vertical + alongRow(turned, to.row, to.column, drawsThere, want, nullptr);
    if (cost < best) best = cost, way = Way::verticalFirst;
  }
  if (vertical < best && at.row != to.row) {
    const std::size_t cost = alongRow(at, at.row, to.column, false, want, nullptr) + vertical;
    if (cost < best) best = cost, way = Way::alongFirst;
  }
  if (!out) return best;
  switch (way) {
    case Way::absolute:
      return absoluteMove(codes_, to.row, to.column, out);
    case Way::verticalFirst:
      upOrDown(at.row, to.row, out);
      return vertical + alongRow(turned, to.row, to.column, drawsThere, want, out);
    case Way::alongFirst:
      alongRow(at, at.row, to.column, false, want, out);
      upOrDown(at.row, to.row, out);
      return best;
  }
  return best;
}

// Draws the pending cell `first` from `at`: the move there, its colour when
// the cursor's does not show it, and the character; for AVATAR, a ^Y that
// draws the same character on along the row while that is what the
// following cells (to the last pending one of the run, `end`) want. Leaves
// `at` where the terminal is then; `drawn` is the pending cells drawn.
std::size_t CallerScreenSync::drawCells(Cursor& at, std::size_t first, std::size_t end,
                                        const Screen& want, std::string* out,
                                        std::size_t& drawn) const {
  const Place place = pending_[first];
  const Cell& cell = want.at(place.row, place.column);
  std::size_t n = move(at, place, true, want, out);
  at.row = place.row;
  at.column = place.column;
  at.uncertain = false;
  if (!looksTheSame(Cell{cell.character, at.attribute}, cell)) {
    n += colourCode(codes_, at.attribute, cell.attribute, out);
    at.attribute = cell.attribute;
  }
  drawn = 1;
  int count = 1;
  if (codes_ == CallerCodes::avatar) {
    const auto same = [&](int column) {
      const Cell& next = want.at(place.row, column);
      return next.character == cell.character &&
             looksTheSame(Cell{cell.character, at.attribute}, next);
    };
    std::size_t next = first + 1;
    for (int column = place.column + 1; column <= kScreenColumns && same(column); ++column) {
      const bool isPending =
          next < end && pending_[next].row == place.row && pending_[next].column == column;
      if (!isPending &&
          !looksTheSame(model_.screen().at(place.row, column), want.at(place.row, column)))
        break;
      if (isPending) count = column - place.column + 1, drawn = ++next - first;
    }
    if (count < kShortestRepeat) count = 1, drawn = 1;
  }
  if (out && count == 1) *out += static_cast<char>(cell.character);
  if (out && count > 1) appendRepeat(*out, cell.character, count);
  n += count == 1 ? 1 : 3;
  at.column = place.column + count;
  if (at.column > kScreenColumns) at.column = kScreenColumns, at.uncertain = true;
  return n;
}

std::size_t CallerScreenSync::runCost(Cursor& at, const Run& run, const Screen& want) const {
  std::size_t n = 0, drawn = 0;
  for (std::size_t i = run.first; i < run.end; i += drawn)
    n += drawCells(at, i, run.end, want, nullptr, drawn);
  return n;
}

// The colour a run is drawn in: that of its first cell that is not blank.
std::uint8_t CallerScreenSync::ownAttribute(const Run& run, const Screen& want) const {
  for (std::size_t i = run.first; i < run.end; ++i) {
    const Cell& cell = want.at(pending_[i].row, pending_[i].column);
    if (cell.character != ' ') return cell.attribute;
  }
  return want.at(pending_[run.first].row, pending_[run.first].column).attribute;
}

// The runs go nearest first: from where the cursor and the colour are, the
// run whose drawing costs the fewest bytes more than it would from its own
// first cell in its own colour (the first in reading order among equals),
// so a run often starts in the colour the last one ended in, and a key's
// echo beside the cursor goes first. A paced update draws the cursor's row
// first. A screen drawn anew has too many runs for the search and goes in
// reading order.
void CallerScreenSync::planOrder(const Screen& want, bool paced, int cursorRow) {
  order_.clear();
  const std::size_t count = runs_.size();
  if (count > kLongestSearch) {
    for (std::size_t i = 0; i < count; ++i) order_.push_back(i);
    return;
  }
  std::vector<std::size_t> own(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Run& run = runs_[i];
    const Place start = pending_[run.first];
    Cursor there{start.row, start.column, ownAttribute(run, want), false};
    own[i] = runCost(there, run, want);
  }
  Cursor at = modelCursor();
  for (std::size_t left = count; left > 0; --left) {
    std::size_t best = count;
    long bestCost = 0;
    Cursor bestEnd;
    for (std::size_t i = 0; i < count; ++i) {
      if (runs_[i].drawn) continue;
      Cursor end = at;
      long cost = static_cast<long>(runCost(end, runs_[i], want)) - static_cast<long>(own[i]);
      if (paced && pending_[runs_[i].first].row != cursorRow) cost += kScreenColumns;
      if (best == count || cost < bestCost) best = i, bestCost = cost, bestEnd = end;
    }
    runs_[best].drawn = true;
    order_.push_back(best);
    at = bestEnd;
  }
}

// Where the cursor is before each run of order_ and the bytes sent until
// then; index order_.size() is the end of the runs, and total_ adds the
// move to the wanted cursor.
void CallerScreenSync::measureOrder(const Screen& want, Place cursor) {
  const std::size_t count = order_.size();
  before_.resize(count + 1);
  spent_.resize(count + 1);
  Cursor at = modelCursor();
  std::size_t n = 0;
  for (std::size_t k = 0; k < count; ++k) {
    before_[k] = at;
    spent_[k] = n;
    n += runCost(at, runs_[order_[k]], want);
  }
  before_[count] = at;
  spent_[count] = n;
  total_ = n + finalMove(at, cursor, want);
}

std::size_t CallerScreenSync::finalMove(const Cursor& at, Place cursor, const Screen& want) const {
  if (!at.uncertain && at.row == cursor.row && at.column == cursor.column) return 0;
  return move(at, cursor, false, want, nullptr);
}

// Draws the runs order_[from, to) from `at`, adding their bytes to `cost`.
// Once the cursor is where and as it was before one of them in order_, the
// rest costs what it did there: a move is weighed by the few runs around it.
void CallerScreenSync::drawRange(Cursor& at, std::size_t& cost, std::size_t from, std::size_t to,
                                 const Screen& want) const {
  for (std::size_t k = from; k < to; ++k) {
    const Cursor& was = before_[k];
    if (at.row == was.row && at.column == was.column && at.attribute == was.attribute &&
        at.uncertain == was.uncertain) {
      cost += spent_[to] - spent_[k];
      at = before_[to];
      return;
    }
    cost += runCost(at, runs_[order_[k]], want);
  }
}

// What drawing run `to` costs right after run `from` (the caller's cursor
// now when `from` is count), and the final move after `from` (`to` is
// count): a table, so a change of the order is weighed by the few costs it
// changes before it is measured. A run ends where and in the colour the
// order measured last leaves it (a run of blanks keeps the colour it finds).
void CallerScreenSync::tabulateCosts(const Screen& want, Place cursor) {
  const std::size_t count = runs_.size();
  std::vector<Cursor> ends(count + 1);
  for (std::size_t k = 0; k < count; ++k) ends[order_[k]] = before_[k + 1];
  ends[count] = modelCursor();
  costs_.assign((count + 1) * (count + 1), 0);
  for (std::size_t from = 0; from <= count; ++from) {
    for (std::size_t to = 0; to < count; ++to) {
      Cursor at = ends[from];
      if (to != from) costs_[from * (count + 1) + to] = runCost(at, runs_[to], want);
    }
    costs_[from * (count + 1) + count] = finalMove(ends[from], cursor, want);
  }
}

// Moves one to kLongestMove consecutive runs elsewhere in the order while that
// makes the update shorter (the runs a paced update keeps first stay).
void CallerScreenSync::improveOrder(const Screen& want, Place cursor, std::size_t fixed) {
  const std::size_t count = order_.size();
  if (count - fixed < 2 || count > kLongestImprovement) return;
  measureOrder(want, cursor);
  tabulateCosts(want, cursor);
  // The run at a place of the order, count before the first and after the last.
  const auto runAt = [&](std::size_t k, std::size_t outside) {
    return k < count ? order_[k] : outside;
  };
  const auto cost = [&](std::size_t from, std::size_t to) {
    return static_cast<long>(costs_[from * (count + 1) + to]);
  };
  std::vector<std::size_t> moved;
  for (int pass = 0; pass < kImprovementPasses; ++pass) {
    bool better = false;
    for (std::size_t length = 1; length <= kLongestMove; ++length) {
      for (std::size_t i = fixed; i + length <= count; ++i) {
        const std::size_t head = order_[i], tail = order_[i + length - 1];
        const std::size_t before = i > 0 ? order_[i - 1] : count, after = runAt(i + length, count);
        const long taken = cost(before, after) - cost(before, head) - cost(tail, after);
        for (std::size_t j = fixed; j <= count; ++j) {
          if (j >= i && j <= i + length) continue;  // it would stay where it is
          // The segment [i, i + length) goes before the run now at j.
          const std::size_t left = j > 0 ? order_[j - 1] : count, right = runAt(j, count);
          if (taken + cost(left, head) + cost(tail, right) - cost(left, right) >= 0) continue;
          const std::size_t first = std::min(i, j);
          Cursor at = before_[first];
          std::size_t bytes = spent_[first];
          if (j > i) {
            drawRange(at, bytes, i + length, j, want);
            drawRange(at, bytes, i, i + length, want);
            drawRange(at, bytes, j, count, want);
          } else {
            drawRange(at, bytes, i, i + length, want);
            drawRange(at, bytes, j, i, want);
            drawRange(at, bytes, i + length, count, want);
          }
          bytes += finalMove(at, cursor, want);
          if (bytes >= total_) continue;
          moved.assign(order_.begin() + static_cast<long>(i),
                       order_.begin() + static_cast<long>(i + length));
          order_.erase(order_.begin() + static_cast<long>(i),
                       order_.begin() + static_cast<long>(i + length));
          const std::size_t to = j > i ? j - length : j;
          order_.insert(order_.begin() + static_cast<long>(to), moved.begin(), moved.end());
          measureOrder(want, cursor);
          better = true;
          break;  // the segment at i is another one now
        }
      }
    }
    if (!better) break;
  }
}

// The cells that changed go in runs of one colour along a row (a short gap
// between two of them stays inside a run), each drawn from left to right,
// the runs in the order planOrder finds.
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
  // A paced update that cannot send everything sends the cursor's row first:
  // that is where a key's echo is.
  const int cursorRow = std::clamp(want.cursorRow, 1, rows_);
  planOrder(want, paced, cursorRow);
  std::size_t fixed = 0;
  if (paced)
    while (fixed < order_.size() && pending_[runs_[order_[fixed]].first].row == cursorRow) ++fixed;
  improveOrder(want, {cursorRow, want.cursorColumn}, fixed);
  std::string bytes;
  for (const std::size_t r : order_) {
    const Run& run = runs_[r];
    std::size_t drawn = 0;
    for (std::size_t i = run.first; i < run.end && !leftOver_; i += drawn) {
      if (out.size() - start >= budget) {
        leftOver_ = true;  // the rest goes with the next update
        break;
      }
      Cursor at = modelCursor();
      bytes.clear();
      drawCells(at, i, run.end, want, &bytes, drawn);
      send(bytes, out);
      cursorUncertain_ = at.uncertain;
    }
    if (leftOver_) break;
  }
  const Cursor at = modelCursor();
  if (at.uncertain || at.row != cursorRow || at.column != want.cursorColumn) {
    bytes.clear();
    move(at, {cursorRow, want.cursorColumn}, false, want, &bytes);
    send(bytes, out);
  }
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
