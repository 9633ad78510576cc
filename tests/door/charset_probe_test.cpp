// The start-up question to the caller's terminal: a UTF-8 terminal is told
// from a CP437 one by where its cursor ends up after é, within a second,
// and no byte of the answer ever reaches the game as a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

const std::string ESC = "\x1b";

// The settings of one call and what its terminal will send: each pair in typed is a time in
// seconds and the bytes that arrive then. The tests fill it by position, so the order of the
// fields matters.
struct Start {
  Charset charset = Charset::automatic;
  int graphics = 1;
  std::vector<std::pair<double, std::string>> typed;
};

// Starts the call with the caller's terminal scripted; the door's clock
// time it took to get through doorInit, in seconds.
double startCall(DoorHarness& door, const Start& start) {
  // The script is queued before init() because the question is asked and its answer awaited in
  // there; bytes added afterwards would miss it.
  for (const auto& [at, bytes] : start.typed) door.line().typeAt(at, bytes);
  const LocalTime before = door.clock.now();
  door.init();
  const LocalTime after = door.clock.now();
  // The microsecond difference may be negative and then takes back part of a second: from 10.9 s
  // to 11.1 s gives 1 + (100000 - 900000) / 1e6 = 0.2.
  return (after.second - before.second) + (after.microsecond - before.microsecond) / 1e6;
}

HarnessOptions optionsFor(const Start& start) {
  HarnessOptions options;
  // The harness must not start the door itself, or startCall would have nothing left to time.
  options.init = false;
  options.charset = start.charset;
  options.graphics = start.graphics;
  return options;
}

// Every key the caller's side gives within a few seconds.
std::vector<std::string> keysWithin(DoorHarness& door, int seconds) {
  std::vector<std::string> keys;
  const LocalTime start = door.clock.now();
  while (door.clock.now().second - start.second < seconds) {
    // A round takes at most one key, so bytes that arrive together, such as the b right behind a
    // report, are still compared one by one and in order.
    if (std::string key = doorPollKey(); !key.empty()) keys.push_back(key);
    doorWaitForInput(std::chrono::milliseconds(20));
  }
  return keys;
}

TEST(CharsetProbe, TheAnswerChoosesAndNeverBecomesKeys) {
  // é is two bytes in UTF-8. A UTF-8 terminal shows one character and reports column 2; a CP437
  // terminal shows two and reports column 3. Without a usable report inside the second the result
  // is CP437, and both halves of a report split by the deadline are swallowed.
  struct Case {
    const char* reason;
    std::vector<std::pair<double, std::string>> typed;
    bool utf8;
    std::vector<std::string> keys;
  } cases[] = {
      {"a UTF-8 terminal", {{0.05, ESC + "[7;2R"}}, true, {}},
      {"a CP437 terminal", {{0.05, ESC + "[7;3R"}}, false, {}},
      {"keys typed around the answer",
       {{0.02, "a" + ESC + "[7;2Rb"}, {0.3, "c"}},
       true,
       {"a", "b", "c"}},
      {"é typed before the answer", {{0.01, "\xC3\xA9"}, {0.05, ESC + "[7;2R"}}, true, {"\x82"}},
      {"an answer that is no cursor report", {{0.05, ESC + "[7R"}, {1.5, "x"}}, false, {"x"}},
      {"no answer", {{1.5, "x"}}, false, {"x"}},
      {"a late answer", {{1.3, ESC + "[7;2R"}, {1.5, "x"}}, false, {"x"}},
      {"an answer the time cut off", {{0.9, ESC + "[7;"}, {1.3, "2R"}, {1.5, "x"}}, false, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Start start{Charset::automatic, 1, c.typed};
    DoorHarness door(optionsFor(start));
    const double took = startCall(door, start);
    EXPECT_EQ(testing::callerUsesUtf8(), c.utf8);
    EXPECT_LE(took, 1.1) << "the question waits at most a second";
    EXPECT_EQ(door.line().sent().rfind(std::string(kCharsetProbe), 0), 0u) << "asked first";
    // Three seconds from here reach past the last scripted byte at 1.5 s, even when the answer
    // came at once.
    EXPECT_EQ(keysWithin(door, 3), c.keys);
  }
}

TEST(CharsetProbe, ANameTypedAtTheStartGetsNoAnswerInIt) {
  // The report arrives at 1.2 s, after the question has been given up and between the letters of
  // the name; the line input has to drop it whole and still join "Pa" and "t".
  const Start start{Charset::automatic, 1, {{0.2, "Pa"}, {1.2, ESC + "[12;3R"}, {1.4, "t\r"}}};
  DoorHarness door(optionsFor(start));
  startCall(door, start);
  std::string name;
  int length = 20;
  doorInputLine("Name? ", name, 15, 0, length);
  EXPECT_EQ(name, "Pat");
}

TEST(CharsetProbe, AnsweredAtOnceTheCallIsNotHeldUp) {
  const Start start{Charset::automatic, 1, {{0.03, ESC + "[1;2R"}}};
  DoorHarness door(optionsFor(start));
  EXPECT_LE(startCall(door, start), 0.2);
  const std::string& sent = door.line().sent();
  const std::size_t wipe = sent.find(std::string(kCharsetProbeWipe));
  ASSERT_NE(wipe, std::string::npos) << "the probe's character is taken off again";
  EXPECT_EQ(sent.find(std::string(kCharsetProbe)), 0u);
  EXPECT_LT(wipe, sent.find("\x1b[2J")) << "before the first screen";
}

TEST(CharsetProbe, OnlyAnsiCallersOnALineAreAsked) {
  struct Case {
    const char* reason;
    Start start;
    bool utf8;
  } cases[] = {
      {"an ASCII caller gets CP437 unasked", {Charset::automatic, 0, {}}, false},
      {"an AVATAR caller has a BBS terminal", {Charset::automatic, 2, {}}, false},
      {"AVATAR codes are never translated", {Charset::utf8, 2, {}}, false},
      {"utf8 chosen: nothing to ask", {Charset::utf8, 1, {}}, true},
      {"an ASCII caller may be given utf8", {Charset::utf8, 0, {}}, true},
      {"cp437 chosen: nothing to ask", {Charset::cp437, 1, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door(optionsFor(c.start));
    EXPECT_LT(startCall(door, c.start), 0.1);
    // ESC[6n is the standard request for the cursor position, so its absence shows that nothing
    // was asked.
    EXPECT_EQ(door.line().sent().find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(testing::callerUsesUtf8(), c.utf8);
  }
}

TEST(CharsetProbe, LocalPlayAsksNothing) {
  HarnessOptions options;
  options.local = true;
  options.charset = Charset::automatic;
  DoorHarness door(options);
  EXPECT_FALSE(testing::callerUsesUtf8());
}

}  // namespace
}  // namespace tav
