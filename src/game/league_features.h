#pragma once
// What the game shows of an InterBBS league: whether one is set up, and the
// league bulletins the league utility writes.

#include <string>

namespace tav {

/// True when the league is set up (IBBS.CFG exists now; never stored).
bool leaguePlayActive();

/// The league scores bulletin to show: TAVIBBS.ANS, or the utility's own
/// RAVAVAZ.ANS when that is the one present; empty when neither exists.
std::string leagueScoresBulletin();

/// Shows the league scores and hall-of-fame bulletins that exist, each
/// followed by a key wait; the last key goes to `lastKey`.
void showLeagueBulletins(std::string& lastKey);

}  // namespace tav
