#include "game/league_features.h"

#include "door/door.h"
#include "gamedata/game_files.h"
#include "platform/file_lookup.h"

namespace tav {
namespace {

constexpr const char* kScoresBulletin = "TAVIBBS.ANS";
// The league utility writes its scores bulletin under its own name; showing
// it when the game's name is absent spares the sysop a copy after each run.
constexpr const char* kUtilityScoresBulletin = "RAVAVAZ.ANS";
constexpr const char* kHallOfFameBulletin = "ibbshof.ans";

void showBulletin(const std::string& name, std::string& lastKey) {
  doorShowFile(name, PagingKeys::kStopOrPause);
  lastKey = doorGetKey();
}

}  // namespace

bool leaguePlayActive() { return FEXIST(kLeagueConfigFileName); }

std::string leagueScoresBulletin() {
  if (FEXIST(kScoresBulletin)) return kScoresBulletin;
  if (FEXIST(kUtilityScoresBulletin)) return kUtilityScoresBulletin;
  return {};
}

void showLeagueBulletins(std::string& lastKey) {
  const std::string scores = leagueScoresBulletin();
  if (!scores.empty()) showBulletin(scores, lastKey);
  if (FEXIST(kHallOfFameBulletin)) showBulletin(kHallOfFameBulletin, lastKey);
}

}  // namespace tav
