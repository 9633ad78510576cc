// The caller's terminal is 25 rows high, or 24 (SyncTERM with its status
// line, an 80 x 24 xterm or PuTTY), while the door's window ends at row 23.
// A screen that scrolls text and then places a prompt must look the same on
// both: what a telnet caller received, drawn by libvterm at each height,
// against the door's own window.

#include <gtest/gtest.h>

#include "game_call.h"
#include "support/sample_drop_files.h"

namespace {

using tav::e2e::BbsTerminalFeed;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::emulatorRow;
using tav::e2e::TelnetReader;
using tav::e2e::Terminal;
using tav::e2e::Transport;

const char* const kPressAnyKey = "Press any key to continue";

// The caller's screen at `rows` rows from every byte the door sent so far.
std::unique_ptr<Terminal> callerAt(const Call& call, int rows) {
  auto terminal = std::make_unique<Terminal>(true, rows);
  TelnetReader telnet;
  BbsTerminalFeed feed;
  terminal->feed(feed(telnet.data(call.received())));
  return terminal;
}

// The door's own window (rows 1-23) from the same bytes; the scroll region
// the door sends its caller is the terminal's business, not the window's.
tav::Emulator doorWindow(const Call& call) {
  tav::Emulator window;
  window.reset(23, false);
  window.setFormFeedKeepsColour(true);
  TelnetReader telnet;
  std::string data = telnet.data(call.received());
  for (const std::string_view region : {"\x1b[1;23r", "\x1b[s\x1b[r\x1b[u"})
    for (auto at = data.find(region); at != std::string::npos; at = data.find(region))
      data.erase(at, region.size());
  window.feed(data);
  return window;
}

// Rows 1-23 of a caller of each height against the door's window, and the
// prompt alone on its row.
void expectInStep(Call& call, const char* where) {
  call.settle();
  const tav::Emulator door = doorWindow(call);
  for (const int rows : {25, 24}) {
    SCOPED_TRACE(std::string(where) + ", a caller of " + std::to_string(rows) + " rows");
    const auto caller = callerAt(call, rows);
    std::string differences;
    for (int r = 1; r <= 23; ++r)
      if (caller->row(r) != emulatorRow(door, r))
        differences += "row " + std::to_string(r) + "\n  caller: [" + caller->row(r) +
                       "]\n  door:   [" + emulatorRow(door, r) + "]\n";
    EXPECT_EQ(differences, "");
    const int promptRow = caller->find(kPressAnyKey);
    ASSERT_NE(promptRow, 0) << caller->dump();
    std::string row = caller->row(promptRow);
    row.erase(0, row.find_first_not_of(' '));
    EXPECT_EQ(row, kPressAnyKey) << "the prompt has its row to itself\n" << caller->dump();
    for (int r = promptRow + 1; r <= rows; ++r)
      EXPECT_EQ(caller->row(r), "") << "nothing under the prompt\n" << caller->dump();
  }
}

TEST(CallerHeights, ScrolledScreensKeepTheirPromptsOnTheirOwnRows) {
  DoorDirectory dir;
  Call call(dir, Transport::socket,
            dir.writeDropFile("DOOR32.SYS", tav::testing::sampleDoor32(Call::kSocketHandle)));
  ASSERT_TRUE(call.waitFor("uit to")) << call.terminal().dump();
  call.settle();

  // The instructions: 52 lines, paged twice, then the prompt at row 23.
  call.type("I");
  const auto mores = [&] {
    int n = 0;
    for (auto at = call.received().find("More Y/n?"); at != std::string::npos;
         at = call.received().find("More Y/n?", at + 1))
      ++n;
    return n;
  };
  for (int page = 1; page <= 2; ++page) {
    ASSERT_TRUE(call.pumpUntil([&] { return mores() == page; })) << call.terminal().dump();
    call.settle();
    call.type("\r");
  }
  ASSERT_TRUE(call.waitFor(kPressAnyKey)) << call.terminal().dump();
  expectInStep(call, "the end of the instructions");
  call.type(" ");
  ASSERT_TRUE(call.waitFor("uit to")) << call.terminal().dump();

  // The top ten: a bulletin, then the prompt at row 22.
  call.type("T");
  ASSERT_TRUE(call.waitFor(kPressAnyKey)) << call.terminal().dump();
  expectInStep(call, "the top ten");
}

// An AVATAR caller (whose terminal has no scroll region) at 25 and 24 rows:
// after the instructions have scrolled, the door draws the caller's window
// anew, and the prompt lands under the text.
TEST(CallerHeights, AnAvatarCallersPromptAfterTheInstructionsIsUnderTheText) {
  DoorDirectory dir;
  std::vector<std::string> drop = tav::testing::sampleDoor32(Call::kSocketHandle);
  drop[9] = "2";  // the emulation: AVATAR
  Call call(dir, Transport::socket, dir.writeDropFile("DOOR32.SYS", drop));
  ASSERT_TRUE(call.pumpUntil([&] { return call.received().find("uit to") != std::string::npos; }));
  call.settle();
  call.type("I");
  const auto count = [&](std::string_view text) {
    int n = 0;
    for (auto at = call.received().find(text); at != std::string::npos;
         at = call.received().find(text, at + 1))
      ++n;
    return n;
  };
  for (int page = 1; page <= 2; ++page) {
    ASSERT_TRUE(call.pumpUntil([&] { return count("More Y/n?") == page; }));
    call.settle();
    call.type("\r");
  }
  ASSERT_TRUE(call.pumpUntil([&] { return count(kPressAnyKey) == 1; }));
  call.settle();
  TelnetReader telnet;
  const std::string data = telnet.data(call.received());
  tav::Emulator door;
  door.reset(23, true);
  door.feed(data);
  for (const int rows : {25, 24}) {
    SCOPED_TRACE("a caller of " + std::to_string(rows) + " rows");
    tav::Emulator caller;  // an AVATAR terminal, scrolling at its own last row
    caller.reset(rows, true);
    caller.feed(data);
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(emulatorRow(caller, r), emulatorRow(door, r)) << r;
    std::string prompt = emulatorRow(caller, 23);
    prompt.erase(0, prompt.find_first_not_of(' '));
    EXPECT_EQ(prompt, kPressAnyKey);
    EXPECT_EQ(emulatorRow(caller, 24), "");
  }
}

}  // namespace
