// The set-up of a game: direction codes, placement with its clamps and edge
// rules, starting tags and trails, and the seeded random source.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "game/game_random.h"
#include "game/game_setup.h"

namespace tav {
namespace {

// Hands out the numbers a test chose, in order.
class ScriptedUniform : public UniformSource {
 public:
  ScriptedUniform(std::initializer_list<double> values) : values_(values) {}
  double next() override {
    // A fatal ASSERT cannot be used in a function that returns a value. The failure is recorded
    // and 0.5 handed back, because front() on an empty deque is undefined.
    EXPECT_FALSE(values_.empty()) << "set-up drew more numbers than scripted";
    if (values_.empty()) return 0.5;
    double value = values_.front();
    values_.pop_front();
    return value;
  }
  // next() catches a draw too many; numbers left over show up only if the test asks here.
  bool used() const { return values_.empty(); }

 private:
  std::deque<double> values_;
};

// The codes follow the numeric keypad, with rows growing downwards. A step is {row, column} and a
// sideways move covers two columns, so 3 gives {1, 2}. Codes 5 and 0 stand still.
TEST(HeadingStep, EveryCode) {
  struct Case {
    int code;
    Step step;
  } cases[] = {{8, {-1, 0}}, {9, {-1, 2}}, {6, {0, 2}},   {3, {1, 2}}, {2, {1, 0}},
               {1, {1, -2}}, {4, {0, -2}}, {7, {-1, -2}}, {5, {0, 0}}, {0, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(headingStep(c.code), c.step);
  }
}

TEST(InitialTagDirection, FollowsHeading) {
  // Slots 0 and 5 only fill the table; the loop leaves them out. Heading 3 finds 8, so a
  // south-east flight gets its tag to the north.
  const int expected[10] = {0, 6, 6, 8, 6, 0, 4, 2, 4, 4};  // index = heading
  for (int heading : {1, 2, 3, 4, 6, 7, 8, 9}) {
    SCOPED_TRACE(heading);
    EXPECT_EQ(initialTagDirection(heading), expected[heading]);
  }
}

// The newer mark comes first, the older second, each one heading step further back. Heading 3
// steps {1, 2}, so from row 10, column 40 the marks lie at 9, 38 and 8, 36.
TEST(TrailBehind, TwoStepsAgainstTheHeading) {
  struct Case {
    int row, column, heading;
    Trail trail;
    const char* why;
  } cases[] = {
      {17, 40, 8, {{18, 40}, {19, 40}}, "north from the lowest row: older mark on the frame"},
      {10, 40, 3, {{9, 38}, {8, 36}}, "south-east: up and to the left"},
      {10, 40, 4, {{10, 42}, {10, 44}}, "west: rows stay"},
      {10, 40, 9, {{11, 38}, {12, 36}}, "north-east: down and to the left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(trailBehind(c.row, c.column, c.heading), c.trail);
  }
}

// A place can meet several rules: row 4, column 8 is at the left and the top edge, yet expects 3,
// not 6 or 2. Corners reach inwards as well: row 8, column 66 is still top-right, while row 10,
// column 66 is just the right edge.
TEST(EdgeHeading, LaterRulesOverrideEarlierOnes) {
  struct Case {
    int row, column, heading, expected;
    const char* why;
  } cases[] = {
      {10, 8, 4, 6, "left edge flies east"},
      {4, 8, 4, 3, "top-left corner: the corner rule wins"},
      {16, 40, 2, 8, "bottom rows fly north"},
      {16, 70, 2, 7, "bottom-right corner flies north-west"},
      {5, 40, 8, 2, "top rows fly south"},
      {13, 9, 1, 9, "bottom-left corner is the only source of heading 9"},
      {8, 66, 6, 1, "top-right corner flies south-west"},
      {10, 66, 6, 4, "right edge flies west"},
      {10, 40, 7, 7, "away from the edges the heading stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(edgeHeading(c.row, c.column, c.heading), c.expected);
  }
}

// The draws come in the order row, column, heading. The expected values fit 1 + floor(18r), 1 +
// floor(76r) and 1 + floor(8r): 0.5 gives row 10, column 39 and heading 5, which becomes 4. The
// edge rules see the clamped place, not the drawn one.
TEST(DrawPlacement, ClampsAndFoldsCentreHeading) {
  struct Case {
    double row, column, heading;
    int expectRow, expectColumn, expectHeading;
    const char* why;
  } cases[] = {
      {0.5, 0.5, 0.5, 10, 39, 4, "5 becomes west"},
      {0.0, 0.5, 0.0, 4, 39, 2, "row 1 clamps to 4, then flies south"},
      {0.999, 0.5, 0.99, 17, 39, 8, "row 18 clamps to 17, then flies north"},
      {0.5, 0.0, 0.3, 10, 8, 6, "column 1 clamps to 8, then flies east"},
      {0.5, 0.999, 0.3, 10, 72, 4, "column 76 clamps to 72, then flies west"},
      {0.5, 0.5, 0.99, 10, 39, 8, "heading 8 from the top of the range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedUniform random{c.row, c.column, c.heading};
    Placement place = drawPlacement(random);
    EXPECT_EQ(place.row, c.expectRow);
    EXPECT_EQ(place.column, c.expectColumn);
    EXPECT_EQ(place.heading, c.expectHeading);
    EXPECT_TRUE(random.used());
  }
}

TEST(SetUpGame, FillsAllNineAndKeepsTheTickTime) {
  GameState state;
  state.lastTickTime = 12345;
  state.moves = 7;  // reset at the level table, not here
  // Nine aircraft take three numbers each, 27 in all, including the six that level 1 leaves idle.
  // The third group, 0.2, 0.8, 0.9, gives row 4, column 61 and heading 8, which the top edge turns
  // to 2.
  ScriptedUniform random{0.5, 0.5, 0.5, 0.0, 0.0, 0.0, 0.2, 0.8, 0.9, 0.5, 0.5, 0.5, 0.5, 0.5,
                         0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  setUpGame(state, 1, 3, random);
  EXPECT_TRUE(random.used());
  EXPECT_TRUE(state.inGame);
  EXPECT_FALSE(state.started);
  EXPECT_EQ(state.tickDelay, 3);
  EXPECT_EQ(state.aircraftCount, 3);
  EXPECT_EQ(state.lastTickTime, 12345);
  EXPECT_EQ(state.moves, 7);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const Aircraft& plane = state.plane(n);
    EXPECT_EQ(plane.active, n <= 3) << "level 1 plays aircraft 1 to 3";
    // Aircraft are numbered from 1 but the flight table is indexed from 0.
    EXPECT_EQ(plane.flightId, kFixedFlights[static_cast<std::size_t>(n - 1)].flightId);
    EXPECT_EQ(plane.currentAltitude, kFixedFlights[static_cast<std::size_t>(n - 1)].altitude);
    EXPECT_EQ(plane.assignedAltitude, plane.currentAltitude);
    EXPECT_EQ(plane.tagDirection, initialTagDirection(plane.heading)) << "placed even if unused";
    Trail trail = trailBehind(plane.row, plane.column, plane.heading);
    EXPECT_EQ(plane.trailRow2, trail.older.row);
    EXPECT_EQ(plane.trailColumn2, trail.older.column);
  }
  EXPECT_EQ(state.plane(2).row, 4);
  EXPECT_EQ(state.plane(2).column, 8);
  EXPECT_EQ(state.plane(2).heading, 3);
  EXPECT_EQ(state.plane(3).heading, 2) << "row 4, column 61: the top edge flies south";
}

TEST(SetUpGame, ASeedReplaysTheSameGameInsideTheArea) {
  // 4000000000 is above the largest signed 32-bit value, 2147483647, so the upper half of the seed
  // range is covered too.
  for (std::uint32_t seed : {1u, 42u, 4000000000u}) {
    SCOPED_TRACE(seed);
    GameState first, second;
    GameRandom a(seed), b(seed);
    setUpGame(first, 4, 3, a);
    setUpGame(second, 4, 3, b);
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(first.plane(n).row, second.plane(n).row);
      EXPECT_EQ(first.plane(n).column, second.plane(n).column);
      EXPECT_EQ(first.plane(n).heading, second.plane(n).heading);
      EXPECT_TRUE(first.plane(n).active);
      EXPECT_GE(first.plane(n).row, 4);
      EXPECT_LE(first.plane(n).row, 17);
      EXPECT_GE(first.plane(n).column, 8);
      EXPECT_LE(first.plane(n).column, 72);
      EXPECT_TRUE(isDirection(first.plane(n).heading));
    }
  }
}

TEST(GameRandom, StaysInsideTheUnitInterval) {
  GameRandom random(7);
  for (int i = 0; i < 10000; ++i) {
    double r = random.next();
    ASSERT_GE(r, 0.0);
    // 1.0 has to stay out: scaled to eight headings it would give 9, which only an edge rule may
    // produce. ASSERT stops at the first bad number instead of reporting thousands.
    ASSERT_LT(r, 1.0);
  }
}

// 4294967295 is the largest 32-bit value; one more has to be refused, not wrapped to 0. The sign
// and the leading blank are tried because strtoul would accept both.
TEST(ParseSeed, OnlyPlainDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> seed;
  } cases[] = {{"42", 42u},          {"4294967295", 4294967295u}, {"", std::nullopt},
               {"-1", std::nullopt}, {"12x", std::nullopt},       {"4294967296", std::nullopt},
               {" 1", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseSeed(c.text), c.seed);
  }
}

// A clock stopped at one moment.
class StoppedClock : public Clock {
 public:
  LocalTime now() override { return {2026, 12, 23, 10, 0, 1, 250}; }
  void sleep(std::chrono::microseconds) override {}
};

TEST(GameSeed, EnvironmentFixesItElseTheClock) {
  StoppedClock clock;
  setenv("TAVREL_SEED", "977", 1);
  EXPECT_EQ(gameSeed(clock.now()), 977u);
  setenv("TAVREL_SEED", "not a number", 1);
  // 10:00:01 is 36001 seconds after midnight. The product, 36001000000, does not fit 32 bits and
  // wraps in unsigned arithmetic, so the seed expected here is 1641261882.
  EXPECT_EQ(gameSeed(clock.now()), 36001u * 1000000u + 250u);
  // The environment belongs to the whole process, so a value left set could fix the seed for later
  // tests too.
  unsetenv("TAVREL_SEED");
  EXPECT_EQ(gameSeed(clock.now()), 36001u * 1000000u + 250u);
}

}  // namespace
}  // namespace tav
