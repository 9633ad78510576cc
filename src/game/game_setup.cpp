/*
 * Prepares the game state before the first tick. setUpGame fills in the fixed flight data, then
 * draws a place for each aircraft; the heading is settled by the edge rules first, because the
 * starting tag and trail are derived from it. The draws come from one source in a fixed order
 * (row, column, heading), so reordering them changes the game a seed replays.
 */
#include "game/game_setup.h"

#include <algorithm>
#include <cmath>

namespace tav {

Step headingStep(int code) {
  switch (code) {
    case 8:
      return {-1, 0};
    case 9:
      return {-1, 2};
    case 6:
      return {0, 2};
    case 3:
      return {1, 2};
    case 2:
      return {1, 0};
    case 1:
      return {1, -2};
    case 4:
      return {0, -2};
    case 7:
      return {-1, -2};
    default:
      return {0, 0};
  }
}

bool isDirection(int code) { return code >= 1 && code <= 9 && code != 5; }

int initialTagDirection(int heading) {
  switch (heading) {
    case 1:
    case 2:
    case 4:
      return 6;
    case 7:
      return 2;
    case 3:
      return 8;
    default:
      return 4;  // 6, 8, 9
  }
}

Trail trailBehind(int row, int column, int heading) {
  Step back = headingStep(heading);
  // Heading 9 at row 10, column 20 steps by -1, 2, so the trail cells are 11, 18 and 12, 16.
  return {{row - back.row, column - back.column}, {row - 2 * back.row, column - 2 * back.column}};
}

namespace {

struct EdgeRule {
  bool (*applies)(int row, int column);
  int heading;
};

// In this order: each later rule that applies overrides the earlier ones, so
// the corner rules win over the plain edges.
constexpr std::array<EdgeRule, 8> kEdgeRules{{
    {[](int, int c) { return c < 9; }, 6},
    {[](int, int c) { return c > 65; }, 4},
    {[](int r, int) { return r > 15; }, 8},
    {[](int r, int) { return r < 6; }, 2},
    {[](int r, int c) { return r > 12 && c < 10; }, 9},
    {[](int r, int c) { return r < 9 && c < 10; }, 3},
    {[](int r, int c) { return r > 12 && c > 65; }, 7},
    {[](int r, int c) { return r < 9 && c > 65; }, 1},
}};

int scaled(UniformSource& random, int range) {
  // The source stays below 1, so the result runs from 1 to range: 0.5 with range 18 gives 10.
  return static_cast<int>(std::floor(random.next() * range)) + 1;
}

void placeAircraft(Aircraft& plane, UniformSource& random) {
  Placement place = drawPlacement(random);
  plane.row = static_cast<std::int16_t>(place.row);
  plane.column = static_cast<std::int16_t>(place.column);
  plane.heading = static_cast<std::int16_t>(place.heading);
  plane.tagDirection = static_cast<std::int16_t>(initialTagDirection(place.heading));
  Trail trail = trailBehind(place.row, place.column, place.heading);
  plane.trailRow1 = static_cast<std::int16_t>(trail.newer.row);
  plane.trailColumn1 = static_cast<std::int16_t>(trail.newer.column);
  plane.trailRow2 = static_cast<std::int16_t>(trail.older.row);
  plane.trailColumn2 = static_cast<std::int16_t>(trail.older.column);
}

}  // namespace

int edgeHeading(int row, int column, int heading) {
  for (const EdgeRule& rule : kEdgeRules) {
    // No early exit, since the last match must win: row 5, column 8 turns to 6, then 2, and ends
    // at 3. Without a match the drawn heading stays.
    if (rule.applies(row, column)) heading = rule.heading;
  }
  return heading;
}

Placement drawPlacement(UniformSource& random) {
  Placement place;
  // Clamping gathers the outer draws on the limits: 1 to 4 all become row 4.
  place.row = std::clamp(scaled(random, 18), 4, 17);
  place.column = std::clamp(scaled(random, 76), 8, 72);
  int heading = scaled(random, 8);
  // 5 is no direction, so 4 comes up twice as often; 9 can only come from an edge rule.
  if (heading == 5) heading = 4;
  place.heading = edgeHeading(place.row, place.column, std::clamp(heading, 1, 8));
  return place;
}

// Leaves moves, landed and tooClose alone; chooseLevel clears them beforehand.
void setUpGame(GameState& state, int level, int baseDelay, UniformSource& random) {
  state.inGame = true;
  state.level = static_cast<std::int16_t>(level);
  state.aircraftCount = static_cast<std::int16_t>(2 * level + 1);
  for (int n = 1; n <= kAircraftSlots; ++n) {
    Aircraft& plane = state.plane(n);
    const FixedFlight& fixed = kFixedFlights[static_cast<std::size_t>(n - 1)];
    plane.active = n <= state.aircraftCount;
    plane.flightId = fixed.flightId;
    plane.assignedAltitude = plane.currentAltitude = fixed.altitude;
  }
  // Inactive aircraft are placed too, so a seed gives the same positions at every level.
  for (Aircraft& plane : state.aircraft) placeAircraft(plane, random);
  state.started = false;
  state.tickDelay = static_cast<std::int16_t>(baseDelay);
}

}  // namespace tav
