/*
 * Checks how finished games reach the score file and what is later worked out from it: turns
 * played, games owed and offers to make them up. The fixture makes a fresh directory the current
 * one, so the bare file names used by the tests and by the game code meet there. Most tests put a
 * known score file, call the game code with a fixed date and compare figures or whole file bytes.
 * The last one kills a recording part way and checks that scores and bulletins still agree.
 */
#include <gtest/gtest.h>

#include "game/player_records.h"
#include "game/top_ten.h"
#include "gamedata/game_config.h"
#include "gamedata/sample_score_file.h"
#include "platform/failure.h"
#include "record_game.h"
#include "shell_temp_dir.h"
#include "support/kill_points.h"

namespace tav {
namespace {

// The day number enters the sums below: on the 10th, at 3 games a day, 30 games are owed.
const std::string kToday = "12-10-2026";
const std::string kYesterday = "12-09-2026";

class ShellRecords : public ShellTempDir {};

TEST_F(ShellRecords, FirstRunCreatesTheDateFileTwiceAndNoScoreFile) {
  EXPECT_EQ(checkMonth(GameFiles{}, *GameDate::parse(kToday)), MonthStart::kFirstRun);
  EXPECT_EQ(get("tavrel.lst"), "\"12-10-2026\"\r\n\"12-10-2026\"\r\n");
  // This check has to come before the lookup, because looking up a caller creates the score file
  // with its two special records.
  EXPECT_FALSE(exists("tavrel.sco"));
  EXPECT_EQ(lookUpCaller("John Smith", kToday).monthTurns, 0);
  EXPECT_EQ(get("tavrel.sco"), formatScoreFile(newScoreRecords()));
}

TEST_F(ShellRecords, CallerLookupReadsTodayOnly) {
  put("tavrel.sco", kScoreFile);
  struct Case {
    const char* reason;
    const char* name;
    int turnsToday, monthTurns;
  };
  // The sample holds a turn count for Eve Park under an earlier date, so her turns today read 0
  // while her 9 turns of the month stay.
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
  // The count is day * perDay - monthTurns, less the games still open today, which never go below
  // 0. With 4 played of 3 on the 2nd that is 6 - 6 - 0 = 0; without the floor it would come to 1.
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
  // Only a caller with no game left today gets past kPlayTodayFirst. The count may be negative and
  // is still an offer: 10 * 1 - 20 = -10.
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
  recordGame("John Smith", 100, kToday);
  EXPECT_EQ(makeUpOffer("John Smith", kToday, 3).kind, MakeUpOffer::kPlayTodayFirst);
  recordGame("John Smith", 100, kToday);
  const MakeUpOffer offer = makeUpOffer("John Smith", kToday, 3);
  EXPECT_EQ(offer.kind, MakeUpOffer::kOffer);
  // Today's count is now 1 + 2 = 3, so no game is open, and the month's is 20 + 2 = 22.
  EXPECT_EQ(offer.count, 30 - 22);
  // Al has played 30 of 30 owed and all 3 of today, so the difference is exactly 0, the one value
  // here that gives kNoneLeft.
  put("tavrel.sco",
      formatScoreFile({newScoreRecords()[0], newScoreRecords()[1], {"Al", 0, 3, 30, kToday}}));
  EXPECT_EQ(makeUpOffer("Al", kToday, 3).kind, MakeUpOffer::kNoneLeft);
}

TEST_F(ShellRecords, RecordAGame) {
  // Double quotes delimit the text fields of the file, so those inside a name are stored as single
  // quotes. Lookups must convert the name likewise, or each game would append a new record.
  RecordedGame first = recordGame("Jo \"Ace\" Bo", 300, kToday);
  EXPECT_FALSE(first.updatedExisting);
  EXPECT_EQ(get("tavrel.sco"),
            formatScoreFile(newScoreRecords()) + "\"Jo 'Ace' Bo\",300,1,1,\"12-10-2026\"\r\n");
  // The same caller again: found under the stored spelling of the name.
  RecordedGame second = recordGame("Jo \"Ace\" Bo", 50, kToday);
  EXPECT_TRUE(second.updatedExisting);
  EXPECT_EQ(second.monthPay, 350);
  EXPECT_EQ(lookUpCaller("Jo \"Ace\" Bo", kToday).turnsToday, 2);

  put("tavrel.sco", kScoreFile);
  recordGame("Eve Park", 0, kToday);        // yesterday's turns do not count
  recordGame("New One", 10, kToday);        // appended after the others
  recordGame("John Smith", 32000, kToday);  // 1250 + 32000 stays at 32767
  // The All Time record keeps its 900 although John Smith now has 32767: recording a game leaves
  // both special records as they were.
  EXPECT_EQ(get("tavrel.sco"),
            "\"Last Month\",0,700,0,\"Ann Lee\"\r\n"
            "\"All Time\",0,900,0,\"Bob Ray\"\r\n"
            "\"John Smith\",32767,2,21,\"12-10-2026\"\r\n"
            "\"Eve Park\",400,1,10,\"12-10-2026\"\r\n"
            "\"New One\",10,1,1,\"12-10-2026\"\r\n");
}

// The search for a player must pass over the two leading special records even when the name
// matches, or this game would overwrite last month's winner.
TEST_F(ShellRecords, APlayerNamedLikeASpecialRecordGetsARecordOfHisOwn) {
  put("tavrel.sco", kScoreFile);
  recordGame("Last Month", 200, kToday);
  const auto records = readScoreFile();
  EXPECT_EQ(records[0], (PlayerRecord{"Last Month", 0, 700, 0, "Ann Lee"}));
  EXPECT_EQ(records.back(), (PlayerRecord{"Last Month", 200, 1, 1, kToday}));
}

// A finished game, killed before every file-system call of its recording:
// after the next holder of the lock, the score file and both bulletins show
// the game, or none of them does. The board never shows a top ten the scores
// have left behind.
TEST_F(ShellRecords, AGamesRecordAndBulletinsLandTogetherAtAnyKill) {
  const GameConfig config;
  // Leaves the given scores and their matching bulletins on disk as well as returning the bulletin
  // bytes, so it serves both to compute the expected results and to set up a round.
  const auto bulletinsOf = [&](const std::string& scores) {
    put("tavrel.sco", scores);
    writeTopTenBulletins(config, "12");
    return std::pair{get("tavrel.asc"), get("tavrel.ans")};
  };
  const std::string before = kScoreFile;
  std::vector<PlayerRecord> played = parseGameScores(before);
  played.push_back({"New Pilot", 900, 1, 1, kToday});
  const std::string after = formatScoreFile(played);
  const auto newBulletins = bulletinsOf(after);
  const auto stale = bulletinsOf(before);
  ASSERT_NE(stale, newBulletins) << "the game changes the top ten";
  int midway = 0;
  const int points = testing::forEachKillPoint(
      [&] {
        // Puts back the old scores with the bulletins that match them, so that a round does not
        // start from what an earlier kill left.
        bulletinsOf(before);
        std::filesystem::remove("tavrel.upd");
      },
      [&] { recordGameWithBulletins("New Pilot", 900, kToday, config, "12"); },
      [&](int n, bool killed) {
        SCOPED_TRACE(n);
        // Has to be counted before the lock is taken below, since the next holder brings the
        // bulletins up to date and the halfway state is gone.
        if (killed && get("tavrel.sco") == after && get("tavrel.ans") != newBulletins.second)
          ++midway;
        { SharedLock next(GameFiles{}); }
        const bool recorded = get("tavrel.sco") == after;
        if (!recorded) {
          EXPECT_EQ(get("tavrel.sco"), before);
        }
        EXPECT_EQ((std::pair{get("tavrel.asc"), get("tavrel.ans")}),
                  recorded ? newBulletins : stale);
        EXPECT_FALSE(exists("tavrel.upd"));
      });
  // Both counts guard the test itself: with few kill points, or none between the two writes, the
  // checks above would pass without having tried the recovery.
  EXPECT_GT(points, 10);
  EXPECT_GT(midway, 0) << "some kills fell between the score file and the bulletins";
}

}  // namespace
}  // namespace tav
