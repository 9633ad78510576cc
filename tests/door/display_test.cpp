// Display files and prompts: which file is shown, paging, pause and stop,
// and the keys that end a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/screen/emulator.h"
#include "support/door_harness.h"
#include "support/door_peek.h"
#include "support/screen_text.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

const std::string kMore = "More Y/n? ";
const std::string kNotFound = "\r\n\r\nData file not found.\r\n\r\n";  // a print line of the entry

// Gives each test a directory of its own for display files. The process id and the test's name are
// part of its name, so tests running side by side in several processes do not remove each other's
// files.
class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("display_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left behind by an earlier process with the same id would otherwise bring its old
    // files into this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~DisplayTest() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    // Binary mode keeps "\r\n" as written on every platform, which the byte-for-byte comparisons
    // need. The temporary stream closes at the end of the statement, so the file is complete
    // before the door opens it.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }

  // Counts the places where part begins. The search goes on one character after each hit, so
  // overlapping hits count too: "aa" is found twice in "aaa".
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::filesystem::path dir_;
};

HarnessOptions level(int graphics) {
  HarnessOptions o;
  o.graphics = graphics;
  return o;
}

TEST_F(DisplayTest, ShowArtPicksTheFileForTheTerminal) {
  struct Case {
    const char* reason;
    int graphics;
    bool ans, asc;
    std::string shown;
  } cases[] = {
      {"ANSI caller, both files", 1, true, true, "ANSI ART"},
      {"ASCII caller, both files", 0, true, true, "plain art"},
      {"ANSI caller, only the plain file", 1, false, true, "plain art"},
      {"neither file", 1, false, false, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The cases share one directory, so the files of the case before must go first, or "neither
    // file" would still find one.
    std::filesystem::remove(path("tavqhlp.ans"));
    std::filesystem::remove(path("tavqhlp.asc"));
    if (c.ans) write("tavqhlp.ans", "ANSI ART");
    if (c.asc) write("tavqhlp.asc", "plain art");
    DoorHarness door(level(c.graphics));
    std::string result = "unchanged";
    // Measured from here so that sleeping done while the door started does not count. The
    // missing-file message is then held for 72 / 18.2, about 3.96 seconds.
    const auto slept = door.clock.slept();
    doorShowArt(path("tavqhlp"), "A", result, AfterShowing::kReturn);
    // Output may still be held back in the door; without the flush sent() could lack the end of
    // the text.
    testing::flushDoor();
    EXPECT_EQ(door.line().sent(), c.shown);
    if (c.ans || c.asc) {
      EXPECT_EQ(result, "A") << "no key ended it: the key set comes back";
    } else {
      // A missing file leaves the caller's string as it was, so the preset value tells this path
      // apart from one that gives the key set back.
      EXPECT_EQ(result, "unchanged");
      EXPECT_NEAR(std::chrono::duration<double>(door.clock.slept() - slept).count(), 72 / 18.2,
                  0.01);
    }
  }
}

TEST_F(DisplayTest, AKeyOfTheSetStopsTheArtAtOnceOthersAreDropped) {
  // All characters are alike, so what matters is the length. Art goes out in blocks of 12 with a
  // look at the keys after a block: the waiting "a" ends it at 12 of 120, while "z", not in the
  // set, lets all 120 through.
  const std::string art(120, '#');
  write("art.ans", art);
  {
    DoorHarness door;
    door.line().type("a");
    std::string result;
    doorShowArt(path("art"), "A", result, AfterShowing::kReturn);
    testing::flushDoor();
    EXPECT_EQ(door.line().sent(), art.substr(0, 12)) << "stopped after the first block";
    EXPECT_EQ(result, "A");
  }
  {
    DoorHarness door;
    door.line().type("z");
    std::string result;
    doorShowArt(path("art"), "A", result, AfterShowing::kReturn);
    testing::flushDoor();
    EXPECT_EQ(door.line().sent(), art);
    EXPECT_EQ(doorKeyWaiting(), 0) << "the other key was read and dropped";
  }
}

TEST_F(DisplayTest, ArtInModeFourWaitsForAKeyOfTheSet) {
  write("wait.asc", "screen");
  DoorHarness door;
  // The x is not in the set and must not end the wait; the q behind it does. It comes back as Q
  // although it was typed in lower case.
  door.line().typeAt(2, "xq");
  std::string result;
  doorShowArt(path("wait"), "Q", result, AfterShowing::kWaitForKey);
  EXPECT_EQ(result, "Q");
}

TEST_F(DisplayTest, AFiftyLineFilePagesAfterLines20And42) {
  const std::string file = write("long.txt", lines(1, 50));
  DoorHarness door;
  door.line().typeAt(1, "\r");  // keys typed ahead would be read (and dropped) by the display
  door.line().typeAt(2, "\r");
  doorShowFile(file, PagingKeys::kStopOrPause);
  testing::flushDoor();
  const std::string& sent = door.line().sent();
  EXPECT_EQ(sent.rfind("\fPress S to Stop or P to Pause\r\n", 0), 0u);
  EXPECT_EQ(count(sent, kMore), 2);
  // The erasing is a fixed 12 backspaces, though the prompt has 10 characters and Enter echoes
  // nothing. AnsweringNoEndsThePaging expects the same 12 after an echoed N.
  const std::string erase(12, '\b');
  EXPECT_NE(sent.find("line 20\r\n" + kMore + erase + "line 21\r\n"), std::string::npos);
  EXPECT_NE(sent.find("line 42\r\n" + kMore + erase + "line 43\r\n"), std::string::npos);
  EXPECT_NE(sent.find("line 50\r\n"), std::string::npos);
}

// The header's form feed: an AVATAR terminal clears in colour 3, an ANSI-BBS
// terminal in the colour it has; the local screen (and so a watcher) shows
// the colour the caller's own terminal shows.
TEST_F(DisplayTest, TheHeadersFormFeedGivesTheLocalScreenTheCallersColour) {
  const std::string file = write("short.txt", lines(1, 3));
  const struct {
    const char* reason;
    int graphics;
    int attribute;
  } cases[] = {
      {"ANSI caller: the grey it had", 1, 0x07},
      {"AVATAR caller: cyan, as its terminal sets", 2, 0x03},
      {"plain caller: no colour was ever sent", 0, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door(level(c.graphics));
    doorShowFile(file, PagingKeys::kStopOrPause);
    EXPECT_EQ(door.row(1), "Press S to Stop or P to Pause");
    EXPECT_EQ(door.cell(1, 1).attribute, c.attribute);
    // Row 1 holds the header line and row 2 the first line of the file, so this shows that the
    // colour lasts beyond the header.
    EXPECT_EQ(door.cell(2, 1).attribute, c.attribute) << "the file's lines too";
  }
}

// The caller's terminal scrolls at its own last row; an ANSI caller whose
// bytes go out as printed gets its scrolling held to the door's window for
// the call, and freed (the cursor kept) on the way back to the board.
TEST_F(DisplayTest, OnlyAnAnsiCallerOfPrintedBytesHasItsScrollingHeldToTheWindow) {
  // The first code limits scrolling to rows 1 to 23. The second saves the cursor, gives the whole
  // screen back and restores the cursor, because resetting the scroll region moves the cursor to
  // the top left corner.
  const std::string hold = "\x1b[1;23r", free = "\x1b[s\x1b[r\x1b[u";
  const struct {
    const char* reason;
    int graphics;
    RedrawMode redraw;
    bool held;
  } cases[] = {
      {"ANSI caller", 1, RedrawMode::full, true},
      {"AVATAR caller: no ANSI codes to send it", 2, RedrawMode::full, false},
      {"plain caller", 0, RedrawMode::full, false},
      {"compact redraws place every cell and never scroll", 1, RedrawMode::compact, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    HarnessOptions o = level(c.graphics);
    o.redraw = c.redraw;
    // With the harness's own start, sent() is expected to begin after the start-up output, as the
    // whole-text comparisons in this file show. The hold is part of that output, so here the test
    // calls init() itself.
    o.init = false;
    DoorHarness door(o);
    door.init();
    EXPECT_TRUE(door.runUntilReturn([] { doorReturnToBbs(); }));
    const std::string& sent = door.line().sent();
    EXPECT_EQ(sent.rfind(hold, 0) == 0, c.held) << "held before the first clear";
    EXPECT_EQ(count(sent, hold), c.held ? 1 : 0);
    // The length is checked first because the subtraction is unsigned: on a text shorter than the
    // code it would wrap round to a huge position and substr would throw.
    EXPECT_EQ(sent.size() >= free.size() && sent.substr(sent.size() - free.size()) == free, c.held)
        << "freed last";
  }
}

// An AVATAR terminal scrolls at its own last row, below the door's window:
// after a file that scrolled the window its screen is drawn anew, so that a
// prompt placed after the file lands under the text on a 25-row caller too.
TEST_F(DisplayTest, AnAvatarCallersScreenIsInStepAfterAFileThatScrolled) {
  write("long.ans", lines(1, 30));
  write("short.ans", lines(1, 5));
  DoorHarness door(level(2));
  std::string result;
  doorShowArt(path("short"), "A", result, AfterShowing::kReturn);
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(), lines(1, 5)) << "a file that did not scroll goes as it is";

  doorCls();
  doorShowArt(path("long"), "A", result, AfterShowing::kReturn);
  doorColor(14, 0);
  doorPrintAt(23, 30, "PROMPT");
  testing::flushDoor();
  Emulator caller;  // the caller's terminal: 25 rows, all of them scrolling
  caller.reset(25, true);
  // The emulator gets all bytes since the start, the short file and the clear included, so it ends
  // up with the screen the caller would really see.
  caller.feed(door.line().sent());
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(testing::rowText(caller.screen(), r), testing::rowText(door.screen(), r));
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(caller.screen().at(r, c).attribute, door.cell(r, c).attribute) << "column " << c;
  }
  EXPECT_EQ(door.row(22), "line 30");
  EXPECT_EQ(door.row(23), std::string(29, ' ') + "PROMPT");
  // Row 24 lies below the door's window. Text left there would mean that the terminal had scrolled
  // by itself and had not been redrawn.
  EXPECT_EQ(testing::rowText(caller.screen(), 24), std::string(80, ' '));
  EXPECT_EQ(caller.row(), 23);
  // The prompt starts in column 30 and is 6 characters long, so the cursor stops in column 36.
  EXPECT_EQ(caller.column(), 36);
}

TEST_F(DisplayTest, AnsweringNoEndsThePaging) {
  const std::string file = write("long.txt", lines(1, 50));
  DoorHarness door;
  door.line().typeAt(1, "n");
  doorShowFile(file, PagingKeys::kPauseOnly);
  testing::flushDoor();
  const std::string& sent = door.line().sent();
  EXPECT_EQ(sent.rfind("\fPress P to Pause\r\n", 0), 0u);
  // The answer is echoed in upper case before the prompt is erased.
  EXPECT_NE(sent.find("line 20\r\n" + kMore + "N" + std::string(12, '\b')), std::string::npos);
  EXPECT_EQ(sent.find("line 21"), std::string::npos);
}

TEST_F(DisplayTest, PauseWaitsAtMostFifteenSecondsAndStopEnds) {
  const std::string file = write("short.txt", lines(1, 10));
  {
    DoorHarness door;
    door.line().type("p");
    const LocalTime start = door.clock.now();
    doorShowFile(file, PagingKeys::kStopOrPause);
    // No key follows the p, so the pause has to run out by itself. The margin of 1.2 s leaves room
    // for the time the display takes.
    EXPECT_NEAR(testing::secondsBetween(start, door.clock.now()), 15, 1.2);
    testing::flushDoor();
    EXPECT_NE(door.line().sent().find("line 10"), std::string::npos);
  }
  {
    DoorHarness door;
    door.line().type("p");
    door.line().typeAt(4, "x");
    const LocalTime start = door.clock.now();
    doorShowFile(file, PagingKeys::kStopOrPause);
    EXPECT_NEAR(testing::secondsBetween(start, door.clock.now()), 4, 0.5)
        << "a key ends the pause and is dropped";
  }
  {
    DoorHarness door;
    door.line().type("s");
    doorShowFile(file, PagingKeys::kStopOrPause);
    testing::flushDoor();
    EXPECT_NE(door.line().sent().find("line 1\r\n"), std::string::npos);
    EXPECT_EQ(door.line().sent().find("line 2"), std::string::npos);
  }
  {
    DoorHarness door;
    door.line().type("s");
    doorShowFile(file, PagingKeys::kPauseOnly);
    testing::flushDoor();
    EXPECT_NE(door.line().sent().find("line 10"), std::string::npos)
        << "the pause-only display has no stop key";
  }
}

TEST_F(DisplayTest, AMissingFileSaysSo) {
  DoorHarness door;
  doorShowFile(path("nothing.txt"), PagingKeys::kStopOrPause);
  testing::flushDoor();
  // The comparison is with the whole output: no "Press S" header may go out ahead of the message.
  EXPECT_EQ(door.line().sent(), kNotFound);
}

TEST_F(DisplayTest, PromptWaitsForAKeyOfItsSetAndShowsTheTextInBlocks) {
  DoorHarness door;
  // All three keys are waiting before the prompt appears. The x is read and dropped, the y ends
  // the wait and comes back as Y, and the n must stay unread for whatever asks next.
  door.line().type("xyn");
  std::string result;
  doorPrompt("Play again (Y/N)? ", "yn", result, AfterShowing::kWaitForKey);
  EXPECT_EQ(result, "Y");
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(), "Play again (Y/N)? ");
  EXPECT_EQ(doorKeyWaiting(), 1) << "the n is still there";
}

TEST_F(DisplayTest, TextModesThatDoNotWaitGiveTheKeySetBackUpperCased) {
  DoorHarness door;
  // The string goes both ways: it brings in the set of keys and takes back the result. With no key
  // pressed that is the whole set in upper case, which a caller must not mistake for a key.
  std::string keys = "abc";
  doorDisplay("hello", DisplayMode::kText, keys);
  EXPECT_EQ(keys, "ABC");
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(), "hello");
}

}  // namespace
}  // namespace tav
