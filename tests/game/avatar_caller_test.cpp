// An AVATAR caller (DORINFO1.DEF graphics 2) through a whole call: every
// centred text lands centred on its own row of the caller's AVATAR/0+
// terminal, the endings included.

#include "support/avatar_caller.h"

#include <gtest/gtest.h>

#include <memory>

#include "door/door.h"
#include "game/player_records.h"
#include "game/shell.h"
#include "gamedata/game_config.h"
#include "shell_temp_dir.h"
#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::avatarScreenWhenSent;
using testing::centringsOffTheirRow;
using testing::DoorHarness;
using testing::HarnessOptions;
using testing::screenRow;

const std::string kConfig = "\"Test BBS\"\r\n\"\"\r\n0\r\n3\r\n\"\"\r\n\"\"\r\n3\r\n";

// The caller's row as a centred text leaves it: the AVATAR centring moves to
// column (80 - length) / 2.
std::string centred(std::string_view text) {
  std::string row = std::string((80 - text.size()) / 2 - 1, ' ') + std::string(text);
  return row.erase(row.find_last_not_of(' ') + 1);
}

class AvatarCaller : public ShellTempDir {
 protected:
  void SetUp() override {
    ShellTempDir::SetUp();
    put("tavrel.cfg", kConfig);
    put("tavrel.lst", "\"11-30-2026\"\r\n");  // a new month: the roll-over notice
    put("tavrel.sco", formatScoreFile(newScoreRecords()));
    HarnessOptions options;
    options.graphics = 2;
    door_ = std::make_unique<DoorHarness>(options);
  }
  void TearDown() override {
    door_.reset();
    ShellTempDir::TearDown();
  }
  std::unique_ptr<DoorHarness> door_;
  ShellState shell_;  // what the shell holds for the call
};

TEST_F(AvatarCaller, EveryCentredTextOfACallIsCentredOnItsRow) {
  setenv("TAVREL_SEED", "12345", 1);
  testing::ScriptedLine& line = door_->line();
  line.typeAt(3, "p");
  line.typeAt(4, "1");
  line.typeAt(5, "s");  // the speed question
  line.typeAt(6, "2");
  line.typeAt(7, "x");
  for (int t = 20; t <= 400; t += 20) line.typeAt(t, " ");  // answers the ending's key wait
  line.typeAt(410, "i");                                    // no tavdoc.ans: "Press any key" alone
  line.typeAt(412, " ");
  line.typeAt(415, "p");
  line.typeAt(416, "q");
  line.typeAt(420, "m");  // turns left today: make-up refused
  line.typeAt(422, " ");
  line.typeAt(430, "q");
  line.typeAt(432, " ");
  EXPECT_TRUE(door_->runUntilReturn([this] {
    shellStartUp(shell_);
    controlRoom(shell_);
  }));
  unsetenv("TAVREL_SEED");
  testing::flushDoor();
  const std::string& sent = door_->line().sent();
  EXPECT_EQ(centringsOffTheirRow(sent), "");

  struct Case {
    std::string text;
    int row;
  };
  const Case cases[] = {
      {"Stand by, Loading Tavrel", 20},
      {"You appear to be the first this month to play. Resetting Game files.....", 12},
      {"   Level      ID        # of Aircraft     Highest Possible Pay  ", 3},
      {" At which level would you like to play ? ( 1-4 or [Q]uit )", 10},
      {"PREVIEW TIME!!! Take a few moments before we start to study this.", 21},
      {"Also now is a good time to move your tags. Press X to Start Game.", 23},
      {"Enter new speed setting.  1 = Slow,  2 = Medium,  3 = Fast,  4 = Fastest ", 22},
      {" GAME OVER!!! You allowed an aircraft to touch your border", 21},
      {"Press any key to continue", 23},
      {"You must play today's turns before playing make up days.", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(sent.find(c.text), std::string::npos) << "the call showed it";
    EXPECT_EQ(screenRow(avatarScreenWhenSent(sent, c.text), c.row), centred(c.text));
  }
  // The ending as the caller sees it while the game waits for a key: the
  // message on row 21, the key prompt alone on row 23.
  const Screen ending = avatarScreenWhenSent(sent, "Press any key to continue");
  EXPECT_EQ(screenRow(ending, 21),
            centred(" GAME OVER!!! You allowed an aircraft to touch your border"));
  EXPECT_EQ(screenRow(ending, 23), centred("Press any key to continue"));
}

}  // namespace
}  // namespace tav
