// Every pause of the game shows what was printed before it: the notices and
// figures a pause rests on have reached the caller when the pause begins,
// not only on the final screen.

#include <gtest/gtest.h>

#include <memory>

#include "game/player_records.h"
#include "game/shell.h"
#include "gamedata/game_config.h"
#include "shell_temp_dir.h"
#include "support/door_harness.h"
#include "support/pause_log.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::PauseLog;
using testing::PauseSeen;

const std::string kConfig = "\"Test BBS\"\r\n\"\"\r\n0\r\n3\r\n\"\"\r\n\"\"\r\n3\r\n";
const std::string kToday = "12-23-2026";

class ShellPauses : public ShellTempDir {
 protected:
  void SetUp() override {
    ShellTempDir::SetUp();
    put("tavrel.cfg", kConfig);
    door_ = std::make_unique<DoorHarness>();
    log_ = std::make_unique<PauseLog>(*door_);
  }
  void TearDown() override {
    log_.reset();
    door_.reset();
    ShellTempDir::TearDown();
  }
  // The pause that first had `text` on the caller's side, which must be
  // `ticks` long.
  void expectShownAtAPause(const std::string& text, int ticks) {
    SCOPED_TRACE(text);
    const PauseSeen* pause = log_->firstAfter(text);
    ASSERT_NE(pause, nullptr) << "the caller had not received it at any pause";
    EXPECT_NEAR(pause->seconds, ticks / 18.2, 0.01);
  }

  std::unique_ptr<DoorHarness> door_;
  ShellState shell_;  // what the shell holds for the call
  std::unique_ptr<PauseLog> log_;
};

TEST_F(ShellPauses, TheMonthRollOverNoticeIsSeenDuringItsPause) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco",
      formatScoreFile(
          {newScoreRecords()[0], newScoreRecords()[1], {"Test Pilot", 500, 1, 4, "11-30-2026"}}));
  shellStartUp(shell_);
  expectShownAtAPause("You appear to be the first this month to play. Resetting Game files.....",
                      36);
  EXPECT_EQ(log_->heldBack(), "");
}

TEST_F(ShellPauses, StandByIsSeenAtEveryStartUpAfterTheFirst) {
  put("tavrel.lst", "\"" + kToday + "\"\r\n");
  shellStartUp(shell_);
  expectShownAtAPause("Stand by, Loading Tavrel", 36);
  EXPECT_EQ(log_->heldBack(), "");
}

TEST_F(ShellPauses, TheMonthlyPayIsSeenDuringItsPause) {
  shell_.config = readGameConfig();
  shell_.playerName = "Test Pilot";
  shell_.monthCode = "12";
  recordAGame(shell_, 300);
  recordAGame(shell_, 50);  // a player with a record: the month's pay is shown
  expectShownAtAPause("Your Monthly Pay Is ", 36);
  expectShownAtAPause("$350", 36);
  EXPECT_EQ(log_->heldBack(), "");
}

TEST_F(ShellPauses, AWholeGameHoldsNothingBackAtAnyPause) {
  setenv("TAVREL_SEED", "12345", 1);
  shell_.config = readGameConfig();
  shell_.playerName = "Test Pilot";
  shell_.monthCode = "12";
  recordAGame(shell_, 300);  // a record already: the game's end shows the month's pay too
  door_->line().typeAt(1, "p");
  door_->line().typeAt(2, "1");
  door_->line().typeAt(3, "x");
  for (int t = 20; t <= 400; t += 20) door_->line().typeAt(t, " ");
  door_->line().typeAt(420, "q");
  door_->line().typeAt(425, " ");
  EXPECT_TRUE(door_->runUntilReturn([this] { controlRoom(shell_); }));
  unsetenv("TAVREL_SEED");
  expectShownAtAPause("Your Pay This Game Is ", 54);
  expectShownAtAPause("Your Monthly Pay Is ", 36);
  EXPECT_EQ(log_->heldBack(), "");
}

}  // namespace
}  // namespace tav
