#include <gtest/gtest.h>

#include "game/player_records.h"
#include "platform/failure.h"
#include "shell_temp_dir.h"

namespace tav {
namespace {

const std::string kToday = "12-10-2026";
const std::string kYesterday = "12-09-2026";

// A score file as the game writes it: the two special records, then players.
const std::string kScoreFile =
    "\"Last Month\",0,700,0,\"Ann Lee\"\r\n"       // last month's winner and pay
    "\"All Time\",0,900,0,\"Bob Ray\"\r\n"         // best month ever
    "\"John Smith\",1250,1,20,\"12-10-2026\"\r\n"  // name, month pay, today, month, date
    "\"Eve Park\",400,3,9,\"12-09-2026\"\r\n";

class ShellRecords : public ShellTempDir {};

TEST_F(ShellRecords, ScoreFileRoundTripIsByteExact) {
  const auto records = parseScoreFile(kScoreFile);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], (PlayerRecord{"John Smith", 1250, 1, 20, "12-10-2026"}));
  EXPECT_EQ(formatScoreFile(records), kScoreFile);
  EXPECT_EQ(formatScoreFile(newScoreRecords()),
            "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n\"All Time\",0,0,0,\"Nobody Yet\"\r\n");
}

TEST_F(ShellRecords, ScoreFileCutAnywhereFailsOrReadsWhole) {
  // Cut inside the special records the file is malformed; cut later, the
  // reader still gets whole records or fails, never half a player.
  for (std::size_t n = 0; n < kScoreFile.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      const auto records = parseScoreFile(kScoreFile.substr(0, n));
      EXPECT_GE(records.size(), 2u);
    } catch (const Failure& f) {
      EXPECT_EQ(f.errorNumber(), kInputPastEnd);
    }
  }
}

TEST_F(ShellRecords, FirstRunCreatesTheDateFileTwiceAndNoScoreFile) {
  EXPECT_EQ(checkMonth(kToday), MonthStart::kFirstRun);
  EXPECT_EQ(get("tavrel.lst"), "\"12-10-2026\"\r\n\"12-10-2026\"\r\n");
  EXPECT_FALSE(exists("tavrel.sco"));
  EXPECT_EQ(lookUpCaller("John Smith", kToday).monthTurns, 0);
  EXPECT_EQ(get("tavrel.sco"), formatScoreFile(newScoreRecords()));
}

TEST_F(ShellRecords, SameMonthRewritesTheDateOnly) {
  put("tavrel.lst", "\"12-01-2026\"\r\n\"12-01-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  EXPECT_EQ(checkMonth(kToday), MonthStart::kSameMonth);
  EXPECT_EQ(get("tavrel.lst"), "\"12-10-2026\"\r\n");
  EXPECT_EQ(get("tavrel.sco"), kScoreFile);
}

TEST_F(ShellRecords, NewMonthKeepsWinnerAndBestAndDropsPlayers) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  EXPECT_EQ(checkMonth("12-01-2026"), MonthStart::kNewMonth);
  EXPECT_EQ(get("tavrel.sco"),
            "\"Last Month\",0,1250,0,\"John Smith\"\r\n\"All Time\",0,1250,0,\"John Smith\"\r\n");
  EXPECT_EQ(get("tavrel.lst"), "\"12-01-2026\"\r\n");
  EXPECT_FALSE(exists("lasthigh.net"));  // no league set up
}

TEST_F(ShellRecords, NewMonthWithTheLeagueWritesLastHigh) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco", kScoreFile);
  put("ibbs.cfg", "league\r\n");
  put("lasthigh.net", "old");
  checkMonth("12-01-2026");
  EXPECT_EQ(get("lasthigh.net"), "\"Last Month\",0,1250,0,\"John Smith\"\r\n");
}

TEST_F(ShellRecords, NewMonthWithoutScoreFileOnlyRewritesTheDate) {
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  EXPECT_EQ(checkMonth("12-01-2026"), MonthStart::kNewMonth);
  EXPECT_FALSE(exists("tavrel.sco"));
  // Twelve months later is the same month code: no reset.
  put("tavrel.lst", "\"12-01-2025\"\r\n");
  EXPECT_EQ(checkMonth("12-01-2026"), MonthStart::kSameMonth);
}

TEST_F(ShellRecords, BrokenDateOrScoreFileFailsAndLeavesThemAlone) {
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
    if (c.scoreFile) put("tavrel.sco", c.scoreFile);
    EXPECT_THROW(checkMonth(kToday), Failure);
    EXPECT_EQ(get("tavrel.lst"), c.dateFile);
    if (c.scoreFile) {
      EXPECT_EQ(get("tavrel.sco"), c.scoreFile);
    }
  }
}

TEST(ShellRollOver, WinnerAndAllTime) {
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
    auto records = special(c.lastPay, "Last", c.bestPay, "Best");
    records.insert(records.end(), c.players.begin(), c.players.end());
    const auto fresh = rollOverRecords(records);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], c.winner);
    EXPECT_EQ(fresh[1], c.best);
  }
}

TEST_F(ShellRecords, CallerLookupReadsTodayOnly) {
  put("tavrel.sco", kScoreFile);
  struct Case {
    const char* reason;
    const char* name;
    int turnsToday, monthTurns;
  };
  const Case cases[] = {
      {"played today", "John Smith", 1, 20},
      {"last played yesterday: no turns today", "Eve Park", 0, 9},
      {"names are compared exactly", "john smith", 0, 0},
      {"a special record is no player", "All Time", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const CallerFigures got = lookUpCaller(c.name, kToday);
    EXPECT_EQ(got.turnsToday, c.turnsToday);
    EXPECT_EQ(got.monthTurns, c.monthTurns);
  }
}

TEST(ShellTurns, MissedTurns) {
  struct Case {
    const char* reason;
    int day, perDay, turnsToday, monthTurns, missed;
  };
  const Case cases[] = {
      {"10th, 3 a day, 20 played, 1 today: 30 - 20 - 2", 10, 3, 1, 20, 8},
      {"today's open games are not missed yet", 1, 3, 0, 0, 0},
      {"all of today's played", 2, 3, 3, 3, 3},
      {"made-up games above the limit today", 2, 3, 4, 6, 0},
      {"more played than owed after the sysop lowered the limit", 2, 1, 1, 9, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(missedTurns(c.day, c.perDay, {c.turnsToday, c.monthTurns}), c.missed);
  }
}

TEST_F(ShellRecords, DailyLimitAndMakeUp) {
  EXPECT_TRUE(turnAllowed("John Smith", kToday, 3));  // no score file yet
  EXPECT_EQ(makeUpOffer("John Smith", kToday, 3).kind, MakeUpOffer::kPlayTodayFirst);
  put("tavrel.sco", kScoreFile);
  struct Case {
    const char* reason;
    const char* name;
    int perDay;
    bool allowed;
    MakeUpOffer::Kind kind;
    int count;
  };
  const Case cases[] = {
      {"one of three played today", "John Smith", 3, true, MakeUpOffer::kPlayTodayFirst, 0},
      {"all played, but on another day", "Eve Park", 3, true, MakeUpOffer::kPlayTodayFirst, 0},
      {"no record", "Newcomer", 3, true, MakeUpOffer::kPlayTodayFirst, 0},
      {"the one game of the day played: 10 owed, 20 played", "John Smith", 1, false,
       MakeUpOffer::kOffer, -10},
      {"two a day: 20 owed, 20 played", "John Smith", 2, true, MakeUpOffer::kPlayTodayFirst, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(turnAllowed(c.name, kToday, c.perDay), c.allowed);
    const MakeUpOffer offer = makeUpOffer(c.name, kToday, c.perDay);
    EXPECT_EQ(offer.kind, c.kind);
    EXPECT_EQ(offer.count, c.count);
  }
}

TEST_F(ShellRecords, MakeUpAfterTodaysTurns) {
  // 3 a day on the 10th: 20 games this month, then today's other two.
  put("tavrel.sco", kScoreFile);
  recordGameResult("John Smith", 100, kToday);
  EXPECT_EQ(makeUpOffer("John Smith", kToday, 3).kind, MakeUpOffer::kPlayTodayFirst);
  recordGameResult("John Smith", 100, kToday);
  const MakeUpOffer offer = makeUpOffer("John Smith", kToday, 3);
  EXPECT_EQ(offer.kind, MakeUpOffer::kOffer);
  EXPECT_EQ(offer.count, 30 - 22);
  put("tavrel.sco",
      formatScoreFile({newScoreRecords()[0], newScoreRecords()[1], {"Al", 0, 3, 30, kToday}}));
  EXPECT_EQ(makeUpOffer("Al", kToday, 3).kind, MakeUpOffer::kNoneLeft);
}

TEST_F(ShellRecords, RecordAGame) {
  RecordedGame first = recordGameResult("Jo \"Ace\" Bo", 300, kToday);
  EXPECT_FALSE(first.updatedExisting);
  EXPECT_EQ(get("tavrel.sco"),
            formatScoreFile(newScoreRecords()) + "\"Jo 'Ace' Bo\",300,1,1,\"12-10-2026\"\r\n");
  // The same caller again: found under the stored spelling of the name.
  RecordedGame second = recordGameResult("Jo \"Ace\" Bo", 50, kToday);
  EXPECT_TRUE(second.updatedExisting);
  EXPECT_EQ(second.monthPay, 350);
  EXPECT_EQ(lookUpCaller("Jo \"Ace\" Bo", kToday).turnsToday, 2);

  put("tavrel.sco", kScoreFile);
  recordGameResult("Eve Park", 0, kToday);        // yesterday's turns do not count
  recordGameResult("New One", 10, kToday);        // appended after the others
  recordGameResult("John Smith", 32000, kToday);  // 1250 + 32000 stays at 32767
  EXPECT_EQ(get("tavrel.sco"),
            "\"Last Month\",0,700,0,\"Ann Lee\"\r\n"
            "\"All Time\",0,900,0,\"Bob Ray\"\r\n"
            "\"John Smith\",32767,2,21,\"12-10-2026\"\r\n"
            "\"Eve Park\",400,1,10,\"12-10-2026\"\r\n"
            "\"New One\",10,1,1,\"12-10-2026\"\r\n");
}

TEST_F(ShellRecords, APlayerNamedLikeASpecialRecordGetsARecordOfHisOwn) {
  put("tavrel.sco", kScoreFile);
  recordGameResult("Last Month", 200, kToday);
  const auto records = readScoreFile();
  EXPECT_EQ(records[0], (PlayerRecord{"Last Month", 0, 700, 0, "Ann Lee"}));
  EXPECT_EQ(records.back(), (PlayerRecord{"Last Month", 200, 1, 1, kToday}));
}

}  // namespace
}  // namespace tav
