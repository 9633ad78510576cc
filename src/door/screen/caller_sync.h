#pragma once
// Compact redraws: the caller's screen brought up to date by sending only
// the cells that changed. A model of the caller's terminal (an emulator fed
// exactly the bytes sent) says what the caller shows, so every update ends
// with the caller's window the same, cell for cell, as the wanted screen.

#include <cstdint>
#include <string>
#include <vector>

#include "door/screen/caller_codes.h"
#include "door/screen/emulator.h"
#include "door/screen/screen.h"

namespace tav {

/// True when a caller cannot tell the two cells apart: equal, or both blank
/// on the same background (a blank's foreground colour is never seen).
bool looksTheSame(const Cell& a, const Cell& b);

class CallerScreenSync {
 public:
  /// A caller whose window is rows 1..windowRows, screen unknown (the first
  /// update clears it).
  void reset(int windowRows, CallerCodes codes);
  /// The caller's screen is to be cleared and drawn anew at the next update
  /// (a clear screen, a redraw the caller asked for, the end of a chat).
  void forget() { known_ = false; }
  /// Appends to `out` the bytes that make the caller's window look like rows
  /// 1..windowRows of `want` (looksTheSame for every cell) with the cursor
  /// where want has it; nothing when the caller already shows all of it. The
  /// one cell that would scroll the caller's screen (the last of the bottom
  /// row below a full-height window) is left as it is.
  void update(const Screen& want, std::string& out) { update(want, out, kNoTime, false); }

  /// The caller's line rate in bit/s (0: unknown, nothing is paced).
  void setLineRate(int bitsPerSecond) { rate_ = bitsPerSecond > 0 ? bitsPerSecond : 0; }
  /// A time on the door's clock: microseconds of the day.
  using Micros = std::int64_t;
  static constexpr Micros kNoTime = -1;
  /// The update at `now`. `paced`: while the line is still sending earlier
  /// updates (by its rate) nothing is sent, and then only what keeps the
  /// line at most kLead ahead of the caller, the cursor's row first (a
  /// key's echo); the rest is merged into the next update, so the caller
  /// never watches old screens go by. Unpaced: everything, at once.
  void update(const Screen& want, std::string& out, Micros now, bool paced);
  /// Microseconds from `now` until a paced update would send what an
  /// earlier one left; -1 when nothing was left.
  Micros untilDue(Micros now) const;
  /// How long the line needs for what was sent to it and is not through yet
  /// at `now`, by its rate (0 when the rate is unknown).
  Micros backlogAt(Micros now) const;

  /// The most the line runs ahead of the caller, and the backlog below
  /// which a paced update sends again.
  static constexpr Micros kLead = 300000, kResumeBelow = 150000;

 private:
  void send(std::string_view bytes, std::string& out);
  // Where the caller's cursor is and the colour it draws in. After a
  // character in the last column a terminal may hold the cursor there
  // (xterm) or wrap (ANSI.SYS): the cursor is uncertain, and the next move
  // is absolute.
  struct Cursor {
    int row = 1, column = 1;
    std::uint8_t attribute = 7;
    bool uncertain = true;
  };
  struct Place {
    int row, column;
  };
  struct Run {
    std::size_t first, end;  // pending_[first, end)
    bool drawn;
  };
  /// Updates of more runs than this are drawn in reading order.
  static constexpr std::size_t kLongestSearch = 200;
  /// Updates of more runs than this keep the nearest-first order.
  static constexpr std::size_t kLongestImprovement = 64;
  static constexpr int kImprovementPasses = 8;
  /// The most consecutive runs the improvement moves at once.
  static constexpr std::size_t kLongestMove = 6;
  /// Unchanged cells between two changed ones that keep them in one run.
  static constexpr int kLongestGapInRun = 3;

  // Each of these counts the bytes of what it would send from `at` and
  // appends them to `out` when given one; none changes the model, so the
  // planning of an update weighs them freely.
  Cursor modelCursor() const;
  std::size_t move(const Cursor& at, Place to, bool drawsThere, const Screen& want,
                   std::string* out) const;
  std::size_t alongRow(const Cursor& at, int row, int to, bool drawsThere, const Screen& want,
                       std::string* out) const;
  std::size_t upOrDown(int from, int to, std::string* out) const;
  std::size_t resent(const Cursor& at, int row, int to, std::size_t limit, const Screen& want,
                     std::string* out) const;
  bool backspacesKeep(const Cursor& at, int row, int to, bool drawsThere) const;
  std::size_t drawCells(Cursor& at, std::size_t first, std::size_t end, const Screen& want,
                        std::string* out, std::size_t& drawn) const;
  std::size_t runCost(Cursor& at, const Run& run, const Screen& want) const;
  void planOrder(const Screen& want, bool paced, int cursorRow);
  void measureOrder(const Screen& want, Place cursor);
  std::size_t finalMove(const Cursor& at, Place cursor, const Screen& want) const;
  void drawRange(Cursor& at, std::size_t& cost, std::size_t from, std::size_t to,
                 const Screen& want) const;
  std::uint8_t ownAttribute(const Run& run, const Screen& want) const;
  void tabulateCosts(const Screen& want, Place cursor);
  void improveOrder(const Screen& want, Place cursor, std::size_t fixed);

  Emulator model_;
  int rows_ = 23;
  CallerCodes codes_ = CallerCodes::ansi;
  bool known_ = false;
  bool cursorUncertain_ = true;
  std::vector<Place> pending_;  // the cells an update draws, in reading order
  std::vector<Run> runs_;
  std::vector<std::size_t> order_;  // the runs in the order they are drawn
  std::vector<Cursor> before_;      // measureOrder's figures of order_
  std::vector<std::size_t> spent_;
  std::size_t total_ = 0;
  std::vector<std::size_t> costs_;  // tabulateCosts' table
  int rate_ = 0;
  // What the line still had to send at lastSentAt_, in microseconds.
  Micros backlog_ = 0, lastSentAt_ = kNoTime;
  bool leftOver_ = false;  // a paced update stopped before the end
};

}  // namespace tav
