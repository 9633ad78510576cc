// Keys from both sides: the caller's cursor keys, line editing, purge and
// the key-waiting count.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "support/door_harness.h"
#include "support/door_peek.h"
#include "support/script_time.h"
#include "support/scripted_sysop.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Plays both ends of a door session in a harness: line() types as the remote caller, sysop()
// presses keys on the local keyboard, and the door's input calls must hand back the right keys in
// the right order. The line-input tests compare the finished text and the exact bytes sent to the
// caller. The last test builds its own platform around a counting keyboard, to show that a wait
// does not sleep while keys are pending.
const std::string ESC = "\x1b";

TEST(DoorReadKey, TranslatesTheCallersCursorKeysAndDropsTheRest) {
  struct Case {
    const char* reason;
    std::string typed;
    std::string expected;
  } cases[] = {
      {"up", ESC + "[A", kKeyUp},
      {"down", ESC + "[B", kKeyDown},
      {"right", ESC + "[C", kKeyRight},
      {"left", ESC + "[D", kKeyLeft},
      {"home", ESC + "[H", kKeyHome},
      {"end", ESC + "[K", kKeyEnd},
      {"a lone ESC never comes back", ESC, ""},
      {"an unknown final letter", ESC + "[Z", ""},
      {"ESC and a letter is no sequence", ESC + "x", ""},
      {"an ordinary key", "q", "q"},
      {"a caller's NUL stays one character", std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    door.line().type(c.typed);
    EXPECT_EQ(doorReadKey(), c.expected);
  }
}

TEST(DoorReadKey, PassesLocalCursorKeysAndDropsOtherExtendedKeys) {
  DoorHarness door;
  // A dropped key still uses up one call, which returns an empty string instead of moving on, so z
  // arrives only with the third read.
  door.sysop().press(kKeyDel);
  door.sysop().press(kKeyF2);  // no hot-key handler installed
  door.line().type("z");
  EXPECT_EQ(doorReadKey(), kKeyDel);
  EXPECT_EQ(doorReadKey(), "") << "F2 is not a cursor key";
  EXPECT_EQ(doorReadKey(), "z");
}

TEST(DoorGetKey, WaitsForTheNextRawKeyLocalFirst) {
  DoorHarness door;
  // Both keys fall due at the same scripted moment, the caller's being scripted first, so the
  // results show precedence and not arrival.
  door.line().typeAt(3, ESC + "[A");
  door.sysop().pressAt(3, kKeyF1);
  EXPECT_EQ(doorGetKey(), kKeyF1) << "the local keyboard comes first";
  EXPECT_EQ(doorGetKey(), kKeyUp) << "a caller's cursor key arrives whole";
}

TEST(DoorKeyWaiting, CountsTheCallersBytesOrOneForALocalKey) {
  DoorHarness door;
  EXPECT_EQ(doorKeyWaiting(), 0);
  door.line().type("abc");
  EXPECT_EQ(doorKeyWaiting(), 3);
  door.sysop().press("x");
  // One local key hides the three caller bytes: the count drops from 3 to 1 and does not become 4.
  EXPECT_EQ(doorKeyWaiting(), 1);
  doorPurge();
  EXPECT_EQ(doorKeyWaiting(), 0) << "purge empties both sides";
}

struct InputCase {
  const char* reason;
  int length;
  std::string typed;
  std::string expected;
};

TEST(DoorInputLine, EditsALineInItsField) {
  const std::string ten = "abcdefghij";
  // The DEL case is cut into two literals because a hex escape takes in the hex digits after it:
  // \x7fc would be read as one character. In the second case 10 + 8 letters meet a field of 17, so
  // the r is lost.
  const InputCase cases[] = {
      {"typed text up to CR", 17, "Ace Pilot\r", "Ace Pilot"},
      {"the 18th character is ignored", 17, ten + "klmnopqr\r", ten + "klmnopq"},
      {"backspace removes the last character", 17, "abd\bc\r", "abc"},
      {"DEL works as backspace", 17,
       "abd\x7f"
       "c\r",
       "abc"},
      {"backspace on an empty line does nothing", 17, "\b\bok\r", "ok"},
      {"ESC clears the whole entry", 17, "wrong" + ESC + "right\r", "right"},
      {"other control characters are not typed", 17, "\nA\x16\x01\fb\a\r", "Ab"},
      {"a negative length upper-cases", -10, "shorty\r", "SHORTY"},
      {"the length of a negative field is its absolute value", -3, "abcd\r", "ABC"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    door.line().type(c.typed);
    std::string result = "old";
    int length = c.length;
    doorInputLine("Name: ", result, 15, 1, length);
    EXPECT_EQ(result, c.expected);
    // The length is passed by reference and comes back without its sign: -10 returns as 10.
    EXPECT_EQ(length, std::abs(c.length));
  }
}

TEST(DoorInputLine, DrawsTheFieldAndRestoresTheColours) {
  DoorHarness door;
  // Known colours are set and their output discarded first, so that sent() holds only the field's
  // bytes and the restored colours are predictable: 7 on 0 is 37 and 40.
  doorColor(7, 0);
  testing::flushDoor();
  door.line().clearSent();
  door.line().type("Hi\r");
  std::string result;
  int length = 5;
  doorInputLine("? ", result, 15, 1, length);
  testing::flushDoor();
  // Colour 15 is bold plus 37, and background 1 is 44. Five spaces paint the field, the cursor
  // goes back five columns, and the typed text overwrites them.
  EXPECT_EQ(door.line().sent(), "? " + ESC + "[1m" + ESC + "[37m" + ESC + "[44m" + "     " + ESC +
                                    "[5D" + "Hi" + ESC + "[0m" + ESC + "[37m" + ESC + "[40m" +
                                    "\r\n");
  EXPECT_EQ(door.cell(1, 3).attribute, 0x1F) << "the field is white on blue";
}

TEST(DoorInputLine, IgnoresLocalExtendedKeysAndTakesLocalTyping) {
  DoorHarness door;
  door.sysop().press(kKeyLeft);
  door.sysop().press("o");
  door.sysop().press(kKeyDel);
  door.sysop().press("k");
  door.sysop().press("\r");
  std::string result;
  int length = 8;
  doorInputLine("", result, 7, 0, length);
  EXPECT_EQ(result, "ok");
}

TEST(DoorInputLine, APlainTerminalGetsBackspacesInsteadOfACursorCode) {
  HarnessOptions o;
  o.graphics = 0;
  DoorHarness door(o);
  door.line().type("\r");
  std::string result;
  int length = 3;
  doorInputLine(">", result, 7, 0, length);
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(), ">   \b\b\b\r\n");
}

// The sysop's keys come whenever they come: here an Alt key and an ordinary
// one together, found at the n-th look the door takes at the keyboard.
class KeysAtTheNthLook : public SysopTerminal {
 public:
  KeysAtTheNthLook(int n, int& looks) : n_(n), looks_(looks) {}
  bool keyWaiting() override {
    // The first look already counts as 1, so n = 0 never matches and the keyboard stays silent for
    // that pass.
    if (++looks_ == n_) keys_ = {testing::altKey(131), testing::localKey("x")};
    return !keys_.empty();
  }
  LocalKey readKey() override {
    if (keys_.empty()) return {};
    LocalKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void present(const Screen&) override {}
  void runShell() override {}
  void restore() override {}
  int pollFd() const override { return -1; }

 private:
  int n_;
  int& looks_;
  std::deque<LocalKey> keys_;
};

// Keys found by any look before the door's wait for a key sleeps (the look
// for a key, or the one for the sysop's Alt keys, which takes both into the
// door's queue) end the wait at once: the door never sleeps on keys it
// holds.
TEST(DoorWaitKey, NeverSleepsOnKeysTheDoorAlreadyHolds) {
  // n = 0: no keys; how many looks come before the first sleep.
  int looksBeforeSleeping = -1;
  // The pass with n = 0 measures the bound that the later passes use: if it finds 4 looks, n then
  // runs from 1 to 4.
  for (int n = 0; n == 0 || n <= looksBeforeSleeping; ++n) {
    SCOPED_TRACE(n);
    HarnessOptions o;
    o.local = true;
    o.withSysop = false;
    // Init is held back until the replacement platform is in place, so looks made during it are
    // counted too.
    o.init = false;
    o.adjustTables = [](DoorContext&, DoorTexts&, DoorSettings& s) { s.inactivitySeconds = 40; };
    DoorHarness h(o);
    int looks = 0;
    DoorPlatform platform;
    platform.clock = &h.clock;
    platform.sysop = std::make_unique<KeysAtTheNthLook>(n, looks);
    // Moves the scripted clock on by the slice instead of sleeping. Only the first call records
    // the count; later ones find it set.
    platform.waitForInput = [&](std::chrono::microseconds slice) {
      if (looksBeforeSleeping < 0) looksBeforeSleeping = looks;
      h.clock.advance(slice);
    };
    doorUsePlatform(h.door, std::move(platform));
    h.init();
    const LocalTime start = h.clock.now();
    if (n == 0) {
      EXPECT_TRUE(h.runUntilReturn([&] { doorWaitKey(h.door); })) << "nobody typed";
      // A bound still at -1 would end the loop after this pass with nothing tested.
      ASSERT_GT(looksBeforeSleeping, 2);
      continue;
    }
    doorWaitKey(h.door);
    EXPECT_LT(testing::secondsBetween(start, h.clock.now()), 0.5);
    EXPECT_EQ(doorPollKey(h.door), "x");
  }
}

}  // namespace
}  // namespace tav
