/*
 * Applies one tick to the aircraft and decides whether it ends the game. moveAllAircraft takes the
 * active aircraft in number order; each moves, changes altitude and is then tested for separation,
 * border and landing before the next one moves. Results stay in the GameState: the close pair, the
 * landed count and the active flags.
 */
#include "game/rules.h"

#include <algorithm>
#include <cstdlib>

#include "game/game_setup.h"

namespace tav {

void moveAircraft(Aircraft& plane) {
  // The older mark must be copied first, and both before the step: at row 10 with marks 9 and 8,
  // the marks become 10 and 9.
  plane.trailRow2 = plane.trailRow1;
  plane.trailColumn2 = plane.trailColumn1;
  plane.trailRow1 = plane.row;
  plane.trailColumn1 = plane.column;
  Step step = headingStep(plane.heading);
  plane.row = static_cast<std::int16_t>(plane.row + step.row);
  plane.column = static_cast<std::int16_t>(plane.column + step.column);
}

void stepAltitude(Aircraft& plane) {
  int current = plane.currentAltitude;
  int target = plane.assignedAltitude;
  // Climbing from 20 to 25 gives 24, then 25. The cap at the target also keeps the second test
  // from undoing a climb.
  if (current < target) current = std::min(current + 4, target);
  if (current > target) current = std::max(current - 4, target);
  plane.currentAltitude = static_cast<std::int16_t>(current);
}

bool tooCloseTest(GameState& state, int first, int second) {
  const Aircraft& a = state.plane(first);
  const Aircraft& b = state.plane(second);
  // All three limits must be broken at once, and equality is still far enough: 10 apart in
  // altitude passes, 9 does not.
  bool close = std::abs(a.currentAltitude - b.currentAltitude) < 10 &&
               std::abs(a.row - b.row) < 3 && std::abs(a.column - b.column) < 5;
  if (close) {
    state.tooClose = true;
    state.closePairFirst = static_cast<std::int16_t>(first);
    state.closePairSecond = static_cast<std::int16_t>(second);
  }
  return close;
}

bool touchesBorder(const Aircraft& plane) {
  // Rows 3 to 18 and columns 4 to 76 are inside, matching the frame that radar.cpp draws.
  return plane.row < 3 || plane.row > 18 || plane.column < 4 || plane.column > 76;
}

bool hasLanded(const Aircraft& plane) {
  return plane.row >= 3 && plane.row <= 7 && plane.column >= 52 && plane.column <= 53 &&
         plane.currentAltitude >= 10 && plane.currentAltitude <= 30;
}

namespace {

// Aircraft n against every active higher-numbered one, which has not moved
// yet in this tick: each pair is tested once per tick.
bool separationLost(GameState& state, int n) {
  for (int other = n + 1; other <= kAircraftSlots; ++other) {
    if (state.plane(other).active && tooCloseTest(state, n, other)) return true;
  }
  return false;
}

Ending tickOne(GameState& state, int n) {
  Aircraft& plane = state.plane(n);
  moveAircraft(plane);
  stepAltitude(plane);
  // Separation comes first, so an aircraft that reaches the approach too close to another is a
  // collision, not a landing.
  if (separationLost(state, n)) return Ending::collision;
  if (touchesBorder(plane)) return Ending::border;
  if (!hasLanded(plane)) return Ending::none;
  // An inactive aircraft is skipped in later moves and separation tests, so it cannot be counted
  // as landed twice.
  plane.active = false;
  ++state.landed;
  return state.landed == state.aircraftCount ? Ending::success : Ending::none;
}

}  // namespace

Ending moveAllAircraft(GameState& state) {
  for (int n = 1; n <= kAircraftSlots; ++n) {
    if (!state.plane(n).active) continue;
    // Aircraft with higher numbers do not move in a tick that ends the game.
    if (Ending ending = tickOne(state, n); ending != Ending::none) return ending;
  }
  return Ending::none;
}

}  // namespace tav
