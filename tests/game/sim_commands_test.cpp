// The pure parts of the commands: speed choices taken from the base delay,
// key numbers and the upper-casing of command keys.

#include <gtest/gtest.h>

#include "game/commands.h"

namespace tav {
namespace {

// Checks three pure functions, speedDelay, keyNumber and upperKey, against tables of keys, with no
// call or game set up. Each loop names its row in the failure trace and uses EXPECT, so one bad
// row does not hide the rest.
TEST(SpeedDelay, EachChoiceFromTheBase) {
  struct Case {
    std::string_view key;
    int base, current, expected;
    const char* why;
  } cases[] = {
      {"1", 3, 1, 4, "Slow is one second more"},
      {"2", 3, 1, 3, "Medium is the base, not cumulative"},
      {"3", 3, 3, 2, "Fast is one second less"},
      {"4", 3, 3, 1, "Fastest is two less"},
      {"3", 1, 1, 1, "Fast never below 1"},
      {"4", 2, 2, 1, "Fastest never below 1"},
      {"4", 0, 0, 1, "even from a base of 0"},
      {"7", 3, 1, 1, "a key that is no speed keeps the current delay"},
      {"", 3, 4, 4, "no key at all keeps it too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The result counts from the base: key 4 on base 2 would give 0 and is held at 1.
    EXPECT_EQ(speedDelay(c.key, c.base, c.current), c.expected);
  }
}

// Zero means both the key 0 and "not one digit", so the result alone cannot tell them apart.
TEST(KeyNumber, DigitsOnly) {
  struct Case {
    std::string_view key;
    int number;
  } cases[] = {
      {"0", 0}, {"7", 7}, {"9", 9}, {"X", 0}, {"", 0}, {"12", 0}, {std::string_view("\0H", 2), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(keyNumber(c.key), c.number);
  }
}

// The two-byte key needs its explicit length, or the string would end at the leading zero byte.
TEST(UpperKey, OneLetterOnly) {
  struct Case {
    std::string key, expected;
  } cases[] = {{"t", "T"},
               {"T", "T"},
               {"1", "1"},
               {"\r", "\r"},
               {std::string("\0h", 2), std::string("\0h", 2)},
               {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(upperKey(c.key), c.expected);
  }
}

}  // namespace
}  // namespace tav
