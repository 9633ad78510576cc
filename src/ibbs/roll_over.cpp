// OUTBOUND's month check: the game's own, run on the program directory, so
// the month rolls over here when the game has not been started yet in the
// new month. Each step sets the location code the error log names.

#include "gamedata/month_roll_over.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"

namespace tav {
namespace {

LocationCode locationCodeOf(MonthStep step) {
  switch (step) {
    case MonthStep::kReadSpecialRecords:
      return LocationCode::kReadScoreHeaders;
    case MonthStep::kFindWinners:
      return LocationCode::kScanScores;
    case MonthStep::kWriteLastHigh:
      return LocationCode::kWriteLastHigh;
    case MonthStep::kWriteScores:
      return LocationCode::kRewriteScoreFile;
    case MonthStep::kWriteDate:
      return LocationCode::kWriteLastRunDate;
  }
  return LocationCode::kBeforeFirstStep;
}

}  // namespace

void rollOverIfNewMonth(RunContext& run) {
  checkMonth(run.gameFiles, run.today,
             [&run](MonthStep step) { run.locationCode = locationCodeOf(step); });
}

}  // namespace tav
