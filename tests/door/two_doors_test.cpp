// A door is a value of its own: two calls run side by side in one process,
// each with its own line, screen, clock and call facts.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "door/door.h"
#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

HarnessOptions caller(const std::string& name, int minutes) {
  HarnessOptions o;
  o.callerName = name;
  o.minutes = minutes;
  return o;
}

TEST(TwoDoors, EachCallKeepsItsOwnLineScreenAndClock) {
  DoorHarness ann(caller("Ann Lee", 30));
  DoorHarness bob(caller("Bob Ray", 10));  // the door in use from here
  doorPrintAt(ann.door, 5, 1, "for Ann");
  doorPrintAt(bob.door, 7, 1, "for Bob");
  testing::flushDoor(ann.door);
  testing::flushDoor(bob.door);
  EXPECT_NE(ann.line().sent().find("for Ann"), std::string::npos);
  EXPECT_EQ(ann.line().sent().find("for Bob"), std::string::npos);
  EXPECT_EQ(bob.line().sent().find("for Ann"), std::string::npos);
  EXPECT_EQ(ann.row(5), "for Ann");
  EXPECT_EQ(ann.row(7), "");
  EXPECT_EQ(bob.row(7), "for Bob");

  ann.clock.advanceSeconds(5 * 60);
  EXPECT_EQ(doorMinutesLeft(ann.door), 25);
  EXPECT_EQ(doorMinutesLeft(bob.door), 10);
  EXPECT_EQ(doorCall(ann.door).callerName, "Ann Lee");
  EXPECT_EQ(doorCall(bob.door).callerName, "Bob Ray");

  // The game's calls act on the door in use: the one made last, until it
  // ends; then the one before it again.
  EXPECT_EQ(&doorInUse(), &bob.door);
  EXPECT_EQ(doorMinutesLeft(), 10);
}

TEST(TwoDoors, TheDoorInUseIsTheInnermostAndNoneOutsideACall) {
  EXPECT_FALSE(aDoorIsInUse());
  EXPECT_THROW(doorInUse(), std::logic_error);
  {
    DoorHarness first;
    {
      DoorHarness second;
      EXPECT_EQ(&doorInUse(), &second.door);
    }
    EXPECT_EQ(&doorInUse(), &first.door);
  }
  EXPECT_FALSE(aDoorIsInUse());
}

}  // namespace
}  // namespace tav
