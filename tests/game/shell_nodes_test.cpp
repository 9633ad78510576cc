// Several nodes of a board play in one door directory at once: each process
// records its games into the same score file, and all of them may start in a
// new month together.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>

#include "game/player_records.h"
#include "record_game.h"
#include "shell_temp_dir.h"

namespace tav {
namespace {

class ShellNodes : public ShellTempDir {
 protected:
  // Forks `count` children that wait for a common start, run `body` (its
  // return value is the exit code) and exit; returns the exit codes.
  template <class Body>
  std::vector<int> runNodes(int count, Body body) {
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int node = 0; node < count; ++node) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(gate[1]);
        char byte;
        (void)!read(gate[0], &byte, 1);  // returns when the parent closes the gate
        int code = 99;
        try {
          code = body(node);
        } catch (...) {
        }
        _exit(code);
      }
      children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // every child starts now
    std::vector<int> codes;
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 98);
    }
    return codes;
  }
};

TEST_F(ShellNodes, SixteenNodesLoseNoGame) {
  constexpr int kNodes = 16, kGames = 50;
  const auto codes = runNodes(kNodes, [](int node) {
    // Half the nodes share one caller name, so records are also rewritten in place.
    const std::string name = node % 2 ? "Caller " + std::to_string(node) : "Shared Caller";
    for (int game = 0; game < kGames; ++game) recordGame(name, 10, "12-10-2026");
    return 0;
  });
  for (int code : codes) EXPECT_EQ(code, 0);
  const std::vector<PlayerRecord> records = readScoreFile();
  ASSERT_EQ(records.size(), 2u + kNodes / 2 + 1);
  int turns = 0, pay = 0;
  for (std::size_t i = 2; i < records.size(); ++i) {
    turns += records[i].monthTurns;
    pay += records[i].monthPay;
  }
  EXPECT_EQ(turns, kNodes * kGames);
  EXPECT_EQ(pay, kNodes * kGames * 10);
}

TEST_F(ShellNodes, TheMonthRollsOverOnce) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco",
      formatScoreFile(
          {newScoreRecords()[0], newScoreRecords()[1], {"Ann Lee", 800, 1, 9, "11-30-2026"}}));
  const auto codes = runNodes(8, [](int) {
    return checkMonth(GameFiles{}, GameDate{12, 1, 2026}) == MonthStart::kNewMonth ? 1 : 0;
  });
  EXPECT_EQ(std::accumulate(codes.begin(), codes.end(), 0), 1);
  // A second roll-over would have made the winner "" with pay 0.
  EXPECT_EQ(readScoreFile()[0], (PlayerRecord{"Last Month", 0, 800, 0, "Ann Lee"}));
  EXPECT_EQ(get("tavrel.lst"), "\"12-01-2026\"\r\n");
}

}  // namespace
}  // namespace tav
