// Boxes and the box menu: the pieces of each style, the shadow, the moving
// markers, wrapping and hot letters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Draws boxes and runs the box menu on a DoorHarness, then checks the chosen item, the screen
// cells or the exact bytes sent. Keys are scheduled on the harness's line before doorMenu is
// called, since the call returns only with a choice. Output can still be queued after drawing, so
// tests that read the sent bytes flush the door first. The box pieces are code page 437 bytes.
const std::vector<std::string> kItems = {"Play", "Instructions", "Scores", "Hall of fame", "Quit"};

HarnessOptions level(int graphics) {
  HarnessOptions o;
  o.graphics = graphics;
  return o;
}

// Each key arrives a second after the one before; a cursor key's three
// bytes arrive together, as a terminal sends them.
int runMenu(DoorHarness& door, const std::vector<std::string>& keys) {
  double at = 1;
  for (const std::string& key : keys) door.line().typeAt(at++, key);
  // The colours come first: 11 for items, 14 for hot letters and 1 for the background, seen below
  // as attributes 0x1B and 0x1E. Then follow the top row, the box style and the shadow switch.
  return doorMenu("[ Control Room ]", kItems, 11, 14, 1, 5, 2, 1);
}

TEST(BoxMenu, MovesWrapsAndPicks) {
  const std::string up = "\x1b[A", down = "\x1b[B";
  struct Case {
    const char* reason;
    std::vector<std::string> keys;
    // Counted from 1. In the Home and End row, 1 goes to item 5, 7 back to item 1 and Down to item
    // 2.
    int chosen;
  } cases[] = {
      {"Enter picks the marked first item", {"\r"}, 1},
      {"Down moves to the next item", {down, "\r"}, 2},
      {"Up on item 1 wraps to the last", {up, "\r"}, 5},
      {"Down on item 5 wraps to item 1", {"1", down, "\r"}, 1},
      {"7 is Home and 1 is End", {"1", "7", down, "\r"}, 2},
      {"8 and 2 move like the arrows", {"2", "2", "2", "8", "\r"}, 3},
      {"a hot letter picks at once, in either case", {"q"}, 5},
      {"the first item with the letter wins", {"s"}, 3},
      {"other keys and a lone ESC do nothing", {"x", "\x1b", "\r"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    EXPECT_EQ(runMenu(door, c.keys), c.chosen);
  }
}

TEST(BoxMenu, DrawsTheBoxTitleItemsAndMarkers) {
  DoorHarness door;
  doorColor(7, 0);
  EXPECT_EQ(runMenu(door, {"\x1b[B", "\r"}), 2);
  // The longest item has 12 characters: items start at column 35, the box
  // spans columns 31-50 and rows 5-13, the markers sit at 33 and 48.
  EXPECT_EQ(door.row(5).substr(30), "\xD5\xCD[ Control Room ]\xCD\xB8");
  // Offset 30 is column 31. Three blanks, the 4 letters of Play and 11 blanks fill the 18 columns
  // between the sides, so the marker drawn here at the start has been wiped. The last two bytes
  // are shadow.
  EXPECT_EQ(door.row(7).substr(30), "\xB3   Play" + std::string(11, ' ') + "\xB3\xDB\xDB");
  EXPECT_EQ(door.row(8).substr(30), "\xB3 > Instructions < \xB3\xDB\xDB");
  EXPECT_EQ(door.row(13).substr(30), "\xD4" + std::string(18, '\xCD') + "\xBE\xDB\xDB");
  // The shadow is as wide as the box, 20 columns, but starts two columns further right, at column
  // 33.
  EXPECT_EQ(door.row(14).substr(32), std::string(20, '\xDB'));
  EXPECT_EQ(door.cell(7, 35).attribute, 0x1E) << "the hot letter";
  EXPECT_EQ(door.cell(7, 36).attribute, 0x1B) << "the rest of the item";
  EXPECT_EQ(door.cell(14, 40).attribute, 0x08) << "the shadow";
  EXPECT_EQ(testing::localScreen().cursorRow, 8);
  EXPECT_EQ(testing::localScreen().cursorColumn, 48) << "the cursor rests on the right marker";
  EXPECT_EQ(testing::localScreen().at(1, 1).attribute, 7) << "the old colours come back";
}

TEST(BoxMenu, ItemsTooLongForTheScreenAreCutAndTheBoxStaysOnIt) {
  struct Case {
    const char* reason;
    std::size_t length;
    int shadow;
    // A box is eight columns wider than its longest item, as 12 characters gave 20 above. So 72
    // fill all 80 columns, and 69 make a box of 77 that leaves room for the shadow.
    std::size_t shown;
  } cases[] = {
      {"72 characters just fit", 72, 0, 72},
      {"a longer item is cut to 72", 90, 0, 72},
      {"the shadow takes two columns more", 90, 1, 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    // The fixed start is 9 characters long, so the x's bring the item to exactly the wanted
    // length.
    const std::string item = "Q)uit to " + std::string(c.length - 9, 'x');
    door.line().typeAt(1, "\r");
    EXPECT_EQ(doorMenu(" Control Room ", {"P)lay", item}, 11, 14, 1, 10, 2, c.shadow), 1);
    testing::flushDoor();
    // Centring a box wider than the screen would give a column of zero or below, which would show
    // up as one of these two cursor moves.
    EXPECT_EQ(door.line().sent().find(";-"), std::string::npos) << "no move off the screen";
    EXPECT_EQ(door.line().sent().find("[10;0H"), std::string::npos);
    const std::size_t left = door.row(10).find('\xD5');
    ASSERT_NE(left, std::string::npos) << door.dump();
    EXPECT_EQ(door.row(10).back(), '\xB8') << "the top right corner is drawn";
    EXPECT_LE(door.row(10).size(), c.shadow ? 78u : 80u);
    // The side, a blank, the marker's column and another blank come before the text. Items start
    // two rows below the top, so the second one is on row 13.
    EXPECT_EQ(door.row(13).find("Q)uit to"), left + 4);
    EXPECT_EQ(door.row(13).find_last_of('x') - door.row(13).find("Q)uit") + 1, c.shown);
  }
}

TEST(Box, StylesUseTheirPieces) {
  struct Case {
    int style;
    std::string top, side, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {2, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
      {4, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    DoorHarness door;
    // Columns 3 to 5 and rows 2 to 4 make the smallest box with an inside, so each piece shows
    // once.
    doorBox(3, 2, 5, 4, c.style, 0);
    EXPECT_EQ(door.row(2), "  " + c.top);
    EXPECT_EQ(door.row(3), "  " + c.side);
    EXPECT_EQ(door.row(4), "  " + c.bottom);
  }
}

TEST(Box, SendsTheIndentAndRestoresTheColours) {
  DoorHarness door;
  doorColor(14, 1);
  testing::flushDoor();
  // Drops the bytes of the colour change, leaving only what doorBox sends to compare.
  door.line().clearSent();
  doorBox(3, 2, 6, 4, 1, 1);
  testing::flushDoor();
  // CR LF goes back to column 1, so the side row needs the two-column indent to reach column 3.
  // The shadow takes columns 7 and 8 beside rows 3 and 4, then four cells under the box from
  // column 5. The closing codes restore bright yellow on blue, colours 14 and 1.
  EXPECT_EQ(door.line().sent(),
            "\x1b[2;3H\xDA\xC4\xC4\xBF\r\n"
            "\x1b[2C\xB3  \xB3\r\n"
            "\x1b[4;3H\xC0\xC4\xC4\xD9\r\n"
            "\x1b[30m\x1b[40m"  // bright stays on: dark grey on black for the shadow
            "\x1b[3;7H\xDB\xDB\x1b[4;7H\xDB\xDB\x1b[5;5H\xDB\xDB\xDB\xDB\x1b[0m"
            "\x1b[1m\x1b[33m\x1b[44m");
}

TEST(Box, APlainTerminalGetsNothing) {
  DoorHarness door(level(0));
  doorBox(1, 1, 10, 5, 2, 1);
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(), "");
  EXPECT_EQ(door.row(1), "");
}

}  // namespace
}  // namespace tav
