// The caller's keys as terminals send them: function and cursor keys of
// xterm, PuTTY and the Linux console are keys of the door's or nothing,
// never letters, and a UTF-8 caller's keys come back as CP437.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_harness.h"
#include "support/door_peek.h"
#include "text/cp437.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// A std::string, because two plain literals can't be joined with + in the tables below.
const std::string ESC = "\x1b";

// Every key doorPollKey gives until none is left.
std::vector<std::string> keysUntilNone() {
  std::vector<std::string> keys;
  for (std::string key; !(key = doorPollKey()).empty();) keys.push_back(key);
  return keys;
}

// Terminals disagree on the bytes for one key, so the same key appears in several forms: Home is
// ESC [H from one and ESC [1~ from another. A sequence that stands for no key of the door's must
// vanish whole, with its final letter or tilde.
TEST(CallerKeys, FunctionKeysAreNothingAndCursorKeysAreCursorKeys) {
  struct Case {
    const char* terminal;
    std::string sent;
    std::string key;  // empty: no key
  } cases[] = {
      {"xterm F1", ESC + "OP", ""},
      {"xterm F2", ESC + "OQ", ""},
      {"xterm F10", ESC + "[21~", ""},
      {"xterm shift-F1", ESC + "[1;2P", ""},
      {"xterm up", ESC + "[A", kKeyUp},
      {"xterm up, application mode", ESC + "OA", kKeyUp},
      {"xterm ctrl-left", ESC + "[1;5D", kKeyLeft},
      {"xterm home", ESC + "[H", kKeyHome},
      {"xterm end, application mode", ESC + "OF", kKeyEnd},
      {"xterm page down", ESC + "[6~", ""},
      {"PuTTY F1", ESC + "[11~", ""},
      {"PuTTY F2", ESC + "[12~", ""},
      {"PuTTY F10", ESC + "[21~", ""},
      {"PuTTY SCO F1", ESC + "[M", ""},
      {"PuTTY home", ESC + "[1~", kKeyHome},
      {"PuTTY end", ESC + "[4~", kKeyEnd},
      {"PuTTY delete", ESC + "[3~", kKeyDel},
      {"Linux console F1", ESC + "[[A", ""},
      {"Linux console F2", ESC + "[[B", ""},
      {"Linux console F10", ESC + "[21~", ""},
      {"Linux console down", ESC + "[B", kKeyDown},
      {"ANSI-BBS end", ESC + "[K", kKeyEnd},
      {"keypad 1, application mode", ESC + "Oq", "1"},
      {"keypad Enter, application mode", ESC + "OM", "\r"},
      {"a cursor position report", ESC + "[12;40R", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    DoorHarness door;
    // The "z" marks the end of the sequence. If only ESC and "O" of an F1 were dropped, a "P"
    // would turn up before it; if too much were taken, the "z" itself would be missing.
    door.line().type(c.sent + "z");
    std::vector<std::string> want;
    if (!c.key.empty()) want.push_back(c.key);
    want.push_back("z");
    EXPECT_EQ(keysUntilNone(), want);
  }
}

// The menus take only the cursor keys; a lone ESC means nothing there.
TEST(CallerKeys, TheMenuGetsCursorKeysOnly) {
  DoorHarness door;
  // Down is followed by two sequences without a key and then a letter, so the second read has to
  // pass over both and go on to "x" instead of reporting an empty key.
  door.line().type(ESC + "OB" + ESC + "[2~" + ESC + "OR" + "x");
  EXPECT_EQ(doorReadKey(), kKeyDown);
  EXPECT_EQ(doorReadKey(), "x") << "Insert and F3 are dropped whole";
}

// The gaps fix how long the door holds an unfinished sequence. After a bare ESC, bytes 0.05 s
// later still join it, while a "P" 0.5 s later is a key of its own. Once "[" has come too, a gap
// of 0.2 s must not break the sequence.
TEST(CallerKeys, ALoneEscapeIsEscapeAfterAMoment) {
  struct Case {
    const char* reason;
    std::vector<std::pair<double, std::string>> typed;
    std::vector<std::string> keys;
  } cases[] = {
      {"ESC alone", {{0, ESC}}, {ESC}},
      {"ESC and a letter are no Alt key", {{0, ESC + "q"}}, {ESC, "q"}},
      {"ESC twice", {{0, ESC + ESC}}, {ESC, ESC}},
      {"ESC, then a letter later", {{0, ESC}, {0.5, "P"}}, {ESC, "P"}},
      {"a sequence the line split", {{0, ESC + "["}, {0.2, "A"}}, {kKeyUp}},
      {"F1 split after ESC", {{0, ESC}, {0.05, "OP"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    for (const auto& [at, bytes] : c.typed) door.line().typeAt(at, bytes);
    std::vector<std::string> keys;
    const LocalTime start = door.clock.now();
    // Polling goes on for two seconds, long enough for the latest byte at 0.5 s and for a held ESC
    // to be given up. Only the seconds fields are subtracted, so the start must lie at least two
    // seconds before the turn of a minute.
    while (door.clock.now().second - start.second < 2) {
      if (std::string key = doorPollKey(); !key.empty()) keys.push_back(key);
      // Time passes between polls in steps of 10 ms, well below the 50 ms gap of the F1 case.
      doorWaitForInput(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(CallerKeys, ALoneEscapeWaitsOnlyAMoment) {
  DoorHarness door;
  door.line().type(ESC);
  const auto before = door.clock.now();
  EXPECT_EQ(doorGetKey(), ESC);
  const auto after = door.clock.now();
  // Both fields are needed when a second turns during the wait: from 0.95 s to 1.05 s gives 1000 -
  // 900 = 100 ms.
  const int waitedMs =
      (after.second - before.second) * 1000 + (after.microsecond - before.microsecond) / 1000;
  EXPECT_LE(waitedMs, 150);
}

// A key the door would wait on must never be announced for a sequence it
// then drops: a file shown with pause keys would stop on an F1.
TEST(CallerKeys, ADroppedSequenceIsNoKeyWaiting) {
  DoorHarness door;
  door.line().type(ESC + "[11~");
  EXPECT_EQ(doorKeyWaiting(), 0);
  // A real key after the dropped one shows that the door still listens and that no rest of the F1
  // sequence is read in its place.
  door.line().type("a");
  EXPECT_NE(doorKeyWaiting(), 0);
  EXPECT_EQ(doorGetKey(), "a");
}

// The two UTF-8 bytes of the accented e become the single CP437 byte 0x82. The euro sign has no
// place in CP437, so its three bytes become one question mark, and the name is six characters
// long.
TEST(CallerKeys, AUtf8CallersNameIsKeptInCp437) {
  HarnessOptions options;
  options.charset = Charset::utf8;
  DoorHarness door(options);
  door.line().type("Ren\xC3\xA9 \xE2\x82\xAC\r");
  std::string name;
  int length = 20;
  doorInputLine("Name? ", name, 15, 0, length);
  EXPECT_EQ(name, "Ren\x82 ?");
  testing::flushDoor();
  EXPECT_NE(door.line().sent().find("Ren\xC3\xA9 ?"), std::string::npos) << "the echo is UTF-8";
  // Twelve characters are the six of the prompt and the six of the name, which holds only if each
  // letter takes one cell.
  EXPECT_EQ(door.row(1).substr(0, 12), "Name? Ren\x82 ?") << "the local screen stays CP437";
}

TEST(CallerKeys, AUtf8CallerSeesGlyphsAndTheLocalScreenStaysCp437) {
  for (const Charset charset : {Charset::cp437, Charset::utf8}) {
    SCOPED_TRACE(charset == Charset::utf8 ? "utf8" : "cp437");
    HarnessOptions options;
    options.charset = charset;
    DoorHarness door(options);
    // The literal is split after \x18 because a hex escape takes every hex digit that follows, and
    // the "80" would become part of it.
    doorPrint(
        "\x1b[1;1H10\x18"
        "80\xB3\f");
    testing::flushDoor();
    // For UTF-8 the arrow and the line turn into their Unicode characters and the form feed into a
    // clear and a cursor home. The cursor sequence in front passes unchanged in both cases, and a
    // CP437 caller gets the very bytes that were printed.
    const std::string want = charset == Charset::utf8 ? "\x1b[1;1H10\u2191"
                                                        "80\u2502\x1b[2J\x1b[H"
                                                      : "\x1b[1;1H10\x18"
                                                        "80\xB3\f";
    EXPECT_EQ(door.line().sent(), want);
    EXPECT_EQ(testing::callerUsesUtf8(), charset == Charset::utf8);
  }
}

}  // namespace
}  // namespace tav
