/*
 * Draws the game screen from prebuilt strings of ANSI colour and cursor codes, then lays the
 * aircraft over it. drawGameScreen paints the fixed surround and skips the interior with cursor
 * moves; drawRadar follows it and serves each redraw, blanking the interior before it paints
 * trails, tags and numbers. A string leaves its last colour set on the terminal, and some pieces
 * rely on that, so their order matters. Tags get their position from tagPlaces and are cut at the
 * frame by clipTagText.
 */
#include "game/radar.h"

#include <array>

#include "door/door.h"
#include "text/pc_colours.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9',
               kBar = '\xB3', kCross = '\xC5', kTee = '\xC1', kUpArrow = '\x18',
               kUpDownArrow = '\x17';

// Where the radar screen's parts lie (rows and columns counted from 1).
constexpr int kFrameTopRow = 3;      // the frame's top line
constexpr int kFrameLastRow = 18;    // the last row aircraft and tags fly in
constexpr int kFrameBottomRow = 19;  // the frame's bottom line
constexpr int kCommandRow = 20;
constexpr int kCommandRightColumn = 40;  // where the command line's second half starts
constexpr int kFirstMessageRow = 21, kLastMessageRow = 23;
constexpr int kMessageWidth = 76;
constexpr int kInteriorColumn = 3;  // the interior's left bar
// A tag is six columns wide; it shows whole from the first column inside the
// frame to the last start that still ends inside it.
constexpr int kTagWidth = 6;
// The last whole start is 71 because six columns then fill 71 to 76, the last column before the
// right bar at 77; a two-column connector may start as late as 75.
constexpr int kFirstTagColumn = 4, kLastWholeTagStart = 71, kLastTagColumn = 75;

std::string sgr(std::string_view parameters) { return "\x1b[" + std::string(parameters) + "m"; }
std::string cuf(int n) { return "\x1b[" + std::to_string(n) + "C"; }
std::string cub(int n) { return "\x1b[" + std::to_string(n) + "D"; }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// The two green columns right of the frame, then back to black.
std::string rightEdge() { return sgr("42") + "  " + sgr("40"); }
std::string leftEdge() { return sgr("42") + "  "; }

// cub(255) brings the cursor to column 1 wherever it stood, as a terminal stops at the left edge.
// The 15 blanks after the label leave room for the count that drawRadar writes.
std::string moveLine() {
  return cub(255) + sgr("0;32;42") + "  " + sgr("34") + "MOVES:" + blanks(15) + sgr("1;33") +
         "TAVREL  from  Morvale Door Software   [" + sgr("0;34;42") + "H" + sgr("1;33") + "] " +
         sgr("0;34;42") + "=Quick Help  " + sgr("40");
}

// The widths fix the columns: 2 green, the corner at 3, 48 dashes to 51, the red bar at 52, 24
// dashes to 76 and the corner at 77. surroundRow and interiorRow must keep their bars in the same
// columns.
std::string topLine() {
  return leftEdge() + sgr("0") + kTopLeft + dashes(48) + sgr("1;31") + kBar + sgr("0") +
         dashes(24) + kTopRight + rightEdge();
}

// The frame's surround: side bars on the even rows, NORTH down column 1.
std::string surroundRow(int row) {
  const std::string sides = sgr("0") + kBar + cuf(73) + kBar + rightEdge();
  // The two blanks come out green because each row that uses this piece has set background 42
  // before it, and the cursor move leaves the colours alone.
  const std::string open = cuf(75) + "  " + sgr("40");
  switch (row) {
    case 3:
      return leftEdge() + cuf(49) + sgr("1;31;40") + kCross + cuf(25) + rightEdge();
    case 4:
    case 6:
      return leftEdge() + sgr("0") + kBar + cuf(48) + sgr("1;31") + kBar + cuf(24) + sgr("0") +
             kBar + rightEdge();
    case 5:
      return leftEdge() + cuf(49) + sgr("1;31;40") + kBar + cuf(25) + rightEdge();
    case 7:
      return sgr("1;42") + " " + cub(1) + kUpArrow + " " + cuf(49) + sgr("31;40") + kTee + cuf(25) +
             rightEdge();
    case 8:
      return sgr("37;42") + "N " + sides;
    case 9:
      return sgr("1;42") + "O " + open;
    case 10:
      return sgr("42") + "R " + sides;
    case 11:
      return sgr("1;42") + "T " + open;
    case 12:
      return sgr("42") + "H " + sides;
    case 13:
      return sgr("1;42") + kBar + " " + open;
    case 14:
      return leftEdge() + sides;
    case 15:
    case 17:
      return leftEdge() + open;
    case 16:
    case 18:
      return leftEdge() + sgr("40") + kBar + cuf(73) + kBar + rightEdge();
    default:
      return leftEdge() + sgr("40") + kBottomLeft + dashes(73) + kBottomRight + rightEdge();
  }
}

std::string keyName(std::string_view letter, std::string_view rest) {
  return sgr("1;33") + "(" + sgr("0;34;42") + std::string(letter) + sgr("1;33") + ")" +
         sgr("0;34;42") + std::string(rest);
}

// The two halves split one key name: 2 green columns and keys of 9, 13, 12 and 3 columns end at
// column 39, and commandLineRight goes on at 40 with the rest of "(G)o On Strike".
std::string commandLineLeft() {
  return leftEdge() + keyName("T", "urn   ") + keyName("A", "ltitude   ") +
         keyName("M", "ove Tag  ") + sgr("1;33") + "(" + sgr("0;34;42") + "G" + sgr("1;33") + ")";
}

std::string commandLineRight() {
  return sgr("0;34;42") + "o On Strike  " + keyName("S", "peed of Play  ") +
         keyName("R", "edraw  ");
}

// The interior of the frame from column 3: blanks over everything drawn
// before, black bars on the odd rows so the side bars show on even rows only.
std::string interiorRow(int row) {
  const std::string red = sgr("1;31"), black = sgr("0;30");
  switch (row) {
    case 3:
      return sgr("30") + kBar + blanks(48) + red + kCross + black + blanks(24) + kBar;
    case 4:
    case 6:
      return sgr("37") + kBar + sgr("30") + blanks(48) + red + kBar + black + blanks(24) +
             sgr("37") + kBar;
    case 5:
      return sgr("30") + blanks(49) + red + kBar + black + blanks(24) + kBar;
    case 7:
      return sgr("30") + blanks(49) + red + kTee + black + blanks(24) + kBar;
    case 18:
      return sgr("37") + kBar + sgr("30") + blanks(49) + red + "0" + kBottomLeft +
             std::string(4, kTee) + kBottomRight + "5" + black + blanks(16) + sgr("37") + kBar;
    // No colour is set first, so the bottom line takes the one row 18 ended with; drawing the rows
    // in another order would change it.
    case 19:
      return kBottomLeft + dashes(73) + kBottomRight + sgr("0");
    default:
      if (row % 2 == 0) return sgr("37") + kBar + sgr("30") + blanks(73) + sgr("37") + kBar;
      return sgr("30") + blanks(74) + kBar;
  }
}

// Built once: a redraw happens every tick.
struct FrameTexts {
  // The tav:: is needed because inside the struct the member of the same name hides the function.
  std::string moveLine = tav::moveLine();
  std::string topLine = tav::topLine();
  std::array<std::string, kFrameBottomRow + 1> surround{};  // [row], frame rows only
  std::array<std::string, kFrameBottomRow + 1> interior{};  // [row], frame rows only
  std::string commandLeft = commandLineLeft();
  std::string commandRight = commandLineRight();
  FrameTexts() {
    for (int row = kFrameTopRow; row <= kFrameBottomRow; ++row) {
      surround[static_cast<std::size_t>(row)] = surroundRow(row);
      interior[static_cast<std::size_t>(row)] = interiorRow(row);
    }
  }
};

const FrameTexts& frame() {
  static const FrameTexts texts;
  return texts;
}

bool rowInFrame(int row) { return row >= kFrameTopRow && row <= kFrameLastRow; }

struct TagPlaces {
  int connectorRow, connectorColumn, idRow, idColumn, altitudeRow, altitudeColumn;
  std::string_view connector;
};

// Directions follow the numeric keypad: 8 above, 2 below, 4 left, and anything else right. For an
// aircraft at column 40 with its tag to the left, the text fills 32 to 37 and the connector 38 and
// 39. The identifier stays above the altitude in each case, which is why the upward tag starts
// three rows up.
TagPlaces tagPlaces(int r, int c, int direction) {
  switch (direction) {
    case 8:
      return {r - 1, c, r - 3, c, r - 2, c, "|"};
    case 2:
      return {r + 1, c, r + 2, c, r + 3, c, "|"};
    case 4:
      return {r, c - 2, r, c - 8, r + 1, c - 8, "--"};
    default:
      return {r, c + 1, r, c + 3, r + 1, c + 3, "--"};
  }
}

void printClipped(int row, int start, std::string_view text) {
  if (!rowInFrame(row)) return;
  ClippedText clipped = clipTagText(text, start);
  if (!clipped.text.empty()) doorPrintAt(row, clipped.column, clipped.text);
}

}  // namespace

// The cut counts six columns whatever the text's length. At start 2 two columns are lost, so the
// last 4 characters are kept and printed from column 4; "80C" is shorter than that and shows whole
// there. At start 73 the first 4 characters are kept, filling 73 to 76. Between the two limits the
// text passes uncut.
ClippedText clipTagText(std::string_view text, int start) {
  const int width = static_cast<int>(text.size());
  if (start < kFirstTagColumn) {
    int keep = kTagWidth - (kFirstTagColumn - start);
    if (keep <= 0) return {kFirstTagColumn, ""};
    return {kFirstTagColumn,
            std::string(text.substr(static_cast<std::size_t>(std::max(0, width - keep))))};
  }
  if (start > kLastWholeTagStart) {
    int keep = kTagWidth - (start - kLastWholeTagStart);
    if (keep <= 0) return {start, ""};
    return {start, std::string(text.substr(0, static_cast<std::size_t>(keep)))};
  }
  return {start, std::string(text)};
}

std::string altitudeText(const Aircraft& plane) {
  std::string assigned = doorNumText(plane.assignedAltitude);
  if (plane.assignedAltitude == plane.currentAltitude) return assigned + "C";
  char arrow = plane.assignedAltitude > plane.currentAltitude ? kUpArrow : kUpDownArrow;
  return assigned + arrow + doorNumText(plane.currentAltitude);
}

void drawTag(const Aircraft& plane) {
  TagPlaces at = tagPlaces(plane.row, plane.column, plane.tagDirection);
  // The connector is printed whole or not at all; the two text lines are cut by printClipped
  // instead.
  if (at.connectorColumn >= kFirstTagColumn && at.connectorColumn <= kLastTagColumn &&
      rowInFrame(at.connectorRow)) {
    doorColor(kLightGreen, kBlack);
    doorPrintAt(at.connectorRow, at.connectorColumn, at.connector);
  }
  if (rowInFrame(at.idRow)) doorColor(kGrey, kBlack);
  printClipped(at.idRow, at.idColumn, plane.flightId);
  if (rowInFrame(at.altitudeRow)) doorColor(kRed, kBlack);
  printClipped(at.altitudeRow, at.altitudeColumn, altitudeText(plane));
}

void clearMessageArea() {
  for (int row = kFirstMessageRow; row <= kLastMessageRow; ++row)
    doorPrintAt(row, 1, blanks(kMessageWidth));
}

void drawGameScreen() {
  const FrameTexts& texts = frame();
  doorCls();
  doorPrintAt(1, 1, texts.moveLine);
  doorPrintAt(2, 1, texts.topLine);
  for (int row = kFrameTopRow; row <= kFrameBottomRow; ++row)
    doorPrintAt(row, 1, texts.surround[static_cast<std::size_t>(row)]);
  doorPrintAt(kCommandRow, 1, texts.commandLeft);
  doorPrintAt(kCommandRow, kCommandRightColumn, texts.commandRight);
}

void drawRadar(const GameState& state) {
  const FrameTexts& texts = frame();
  doorColor(kWhite, kGreen);
  doorPrintAt(1, 8, "   ");
  doorPrint(doorNumText(state.moves));
  doorColor(kLightCyan, kBlack);
  doorPrintAt(2, 1, texts.topLine);
  for (int row = kFrameTopRow; row <= kFrameBottomRow; ++row)
    doorPrintAt(row, kInteriorColumn, texts.interior[static_cast<std::size_t>(row)]);
  doorColor(kGrey, kBlack);
  // Trails, tags and numbers take separate passes so that the later layer wins: one aircraft's
  // trail cannot overwrite another's tag, and no tag hides a number. Where two aircraft share a
  // cell, the higher number shows.
  for (const Aircraft& plane : state.aircraft) {
    if (!plane.active) continue;
    doorPrintAt(plane.trailRow1, plane.trailColumn1, "\\");
    doorPrintAt(plane.trailRow2, plane.trailColumn2, "\\");
  }
  for (const Aircraft& plane : state.aircraft) {
    if (plane.active) drawTag(plane);
  }
  doorColor(kYellow, kBlack);
  for (int n = 1; n <= kAircraftSlots; ++n) {
    if (state.plane(n).active)
      doorPrintAt(state.plane(n).row, state.plane(n).column,
                  doorNumText(static_cast<std::int16_t>(n)));
  }
}

}  // namespace tav
