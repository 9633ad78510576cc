// The sysop watching a telnet caller's node (`tavrel --watch`) sees the
// colours the caller's terminal shows, where an ANSI-BBS terminal and the
// door's own conventions differ: the form feed before the instructions
// leaves an ANSI caller's colour as it was.

#include <gtest/gtest.h>

#include "game_call.h"
#include "support/sample_drop_files.h"
#include "watcher_process.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::SteadyClock;
using tav::e2e::Terminal;
using tav::e2e::Transport;
using tav::e2e::WatcherProcess;

// Reads the watcher's terminal (and the caller's line, so that the node
// never waits on it) until `done`.
bool pumpUntil(WatcherProcess& watcher, Terminal& screen, Call& call,
               const std::function<bool()>& done) {
  for (const auto end = SteadyClock::now() + tav::e2e::kTextWait; SteadyClock::now() < end;) {
    if (done()) return true;
    call.pumpFor(10ms);
    pollfd p{watcher.terminal(), POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      char chunk[8192];
      const ssize_t n = ::read(watcher.terminal(), chunk, sizeof chunk);
      if (n > 0) screen.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
  }
  return done();
}

TEST(WatcherColours, TheInstructionsHeaderIsInTheCallersColourAtTheWatcher) {
  DoorDirectory dir;
  Call call(dir, Transport::socket,
            dir.writeDropFile("DOOR32.SYS", tav::testing::sampleDoor32(Call::kSocketHandle)));
  ASSERT_TRUE(call.waitFor("uit to")) << call.terminal().dump();
  WatcherProcess watcher(dir.path().string(), 1);
  Terminal watched(true, 26);
  ASSERT_TRUE(pumpUntil(watcher, watched, call, [&] { return watched.shows("Control Room"); }))
      << watched.dump();

  call.type("I");
  const std::string header = "Press S to Stop or P to Pause";
  ASSERT_TRUE(call.waitFor(header)) << call.terminal().dump();
  ASSERT_TRUE(pumpUntil(watcher, watched, call, [&] { return watched.row(1) == header; }))
      << watched.dump();
  for (const int column : {1, 10, 29}) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(call.terminal().pcColours(1, column), (std::pair{7, 0})) << "grey at the caller";
    EXPECT_EQ(watched.pcColours(1, column), call.terminal().pcColours(1, column))
        << "the watcher shows what the caller sees";
  }
}

}  // namespace
