// Every pause of the runtime shows what was printed before it: at the moment
// the pause begins the caller has received it and the sysop's terminal shows
// the local screen.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/door_harness.h"
#include "support/pause_log.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;
using testing::PauseLog;

TEST(RuntimePauses, EachShowsWhatCameBeforeIt) {
  struct Case {
    const char* reason;
    std::function<void(DoorHarness&)> script;
    std::function<void()> body;
    std::string seenAtThePause;  // sent before the first pause that has it
  };
  const Case cases[] = {
      {"a lone ESC waits a moment for the rest of a key's sequence",
       [](DoorHarness& h) { h.line().type("\x1b"); },
       [] {
         doorPrint("before the key");
         doorReadKey();
       },
       "before the key"},
      {"the inactivity hang-up rests on its notice", [](DoorHarness&) {}, [] { doorWaitKey(); },
       "**** User inactivity timeout, Hanging Up..."},
      {"the hang-up holds DTR low after what came before it", [](DoorHarness&) {},
       [] {
         doorPrint("goodbye");
         doorHangUp();
       },
       "goodbye"},
      {"a missing display file says so and rests", [](DoorHarness&) {},
       [] {
         std::string keys;
         doorDisplay("no-such-file.ans", DisplayMode::kFileStopOrPause, keys);
       },
       "Data file not found."},
      {"the time limit is told before the hang-up",
       [](DoorHarness& h) { h.clock.advanceSeconds(21 * 60); }, [] { doorPrint(""); },
       "**** Time Limit Exceeded. Call Back Tomorrow ****"},
      {"a lost carrier rests on the sysop's status row",
       [](DoorHarness& h) {
         doorPrint("last words");
         h.line().dropCarrier();
       },
       [] { doorIdle(); }, "last words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    c.script(door);
    PauseLog log(door);
    door.runUntilReturn(c.body);
    ASSERT_FALSE(log.pauses().empty()) << "the case has a pause";
    EXPECT_EQ(log.heldBack(), "");
    EXPECT_NE(log.firstAfter(c.seenAtThePause), nullptr);
  }
}

}  // namespace
}  // namespace tav
