// What a tick does: movement, altitude steps, separation in pair order, the
// border, landing, the ending a tick meets, and the pay.

#include <gtest/gtest.h>

#include "game/endings.h"
#include "game/rules.h"

namespace tav {
namespace {

// A game with every aircraft parked out of play; tests bring in the ones
// they need.
class TickTest : public ::testing::Test {
 protected:
  // Level 4 with nine aircraft lets a test use numbers 1 to 9 and keeps a single landing from
  // ending the game with success. Tests about smaller games set both values themselves.
  TickTest() {
    state.level = 4;
    state.aircraftCount = 9;
  }
  Aircraft& place(int n, int row, int column, int altitude, int heading) {
    Aircraft& plane = state.plane(n);
    plane.row = static_cast<std::int16_t>(row);
    plane.column = static_cast<std::int16_t>(column);
    // Sets the clearance to the current altitude, so a test that wants a climb or descent must
    // assign the new clearance after this call.
    plane.currentAltitude = plane.assignedAltitude = static_cast<std::int16_t>(altitude);
    plane.heading = static_cast<std::int16_t>(heading);
    plane.active = true;
    return plane;
  }
  GameState state;
};

// Heading 9 goes up one row and right two columns, from 10, 20 to 9, 22. The old position becomes
// the newer trail mark and the former newer mark the older one; written in the wrong order, both
// marks would end up the same.
TEST_F(TickTest, MoveShiftsTheTrailAndSteps) {
  Aircraft& plane = place(1, 10, 20, 50, 9);
  plane.trailRow1 = 11;
  plane.trailColumn1 = 18;
  moveAircraft(plane);
  EXPECT_EQ(plane.row, 9);
  EXPECT_EQ(plane.column, 22);
  EXPECT_EQ(plane.trailRow1, 10);
  EXPECT_EQ(plane.trailColumn1, 20);
  EXPECT_EQ(plane.trailRow2, 11);
  EXPECT_EQ(plane.trailColumn2, 18);
}

// A step is 4, that is 400 ft, but the last one is cut short: from 32 the next value is 30, not
// 28, and 118 goes to 120, not 122. Further steps change nothing.
TEST_F(TickTest, AltitudeStepsStopExactlyAtTheClearance) {
  struct Case {
    int from, to;
    std::vector<int> path;
  } cases[] = {
      {80, 30, {76, 72, 68, 64, 60, 56, 52, 48, 44, 40, 36, 32, 30, 30}},
      {80, 100, {84, 88, 92, 96, 100, 100}},
      {50, 50, {50}},
      {118, 120, {120, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 1000 + c.to);
    Aircraft& plane = place(1, 10, 20, c.from, 6);
    plane.assignedAltitude = static_cast<std::int16_t>(c.to);
    for (int expected : c.path) {
      stepAltitude(plane);
      EXPECT_EQ(plane.currentAltitude, expected);
    }
  }
}

// Too close means at most 2 rows, at most 4 columns and less than 10 in altitude, all at once.
// Altitudes 50 and 59 are 9 apart and fail; 50 and 60 pass.
TEST_F(TickTest, TooCloseNeedsAllThreeDistances) {
  struct Case {
    int row2, column2, altitude2;
    bool close;
    const char* why;
  } cases[] = {
      {12, 24, 59, true, "9, 2 and 4 apart"},
      {12, 24, 60, false, "exactly 1,000 ft apart"},
      {13, 24, 59, false, "3 rows apart"},
      {12, 25, 59, false, "5 columns apart"},
      {8, 16, 41, true, "above and to the left counts the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared for each case, so that a true from an earlier one cannot be taken for this result.
    state.tooClose = false;
    place(1, 10, 20, 50, 6);
    place(2, c.row2, c.column2, c.altitude2, 6);
    EXPECT_EQ(tooCloseTest(state, 1, 2), c.close);
    EXPECT_EQ(state.tooClose, c.close);
  }
}

TEST_F(TickTest, SameCellTenApartIsNotTooClose) {
  place(1, 10, 20, 40, 6);
  place(2, 10, 20, 50, 6);
  EXPECT_FALSE(tooCloseTest(state, 1, 2));
}

// The inside of the frame is rows 3 to 18 and columns 4 to 76. A landing needs column 52 or 53, a
// row no lower than the approach's end and an altitude of at most 30. Both columns count because
// aircraft cover two columns a tick and could otherwise step over the line.
TEST_F(TickTest, BorderAndLandingTests) {
  struct Case {
    int row, column, altitude;
    bool border, landed;
    const char* why;
  } cases[] = {
      {3, 4, 50, false, false, "top-left interior cell"},
      {18, 76, 50, false, false, "bottom-right interior cell"},
      {2, 40, 50, true, false, "on the top line"},
      {19, 40, 50, true, false, "on the bottom line"},
      {10, 3, 50, true, false, "on the left side"},
      {10, 77, 50, true, false, "on the right side"},
      {5, 52, 30, false, true, "on the approach at 3,000 ft"},
      {3, 53, 10, false, true, "top of the approach at 1,000 ft"},
      {5, 52, 40, false, false, "too high to land"},
      {8, 52, 20, false, false, "below the approach"},
      {5, 54, 20, false, false, "beside the approach"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Aircraft& plane = place(1, c.row, c.column, c.altitude, 8);
    EXPECT_EQ(touchesBorder(plane), c.border);
    EXPECT_EQ(hasLanded(plane), c.landed);
  }
}

TEST_F(TickTest, TheMovedAircraftNamesThePairFirst) {
  // From column 20 to 22 leaves 4 columns to aircraft 7, which is already too close.
  place(3, 10, 20, 50, 6);  // moves to column 22, next to aircraft 7
  place(7, 10, 26, 50, 6);
  EXPECT_EQ(moveAllAircraft(state), Ending::collision);
  EXPECT_EQ(state.closePairFirst, 3);
  EXPECT_EQ(state.closePairSecond, 7);
  EXPECT_EQ(state.plane(7).column, 26) << "the tick stops at the first ending";
}

TEST_F(TickTest, AHigherAircraftClosingInIsTestedNextTick) {
  place(1, 10, 20, 50, 6);  // to column 22: 6 columns from aircraft 2, fine
  place(2, 10, 28, 50, 4);  // then to column 26: 4 columns from aircraft 1
  EXPECT_EQ(moveAllAircraft(state), Ending::none) << "aircraft 2 is not tested against 1";
  EXPECT_FALSE(state.tooClose);
  // Aircraft 1 moves from 22 to 24 while aircraft 2 still stands at 26, 2 columns away.
  EXPECT_EQ(moveAllAircraft(state), Ending::collision) << "aircraft 1 meets 2 where it stands";
  EXPECT_EQ(state.closePairFirst, 1);
  EXPECT_EQ(state.closePairSecond, 2);
  EXPECT_EQ(state.plane(2).column, 26);
}

// Aircraft move in the order of their numbers, each with its own tests. Aircraft 2 reaches column
// 22, 2 columns from aircraft 3, and ends the tick before aircraft 5 gets its turn.
TEST_F(TickTest, ACollisionOfAircraftTwoBeatsALandingOfFive) {
  state.level = 2;
  state.aircraftCount = 5;
  place(2, 10, 20, 50, 6);
  place(3, 10, 24, 52, 6);
  place(5, 5, 50, 30, 6);  // would land at column 52 this tick
  EXPECT_EQ(moveAllAircraft(state), Ending::collision);
  EXPECT_EQ(state.landed, 0);
  EXPECT_TRUE(state.plane(5).active);
  EXPECT_EQ(state.plane(5).column, 50);
}

TEST_F(TickTest, NorthUpTheApproachTooHighEndsAtTheBorder) {
  place(1, 8, 52, 40, 8);
  // Five ticks take it over rows 7 to 3 of the approach at 4,000 ft without landing; the sixth
  // puts it on the top line.
  for (int row = 7; row >= 3; --row) {
    SCOPED_TRACE(row);
    ASSERT_EQ(moveAllAircraft(state), Ending::none);
    EXPECT_TRUE(state.plane(1).active);
  }
  EXPECT_EQ(moveAllAircraft(state), Ending::border);
  EXPECT_EQ(state.plane(1).row, 2);
}

TEST_F(TickTest, CrossingTheApproachLandsOnlyLowEnough) {
  state.level = 1;
  state.aircraftCount = 3;
  // Aircraft 1 stops for a moment at column 52, one column from aircraft 2 at 51; the difference
  // of exactly 10 in altitude keeps the pair legal.
  place(1, 5, 50, 40, 6);
  place(2, 5, 51, 30, 6);  // far from 1 in altitude
  place(3, 15, 20, 90, 6);
  EXPECT_EQ(moveAllAircraft(state), Ending::none);
  EXPECT_TRUE(state.plane(1).active) << "at 4,000 ft it flies on";
  EXPECT_FALSE(state.plane(2).active) << "at 3,000 ft it lands on column 53";
  EXPECT_EQ(state.landed, 1);
}

TEST_F(TickTest, TheLastLandingEndsWithSuccess) {
  state.level = 1;
  state.aircraftCount = 3;
  // Two of the three are already down, so this landing completes the count.
  state.landed = 2;
  place(3, 4, 50, 20, 6);
  EXPECT_EQ(moveAllAircraft(state), Ending::success);
  EXPECT_EQ(state.landed, 3);
}

// Each landing pays 100, having the whole count down adds 100, each move costs 5, and the result
// stops at 0. Two landings with 45 moves make 200 - 225, so 0; nine with no moves make 900 + 100.
TEST(GamePay, LandingsBonusAndMoves) {
  struct Case {
    int level, landed, moves, pay;
    const char* why;
  } cases[] = {
      {1, 3, 12, 340, "all three landed after 12 moves: bonus earned"},
      {3, 2, 30, 50, "collision with 2 landed"},
      {3, 2, 45, 0, "never below nothing"},
      {4, 9, 0, 1000, "the best pay of the top level"},
      {2, 4, 0, 400, "no bonus without every aircraft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GameState state;
    state.level = static_cast<std::int16_t>(c.level);
    // Levels 1 to 4 have 3, 5, 7 and 9 aircraft. The bonus depends on this count, so four landed
    // on level 2 earn none.
    state.aircraftCount = static_cast<std::int16_t>(2 * c.level + 1);
    state.landed = static_cast<std::int16_t>(c.landed);
    state.moves = static_cast<std::int16_t>(c.moves);
    EXPECT_EQ(gamePay(state), c.pay);
  }
}

}  // namespace
}  // namespace tav
