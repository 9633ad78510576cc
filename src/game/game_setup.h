#pragma once
// The start of a game: direction codes, the random placement of the nine
// aircraft with the rules that turn those near an edge inwards, and their
// starting tags and trails.

#include "game/aircraft.h"
#include "game/game_random.h"

namespace tav {

/// One step of a direction: a row and a column offset.
struct Step {
  int row = 0;
  int column = 0;
  bool operator==(const Step&) const = default;
};

/// The step of direction `code` (keypad digit; one row and/or two columns),
/// or 0, 0 for 5 and any other code.
Step headingStep(int code);

/// True for the eight direction digits 1-4 and 6-9.
bool isDirection(int code);

/// The tag direction a newly placed aircraft starts with, from its heading
/// (to the right for 1, 2, 4; left for 6, 8, 9; below for 7; above for 3).
int initialTagDirection(int heading);

/// The two trail cells of an aircraft that has not moved yet: one and two
/// steps against its heading, newer first.
struct Trail {
  Step newer;
  Step older;
  bool operator==(const Trail&) const = default;
};
Trail trailBehind(int row, int column, int heading);

/// The heading after the edge rules for an aircraft placed at row, column:
/// near an edge or a corner it points inwards, later rules winning.
int edgeHeading(int row, int column, int heading);

/// Row, column and heading from three draws of `random`, clamped to the
/// placement area (rows 4-17, columns 8-72) and with the edge rules applied.
struct Placement {
  int row = 0;
  int column = 0;
  int heading = 0;
};
Placement drawPlacement(UniformSource& random);

/// Resets `state` for a new game of `level` (1-4): active flags, the fixed
/// flights, random places for all nine aircraft, tags and trails; the game is
/// in progress, not started, and runs at `baseDelay`. Keeps lastTickTime.
void setUpGame(GameState& state, int level, int baseDelay, UniformSource& random);

}  // namespace tav
