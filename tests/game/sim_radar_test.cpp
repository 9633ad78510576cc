// The game screen as the local emulator shows it: the frame with its
// approach line and compass, the move line, the command line, and the
// aircraft tags with their clipping at the frame.

#include <gtest/gtest.h>

#include "game/aircraft.h"
#include "game/radar.h"
#include "support/door_harness.h"

namespace tav {
namespace {

using testing::DoorHarness;

// The frame stands in columns 3 and 77, so a tag may use columns 4 to 76. On the right the first
// 77 - start characters are kept: from 73 that is 4, DAL4. On the left the last start + 2 are kept
// and moved to column 4: from 1 that is 3, 423. Since texts count as six wide whatever their
// length, 80C from column 1 also keeps its last three and stays whole.
TEST(ClipTagText, SixColumnsCutAtTheFrame) {
  struct Case {
    std::string_view text;
    int start;
    ClippedText expected;
    const char* why;
  } cases[] = {
      {"DAL423", 20, {20, "DAL423"}, "inside: whole"},
      {"DAL423", 4, {4, "DAL423"}, "the first whole start"},
      {"DAL423", 3, {4, "AL423"}, "one column out on the left loses one"},
      {"DAL423", 71, {71, "DAL423"}, "the last whole start"},
      {"DAL423", 72, {72, "DAL42"}, "one column out on the right loses one"},
      {"DAL423", 73, {73, "DAL4"}, "right edge keeps the first four"},
      {"DAL423", 1, {4, "423"}, "left edge keeps the last three from column 4"},
      {"DAL423", -3, {4, ""}, "nothing left"},
      {"DAL423", 77, {77, ""}, "nothing left on the right"},
      {"80C", 1, {4, "80C"}, "short texts count as six wide"},
      {"80C", 74, {74, "80C"}, "three kept of three"},
      {"100\x18"
       "80",
       75,
       {75, "10"},
       "altitude text cut like the identifier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(clipTagText(c.text, c.start), c.expected);
  }
}

// A level aircraft shows its altitude and a C; otherwise the assigned altitude comes first, then a
// control character for the direction, then the current one. The literals are split because a hex
// escape would take in the digits after it.
TEST(AltitudeText, LevelClimbingDescending) {
  struct Case {
    int assigned, current;
    std::string text;
  } cases[] = {{80, 80, "80C"},
               {100, 80,
                "100\x18"
                "80"},
               {30, 78,
                "30\x17"
                "78"}};
  for (const Case& c : cases) {
    Aircraft plane;
    plane.assignedAltitude = static_cast<std::int16_t>(c.assigned);
    plane.currentAltitude = static_cast<std::int16_t>(c.current);
    EXPECT_EQ(altitudeText(plane), c.text);
  }
}

// Drawing goes through the door functions, and the harness keeps the resulting screen as cells of
// character and attribute. Rows and columns count from 1.
class RadarScreen : public ::testing::Test {
 protected:
  // Sets up aircraft n, counted from 1, hence the n - 1 into the flight table. Both trail marks go
  // into the cell just below it, and equal altitudes make the tag read 80C. Tag directions follow
  // the number pad: 8 above, 2 below, 4 left, 6 right. The returned reference lets a test change
  // the aircraft before drawing.
  Aircraft& place(int n, int row, int column, int heading, int tag) {
    Aircraft& plane = game.plane(n);
    plane.row = static_cast<std::int16_t>(row);
    plane.column = static_cast<std::int16_t>(column);
    plane.trailRow1 = plane.trailRow2 = static_cast<std::int16_t>(row + 1);
    plane.trailColumn1 = plane.trailColumn2 = static_cast<std::int16_t>(column);
    plane.heading = static_cast<std::int16_t>(heading);
    plane.tagDirection = static_cast<std::int16_t>(tag);
    plane.assignedAltitude = plane.currentAltitude = 80;
    plane.flightId = kFixedFlights[static_cast<std::size_t>(n - 1)].flightId;
    plane.active = true;
    return plane;
  }
  // The fixed screen comes first and the aircraft go on top of it.
  void draw() {
    drawGameScreen();
    drawRadar(game);
  }
  // Reads characters without their colours and keeps blanks, so an expected text can also prove
  // that a cell is empty.
  std::string text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c)
      out += static_cast<char>(door.cell(row, c).character);
    return out;
  }

  DoorHarness door;
  GameState game;
};

TEST_F(RadarScreen, FrameCompassAndCommandLine) {
  game.moves = 12;
  draw();
  struct Case {
    int row, column;
    std::uint8_t character, attribute;
    // In an attribute the high digit is the background and the low one the foreground: 0x2F is
    // bright white on green, 0x0C bright red on black.
    const char* why;
  } cases[] = {
      {2, 3, 0xDA, 0x07, "top-left corner"},
      {2, 52, 0xB3, 0x0C, "approach line through the top line, bright red"},
      {2, 77, 0xBF, 0x07, "top-right corner"},
      {3, 52, 0xC5, 0x0C, "approach crossing"},
      {5, 52, 0xB3, 0x0C, "approach line"},
      {7, 52, 0xC1, 0x0C, "approach ends"},
      {4, 3, 0xB3, 0x07, "side bars show on even rows"},
      {4, 77, 0xB3, 0x07, "on both sides"},
      {9, 77, 0xB3, 0x00, "odd rows carry black bars"},
      {7, 1, 0x18, 0x2F, "up arrow over NORTH"},
      {8, 1, 'N', 0x2F, "NORTH down column 1, bright from the row above"},
      {12, 1, 'H', 0x2F, "its last letter"},
      {13, 1, 0xB3, 0x2F, "a bar below it"},
      {10, 79, ' ', 0x27, "green surround on the right"},
      {18, 53, '0', 0x0C, "runway mark"},
      {18, 60, '5', 0x0C, "its end"},
      {19, 3, 0xC0, 0x07, "bottom-left corner"},
      {19, 77, 0xD9, 0x07, "bottom-right corner"},
      {1, 11, '1', 0x2F, "move count, white on green"},
      {20, 3, '(', 0x2E, "yellow parentheses"},
      {20, 4, 'T', 0x21, "blue key letters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Cell cell = door.cell(c.row, c.column);
    EXPECT_EQ(cell.character, c.character);
    EXPECT_EQ(cell.attribute, c.attribute);
  }
  EXPECT_EQ(door.row(1),
            "  MOVES   12           TAVREL  from  Morvale Door Software   [H] =Quick Help");
  EXPECT_EQ(door.row(20),
            "  (T)urn   (A)ltitude   (M)ove Tag  (G)o On Strike  (S)peed of Play  (R)edraw");
  EXPECT_EQ(text(18, 53, 8),
            "0\xC0\xC1\xC1\xC1\xC1\xD9"
            "5");
  // Columns 4 to 51 hold the top line, right up to the approach line in column 52.
  EXPECT_EQ(text(2, 4, 48), std::string(48, '-'));
}

TEST_F(RadarScreen, TagsAndTheirClipping) {
  // Beside an aircraft, two connector columns lie between it and the identifier. At column 70 the
  // identifier starts at 73 and keeps 77 - 73 = 4 characters, so the frame in column 77 stays
  // whole. At column 9 it would start at 9 - 2 - 6 = 1, and its last three land in columns 4 to 6.
  struct Case {
    int row, column, tag;
    std::vector<std::tuple<int, int, std::string>> shown;  // row, column, text
    const char* why;
  } cases[] = {
      {10,
       70,
       6,
       {{10, 71, "--DAL4"}, {11, 73, "80C"}, {10, 77, "\xB3"}},
       "right of column 70: the identifier keeps four characters"},
      {10, 9, 4, {{10, 4, "423--1"}, {11, 4, "80C"}}, "left of column 9: the last three"},
      {10, 5, 4, {{10, 3, "\xB3 1"}, {11, 4, " \\  "}}, "left of column 5: only number and trail"},
      {4, 30, 8, {{3, 30, "|"}, {2, 30, "-"}, {4, 30, "1"}}, "above on row 4: the connector only"},
      {10, 30, 2, {{11, 30, "|"}, {12, 30, "DAL423"}, {13, 30, "80C"}}, "below: id, then altitude"},
      {10, 30, 8, {{9, 30, "|"}, {8, 30, "80C"}, {7, 30, "DAL423"}}, "above: altitude, then id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh state for each case, so that no field set for the case before carries over.
    game = GameState{};
    place(1, c.row, c.column, 2, c.tag);
    draw();
    for (const auto& [row, column, expected] : c.shown) {
      // Gives the position as one number: row 10, column 71 is traced as 1071.
      SCOPED_TRACE(row * 100 + column);
      EXPECT_EQ(text(row, column, static_cast<int>(expected.size())), expected);
    }
  }
}

TEST_F(RadarScreen, TagColoursAndNumbersOnTop) {
  Aircraft& plane = place(1, 10, 30, 2, 6);
  plane.assignedAltitude = 100;
  // Aircraft 1's altitude text starts at row 11, column 33, two connector columns to the right of
  // column 30 and one row down. The 2 drawn there turns 100 into 200, which shows that numbers go
  // on after the tags.
  place(2, 11, 33, 2, 2);  // its number lands on aircraft 1's altitude text
  draw();
  EXPECT_EQ(door.cell(10, 31).attribute, 0x0A) << "connector light green";
  EXPECT_EQ(door.cell(10, 33).attribute, 0x07) << "identifier grey";
  EXPECT_EQ(door.cell(11, 34).attribute, 0x04) << "altitude red";
  EXPECT_EQ(text(11, 33, 6),
            "200\x18"
            "80")
      << "numbers are drawn last";
  EXPECT_EQ(door.cell(11, 33).attribute, 0x0E);
  game.plane(2).active = false;
  // Only the radar is redrawn, without the fixed screen, so drawRadar itself must wipe the old
  // number and tag and bring back the covered 1.
  drawRadar(game);
  EXPECT_EQ(text(11, 33, 6),
            "100\x18"
            "80")
      << "out of play: gone at the next redraw";
  // Aircraft 2's identifier began here, two rows below it, so a blank shows that its tag went as
  // well.
  EXPECT_EQ(door.cell(13, 33).character, ' ');
}

TEST_F(RadarScreen, ClearMessageAreaBlanksThreeRows) {
  draw();
  // Row 22 is the middle of the three message rows; the text there makes sure that there is
  // something to wipe.
  doorLocate(22, 1);
  doorPrint("left over");
  clearMessageArea();
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(door.row(row), "");
}

}  // namespace
}  // namespace tav
