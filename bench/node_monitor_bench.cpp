// What the sysop's node monitor costs and how quick it is, measured on the
// built tavrel as a board runs it (a caller on stdio, headless): the node's
// processor time while a game runs, without a watcher and with one attached
// (read from /proc, against the wall time); the bytes the watcher is sent
// per radar tick; and the delay from a key sent by the watcher to its effect
// at the caller (a letter typed in the sysop's chat reaching the caller's
// line), the median of many: once sent straight into the node's socket, and
// once typed at `tavrel --watch` on a terminal of its own, as a sysop does.

#include <benchmark/benchmark.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/summary.h"

#if TAV_WITH_VTERM
#include "door/monitor/node_connection.h"
#include "e2e/game_call.h"
#include "e2e/watcher_process.h"
#include "support/sample_drop_files.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::Transport;
using tav::monitor::MessageType;
using tav::monitor::NodeConnection;
using Clock = std::chrono::steady_clock;

// A level 1 game at the fastest speed lasts about twenty seconds.
constexpr auto kWindow = 5s;
constexpr double kCpuTargetPercent = 1.0;
constexpr double kDelayTargetMs = 5.0;
constexpr int kKeys = 200;

const std::vector<std::string> kDoorSys = tav::testing::sampleDoorSys("Bench Caller");

// The processor time of a process so far, in seconds: the scheduler's own
// count in nanoseconds (/proc/PID/stat counts in 10 ms steps, too coarse
// for a process that is idle nearly all the time).
double processSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  stat >> nanoseconds;
  return nanoseconds / 1e9;
}

// A node at the menu of a fresh door directory, the caller's side pumped.
struct Node {
  DoorDirectory dir;
  Call call{dir, Transport::stdio, dir.writeDropFile("DOOR.SYS", kDoorSys)};
  std::string folder = (dir.path() / "nodes").string() + "/";
  bool atMenu() { return call.waitFor("Control Room") && call.waitFor("uit to "); }
  // A level 1 game with its clock running at the fastest speed: a radar
  // tick every two seconds (the clock has to pass the one-second delay).
  bool playing() {
    call.type("P");
    if (!call.waitFor("At which level")) return false;
    call.type("1");
    if (!call.waitFor("Press X to Start Game.")) return false;
    call.type("X");
    if (!call.pumpUntil([&] { return !call.terminal().shows("Press X to Start Game."); }))
      return false;
    call.type("S");
    if (!call.waitFor("Enter new speed setting.")) return false;
    call.type("4");
    return call.pumpUntil([&] { return !call.terminal().shows("Enter new speed setting."); });
  }
};

struct Window {
  double cpuPercent = 0;
  long frames = 0;
  long frameBytes = 0;
};

// The node's processor time over one window; with a watcher, its frames
// read as they come.
Window measure(Node& node, NodeConnection* watcher, Clock::duration length = kWindow) {
  Window window;
  const double before = processSeconds(node.call.pid());
  const auto start = Clock::now();
  while (Clock::now() - start < length) {
    node.call.pumpFor(5ms);
    if (!watcher) continue;
    pollfd p{watcher->fd(), POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) watcher->readAvailable();
    while (auto message = watcher->buffered()) {
      if (message->type != MessageType::kScreen) continue;
      ++window.frames;
      window.frameBytes += static_cast<long>(message->body.size() + tav::monitor::kHeaderBytes);
    }
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  window.cpuPercent = 100.0 * (processSeconds(node.call.pid()) - before) / wall;
  return window;
}

void BM_NodeCpuWithAndWithoutWatcher(benchmark::State& state) {
  for (auto _ : state) {
    Node node;
    if (!node.atMenu() || !node.playing()) {
      state.SkipWithError("the node did not reach a running game");
      return;
    }
    const Window alone = measure(node, nullptr);
    NodeConnection watcher(node.folder, 1);
    watcher.send(MessageType::kHello, tav::monitor::kHelloWatch);
    const auto role = watcher.receive(5000ms);
    if (!role || role->type != MessageType::kRole) {
      state.SkipWithError("the watcher was not let in");
      return;
    }
    // The first frame is the whole screen; the window measures the ticks.
    measure(node, &watcher, 1s);
    const Window watched = measure(node, &watcher);
    const double perFrame = watched.frames ? static_cast<double>(watched.frameBytes) /
                                                 static_cast<double>(watched.frames)
                                           : 0;
    state.counters["cpu_pct_alone"] = alone.cpuPercent;
    state.counters["cpu_pct_watched"] = watched.cpuPercent;
    state.counters["bytes_per_tick"] = perFrame;
    tav::bench::summaryLine(
        "monitor cpu",
        "node playing level 1 at the fastest speed, %.0f s each: %.3f %% of one core alone, %.3f "
        "%% with a watcher "
        "attached; target under %.1f %% either way: %s",
        std::chrono::duration<double>(kWindow).count(), alone.cpuPercent, watched.cpuPercent,
        kCpuTargetPercent,
        std::max(alone.cpuPercent, watched.cpuPercent) < kCpuTargetPercent ? "met" : "MISSED");
    tav::bench::summaryLine("monitor bytes",
                            "watcher sent %ld frames in %.0f s while the radar ran, %.0f bytes "
                            "per frame: each frame is one radar tick",
                            watched.frames, std::chrono::duration<double>(kWindow).count(),
                            perFrame);
  }
}

BENCHMARK(BM_NodeCpuWithAndWithoutWatcher)->Iterations(1)->Unit(benchmark::kSecond);

// The median and the worst of the keys' delays, as counters and as the
// summary line `label` that says `what` was timed.
void reportKeyDelays(benchmark::State& state, std::vector<double> delays, const char* label,
                     const char* what) {
  std::sort(delays.begin(), delays.end());
  const double median = delays[delays.size() / 2];
  const double worst = delays.back();
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = worst;
  tav::bench::summaryLine(
      label, "%s, %d keys: median %.2f ms, worst %.2f ms; target median under %.1f ms: %s", what,
      kKeys, median, worst, kDelayTargetMs, median < kDelayTargetMs ? "met" : "MISSED");
}

// The sysop's chat opened from the watcher (F10), then one letter at a time:
// the time from the key leaving the watcher to the letter on the caller's
// line.
void BM_WatcherKeyToCaller(benchmark::State& state) {
  for (auto _ : state) {
    Node node;
    if (!node.atMenu()) {
      state.SkipWithError("the node did not reach the menu");
      return;
    }
    NodeConnection watcher(node.folder, 1);
    watcher.send(MessageType::kHello, tav::monitor::kHelloWatch);
    if (!watcher.receive(5000ms)) {
      state.SkipWithError("the watcher was not let in");
      return;
    }
    watcher.send(MessageType::kKey, tav::monitor::encodeKey({std::string("\0D", 2), false, 0}));
    if (!node.call.waitFor("THE SYSOP WISHES")) {
      state.SkipWithError("F10 from the watcher opened no chat");
      return;
    }
    node.call.settle();
    std::vector<double> delays;
    for (int i = 0; i < kKeys; ++i) {
      const char letter = static_cast<char>('a' + i % 26);
      const std::size_t seen = node.call.received().size();
      const auto sent = Clock::now();
      watcher.send(MessageType::kKey, tav::monitor::encodeKey({std::string(1, letter), false, 0}));
      while (node.call.received().find(letter, seen) == std::string::npos &&
             Clock::now() - sent < 5s)
        node.call.pumpFor(1ms);
      delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      // Drain the frame the letter caused, so the watcher's socket never fills.
      watcher.readAvailable();
      while (watcher.buffered()) {
      }
      if (i % 60 == 59) watcher.send(MessageType::kKey, tav::monitor::encodeKey({"\r", false, 0}));
    }
    reportKeyDelays(state, std::move(delays), "monitor key delay",
                    "watcher key to the caller's line");
  }
}

BENCHMARK(BM_WatcherKeyToCaller)->Iterations(1)->Unit(benchmark::kMillisecond);

// tavrel --watch N on an 80 x 26 pty, as the sysop runs it; what it draws
// is read and kept, so that it never waits on its terminal.
class WatcherProgram {
 public:
  WatcherProgram(const DoorDirectory& dir, int node) : process_(dir.path().string(), node) {}

  void type(std::string_view keys) { process_.type(keys); }
  /// Reads what it has drawn so far, without waiting.
  void drain() {
    char chunk[16384];
    const int terminal = process_.terminal();
    for (pollfd p{terminal, POLLIN, 0}; terminal >= 0 && ::poll(&p, 1, 0) > 0;) {
      const ssize_t n = ::read(terminal, chunk, sizeof chunk);
      if (n <= 0) return;
      drawn_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  const std::string& drawn() const { return drawn_; }

 private:
  tav::e2e::WatcherProcess process_;
  std::string drawn_;
};

// The same letters typed at the watcher program: its terminal, its key
// reading and its socket on the way.
void BM_WatcherProgramKeyToCaller(benchmark::State& state) {
  for (auto _ : state) {
    Node node;
    if (!node.atMenu()) {
      state.SkipWithError("the node did not reach the menu");
      return;
    }
    WatcherProgram watcher(node.dir, 1);
    const auto attached = Clock::now();
    while (watcher.drawn().find("detaches") == std::string::npos && Clock::now() - attached < 10s) {
      node.call.pumpFor(5ms);
      watcher.drain();
    }
    if (watcher.drawn().find("detaches") == std::string::npos) {
      state.SkipWithError("tavrel --watch showed no node");
      return;
    }
    watcher.type("\x1b[21~");  // F10 as an xterm sends it
    while (!node.call.terminal().shows("THE SYSOP WISHES") && Clock::now() - attached < 20s) {
      node.call.pumpFor(5ms);
      watcher.drain();
    }
    if (!node.call.terminal().shows("THE SYSOP WISHES")) {
      state.SkipWithError("F10 at the watcher opened no chat");
      return;
    }
    node.call.settle();
    std::vector<double> delays;
    for (int i = 0; i < kKeys; ++i) {
      const char letter = static_cast<char>('a' + i % 26);
      watcher.drain();
      const std::size_t seen = node.call.received().size();
      const auto sent = Clock::now();
      watcher.type(std::string(1, letter));
      while (node.call.received().find(letter, seen) == std::string::npos &&
             Clock::now() - sent < 5s) {
        node.call.pumpFor(1ms);
        watcher.drain();
      }
      delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (i % 60 == 59) watcher.type("\r");
    }
    reportKeyDelays(state, std::move(delays), "monitor key delay through tavrel --watch",
                    "key typed at tavrel --watch to the caller's line");
  }
}

BENCHMARK(BM_WatcherProgramKeyToCaller)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#else

namespace {
void BM_NodeMonitorNeedsLibvterm(benchmark::State& state) {
  for (auto _ : state) state.SkipWithError("built without libvterm: make bench installs it");
}
BENCHMARK(BM_NodeMonitorNeedsLibvterm);
}  // namespace

#endif

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
