#pragma once
// What a tick does to the aircraft: movement with the trail, altitude steps,
// separation, the border and landing, and which ending (if any) the tick met.

#include "game/aircraft.h"

namespace tav {

/// How a game ends; none while it goes on.
enum class Ending { none, collision, border, success };

/// One step along the heading; the trail marks follow.
void moveAircraft(Aircraft& plane);

/// One 400 ft step of the current altitude towards the assigned one,
/// stopping exactly at it.
void stepAltitude(Aircraft& plane);

/// True when aircraft `first` and `second` (1-9) are less than 1,000 ft, 3
/// rows and 5 columns apart; then sets tooClose and the pair in `state`.
bool tooCloseTest(GameState& state, int first, int second);

/// True when the aircraft has left the interior of the radar frame.
bool touchesBorder(const Aircraft& plane);

/// True when the aircraft is on the approach (rows 3-7, columns 52-53) at
/// 1,000 to 3,000 ft.
bool hasLanded(const Aircraft& plane);

/// Moves and tests every active aircraft in number order, as one tick does,
/// and stops at the first ending met (which it returns); a landed aircraft
/// becomes inactive and is counted. Draws nothing.
Ending moveAllAircraft(GameState& state);

}  // namespace tav
