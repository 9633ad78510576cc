/*
 * Checks the month roll-over at two levels. checkMonth compares the date file with today's date
 * and, in a new month, replaces the score file by its two special records, writes lasthigh.net if
 * a league is set up, and stores the new date. The first tests run it on files in the current
 * directory; a table then runs it on a directory of its own and also compares the steps it
 * reports. The last test feeds rollOverRecords directly, to settle ties and months without
 * earnings.
 */
#include "gamedata/month_roll_over.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "game/shell_temp_dir.h"
#include "platform/failure.h"
#include "sample_score_file.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

const GameDate kToday{12, 10, 2026};

class MonthCheck : public ShellTempDir {};

// The date file starts with two lines, as a first run leaves it, and ends with one: the file is
// rewritten whole, not edited.
TEST_F(MonthCheck, SameMonthRewritesTheDateOnly) {
  put("tavrel.lst", "\"12-01-2026\"\r\n\"12-01-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  EXPECT_EQ(checkMonth(GameFiles{}, kToday), MonthStart::kSameMonth);
  EXPECT_EQ(get("tavrel.lst"), "\"12-10-2026\"\r\n");
  EXPECT_EQ(get("tavrel.sco"), kScoreFile);
}

TEST_F(MonthCheck, NewMonthKeepsWinnerAndBestAndDropsPlayers) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  // One day after November 30 is enough, since only month and year count. The winner's 1250 also
  // becomes the all-time record, and no player line follows the two special ones.
  EXPECT_EQ(checkMonth(GameFiles{}, GameDate{12, 1, 2026}), MonthStart::kNewMonth);
  EXPECT_EQ(get("tavrel.sco"),
            "\"Last Month\",0,1250,0,\"John Smith\"\r\n\"All Time\",0,1250,0,\"John Smith\"\r\n");
  EXPECT_EQ(get("tavrel.lst"), "\"12-01-2026\"\r\n");
  EXPECT_FALSE(exists("lasthigh.net"));  // no league set up
}

TEST_F(MonthCheck, NewMonthWithTheLeagueWritesLastHigh) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  put("ibbs.cfg", "league\r\n");
  // Old content shows that the file is replaced and not appended to.
  put("lasthigh.net", "old");
  checkMonth(GameFiles{}, GameDate{12, 1, 2026});
  EXPECT_EQ(get("lasthigh.net"), "\"Last Month\",0,1250,0,\"John Smith\"\r\n");
}

TEST_F(MonthCheck, NewMonthWithoutScoreFileOnlyRewritesTheDate) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  // The result still says new month: it comes from the dates, not from whether there were scores
  // to roll over.
  EXPECT_EQ(checkMonth(GameFiles{}, GameDate{12, 1, 2026}), MonthStart::kNewMonth);
  EXPECT_FALSE(exists("tavrel.sco"));
}

// The old date has to survive a failed roll-over; with the new one stored, the next check would
// see the same month and skip the roll-over.
TEST_F(MonthCheck, BrokenDateOrScoreFileFailsAndLeavesThemAlone) {
  struct Case {
    const char* reason;
    const char* dateFile;
    const char* scoreFile;
  };
  const Case cases[] = {
      {"empty date file", "", nullptr},
      {"score file with one record at a new month", "\"11-01-2026\"\r\n",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    put("tavrel.lst", c.dateFile);
    // The cases share one directory, and a null score file means none is put. That case therefore
    // has to come before the one that leaves a tavrel.sco behind.
    if (c.scoreFile) put("tavrel.sco", c.scoreFile);
    EXPECT_THROW(checkMonth(GameFiles{}, kToday), Failure);
    EXPECT_EQ(get("tavrel.lst"), c.dateFile);
    if (c.scoreFile) {
      EXPECT_EQ(get("tavrel.sco"), c.scoreFile);
    }
  }
}

// The one month check both programs run, on a directory of its own (the
// league utility's program directory) and with the steps it reports.
TEST(MonthCheckTable, OneCheckForBothPrograms) {
  using Steps = std::vector<MonthStep>;
  using S = MonthStep;
  const std::string rolled =
      "\"Last Month\",0,1250,0,\"John Smith\"\r\n\"All Time\",0,1250,0,\"John Smith\"\r\n";
  const std::string winner = "\"Last Month\",0,1250,0,\"John Smith\"\r\n";
  struct Case {
    const char* reason;
    // An empty optional means the file is not created, while "" creates an empty one. The two
    // differ: a missing date file is a first run, an empty one is a failure.
    std::optional<std::string> date, scores;
    bool league;
    std::optional<MonthStart> start;  // nothing: a failure, with nothing changed
    std::string dateAfter;
    std::optional<std::string> scoresAfter, lastHighAfter;
    // The steps in the order they are reported. A step is reported even if it then fails, so a
    // failed run can list one.
    Steps steps;
  };
  // Each successful run ends with kWriteDate, after any scores and lasthigh.net. A bad date fails
  // before the first step, so its list is empty; a score file with one record fails in
  // kReadSpecialRecords, before anything is written.
  const Case cases[] = {
      {"no date file: created with today twice, no roll-over", std::nullopt, kScoreFile, true,
       MonthStart::kFirstRun, "\"12-10-2026\"\r\n\"12-10-2026\"\r\n", kScoreFile, std::nullopt,
       Steps{S::kWriteDate}},
      {"same month: the date only", "\"12-01-2026\"\r\n", kScoreFile, true, MonthStart::kSameMonth,
       "\"12-10-2026\"\r\n", kScoreFile, std::nullopt, Steps{S::kWriteDate}},
      {"new month with the league: scores, lasthigh.net and date", "\"11-30-2026\"\r\n", kScoreFile,
       true, MonthStart::kNewMonth, "\"12-10-2026\"\r\n", rolled, winner,
       Steps{S::kReadSpecialRecords, S::kFindWinners, S::kWriteLastHigh, S::kWriteScores,
             S::kWriteDate}},
      {"new month without the league: no lasthigh.net", "\"11-30-2026\"\r\n", kScoreFile, false,
       MonthStart::kNewMonth, "\"12-10-2026\"\r\n", rolled, std::nullopt,
       Steps{S::kReadSpecialRecords, S::kFindWinners, S::kWriteScores, S::kWriteDate}},
      {"new month, no score file: the date only", "\"11-30-2026\"\r\n", std::nullopt, true,
       MonthStart::kNewMonth, "\"12-10-2026\"\r\n", std::nullopt, std::nullopt,
       Steps{S::kWriteDate}},
      {"idle exactly a year: the month of another year is a new month", "\"12-10-2025\"\r\n",
       kScoreFile, true, MonthStart::kNewMonth, "\"12-10-2026\"\r\n", rolled, winner,
       Steps{S::kReadSpecialRecords, S::kFindWinners, S::kWriteLastHigh, S::kWriteScores,
             S::kWriteDate}},
      {"a date file ahead by a year (a clock set back) is another month too", "\"12-01-2027\"\r\n",
       kScoreFile, false, MonthStart::kNewMonth, "\"12-10-2026\"\r\n", rolled, std::nullopt,
       Steps{S::kReadSpecialRecords, S::kFindWinners, S::kWriteScores, S::kWriteDate}},
      {"a date file that holds no date fails", "\"12/01/2026\"\r\n", kScoreFile, true, std::nullopt,
       "\"12/01/2026\"\r\n", kScoreFile, std::nullopt, Steps{}},
      {"an empty date file fails", "", kScoreFile, true, std::nullopt, "", kScoreFile, std::nullopt,
       Steps{}},
      {"a score file without its two records fails at the reading step", "\"11-30-2026\"\r\n",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n", true, std::nullopt, "\"11-30-2026\"\r\n",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n", std::nullopt, Steps{S::kReadSpecialRecords}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new directory for each case, so no file of one case can be found by the next.
    const testing::TempDir temp("tav-month-");
    const auto put = [&](const char* name, const std::string& bytes) {
      std::ofstream(temp.dir() + name, std::ios::binary) << bytes;
    };
    const auto get = [&](const char* name) -> std::optional<std::string> {
      std::ifstream in(temp.dir() + name, std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream out;
      out << in.rdbuf();
      return out.str();
    };
    // The utility's spelling of the names: found in any case.
    if (c.date) put("TAVREL.lst", *c.date);
    if (c.scores) put("TAVREL.sco", *c.scores);
    if (c.league) put("ibbs.cfg", "league\r\n");
    Steps steps;
    std::optional<MonthStart> start;
    // A Failure leaves start empty, which is what the failing cases expect. An exception of
    // another type is not caught here and fails the test.
    try {
      start = checkMonth(GameFiles(temp.path().string()), kToday,
                         [&](MonthStep step) { steps.push_back(step); });
    } catch (const Failure&) {
    }
    EXPECT_EQ(start, c.start);
    // An existing file is rewritten under the spelling it was found with, while a first run
    // creates the lower-case name. On a case-sensitive file system a second file beside the old
    // one would leave the old date here.
    EXPECT_EQ(get(c.date ? "TAVREL.lst" : "tavrel.lst"), c.dateAfter);
    EXPECT_EQ(get("TAVREL.sco"), c.scoresAfter);
    EXPECT_EQ(get("lasthigh.net"), c.lastHighAfter);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(RollOverRecords, WinnerAndAllTime) {
  // Special records use the fields differently from players: the pay is in the third field, not
  // the second, and the last field holds the holder's name where a player has a date.
  auto special = [](int lastPay, const char* lastName, int bestPay, const char* bestName) {
    return std::vector<PlayerRecord>{
        {"Last Month", 0, static_cast<std::int16_t>(lastPay), 0, lastName},
        {"All Time", 0, static_cast<std::int16_t>(bestPay), 0, bestName}};
  };
  struct Case {
    const char* reason;
    std::vector<PlayerRecord> players;
    int lastPay, bestPay;
    PlayerRecord winner, best;
  };
  // The all-time record goes to the highest of three pays: the old best, last month's holder and
  // this month's winner, and a tie leaves it with the old best. With 900, 950 and 100, "Last"
  // takes it at 950, although A with 100 is the new winner of the month.
  const Case cases[] = {
      {"the first of equal pays wins",
       {{"A", 500, 1, 1, ""}, {"B", 500, 1, 1, ""}},
       0,
       900,
       {"Last Month", 0, 500, 0, "A"},
       {"All Time", 0, 900, 0, "Best"}},
      {"nobody earned: pay 0 and no name",
       {{"A", 0, 1, 1, ""}},
       300,
       900,
       {"Last Month", 0, 0, 0, ""},
       {"All Time", 0, 900, 0, "Best"}},
      {"the older holder keeps the title on a tie",
       {{"A", 900, 1, 1, ""}},
       0,
       900,
       {"Last Month", 0, 900, 0, "A"},
       {"All Time", 0, 900, 0, "Best"}},
      {"last month's winner beats the old best",
       {{"A", 100, 1, 1, ""}},
       950,
       900,
       {"Last Month", 0, 100, 0, "A"},
       {"All Time", 0, 950, 0, "Last"}},
      {"a better month takes the title",
       {{"A", 100, 1, 1, ""}, {"B", 1000, 1, 1, ""}},
       0,
       900,
       {"Last Month", 0, 1000, 0, "B"},
       {"All Time", 0, 1000, 0, "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The special records must come first, at indexes 0 and 1, with the players behind them.
    auto records = special(c.lastPay, "Last", c.bestPay, "Best");
    records.insert(records.end(), c.players.begin(), c.players.end());
    const auto fresh = rollOverRecords(records);
    // Asserted, not just expected, because the lines below index both records. A size of 2 also
    // shows that the players were dropped.
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], c.winner);
    EXPECT_EQ(fresh[1], c.best);
  }
}

}  // namespace
}  // namespace tav
