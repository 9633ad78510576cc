#include "gamedata/score_file.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "sample_score_file.h"

namespace tav {
namespace {

TEST(ScoreFile, ScoreFileRoundTripIsByteExact) {
  const auto records = parseGameScores(kScoreFile);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], (PlayerRecord{"John Smith", 1250, 1, 20, "12-10-2026"}));
  EXPECT_EQ(formatScoreFile(records), kScoreFile);
  EXPECT_EQ(formatScoreFile(newScoreRecords()),
            "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n\"All Time\",0,0,0,\"Nobody Yet\"\r\n");
}

TEST(ScoreFile, ScoreFileCutAnywhereFailsOrReadsWhole) {
  // Cut inside the special records the file is malformed; cut later, the
  // reader still gets whole records or fails, never half a player.
  for (std::size_t n = 0; n < kScoreFile.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      const auto records = parseGameScores(kScoreFile.substr(0, n));
      EXPECT_GE(records.size(), 2u);
    } catch (const Failure& f) {
      EXPECT_EQ(f.errorNumber(), kInputPastEnd);
    }
  }
}

}  // namespace
}  // namespace tav
