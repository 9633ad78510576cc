/*
 * Runs a Console on string streams and a fake clock, so its output, its reading of answers and its
 * pauses can be compared exactly. The last constructor argument chooses between colour escapes and
 * plain text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ibbs/console.h"
#include "platform/clock.h"
#include "support/fake_clock.h"

namespace tav {
namespace {

const std::string kClear = "\x1b[2J\x1b[H";
// 0 resets, 1 is bold, 33 the yellow text and 41 the red background. Starting with the reset keeps
// the bold of one colour from leaking into the next.
const std::string kYellowOnRed = "\x1b[0;1;33;41m";
const std::string kGreyOnBlack = "\x1b[0;37;40m";
const std::string kSgrLightCyan = "\x1b[0;1;36;40m";

void draw(Console& console) {
  console.clearScreen();
  console.setColour(kYellow, kRed);
  console.print("ERROR");
  console.setColour(kGrey);
  console.printLine(kLightCyan, "done");
}

TEST(Console, ColourOnATerminalPlainOtherwise) {
  FakeClock clock;
  std::istringstream in;
  std::ostringstream terminal, log;
  Console colour(terminal, in, clock, true), plain(log, in, clock, false);
  draw(colour);
  draw(plain);
  EXPECT_EQ(terminal.str(),
            kClear + kYellowOnRed + "ERROR" + kGreyOnBlack + kSgrLightCyan + "done\n");
  EXPECT_EQ(log.str(), "ERRORdone\n");
}

TEST(Console, ReadsAnswerLines) {
  FakeClock clock;
  std::ostringstream out;
  std::istringstream in("first\r\n" + std::string(300, 'a') + "\nlast");
  Console console(out, in, clock, false);
  EXPECT_EQ(console.readAnswer("? "), "first") << "a CR LF line end is dropped";
  // Of the 300 characters 255 are returned and the other 45 dropped; if they stayed in the input,
  // the next answer would be theirs and not 'last'.
  EXPECT_EQ(console.readAnswer("? "), std::string(255, 'a')) << "long answers are cut, not split";
  EXPECT_EQ(console.readAnswer("? "), "last") << "a last line without its end counts";
  EXPECT_EQ(console.readAnswer("? "), std::nullopt) << "end of input";
  EXPECT_EQ(out.str(), "? first\n? " + std::string(255, 'a') + "\n? last\n? \n")
      << "a plain console shows each answer after its prompt";
}

TEST(Console, ProgressPausesOnTheClock) {
  FakeClock clock, reference;
  std::ostringstream out;
  std::istringstream in;
  Console console(out, in, clock, false);
  console.progress("Processing Score Files....................", 32);
  // The expected pause is made on a second clock, so the test needs no tick length of its own.
  reference.pauseTicks(32);
  EXPECT_EQ(clock.slept(), reference.slept());
  EXPECT_EQ(out.str(), "Processing Score Files....................\n");
}

}  // namespace
}  // namespace tav
