// One `tavibbs BOTH` on the league coordinator with 10, 100 and 999 boards of
// 100 players each: every downlink's score file waits in the incoming
// directory, and the run merges them, ranks the league, sends the ranking to
// every downlink and writes the bulletin. The progress pauses run on a fake
// clock and cost nothing. Printed: the seconds of one run, the bytes the run
// wrote, and the 999-board run against the 100-board one (target: under 1 s
// and under 12x). Against the same records sent by 100 boards of 999 players
// (vs_same_records) it shows what the downlinks' own files cost: their
// copies, messages and flushes to disk, which depend on the file system far
// more than the ranking does (a journalling one commits every flush).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "support/league_board.h"

namespace {

using namespace tav;
using namespace tav::testing;
namespace fs = std::filesystem;

std::string code(int i) {
  char text[16];  // room for any int, so the compiler sees no cut
  std::snprintf(text, sizeof text, "%03d", i);
  return text;
}

// The bytes this process has handed to write(2) so far.
long long bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

class League {
 public:
  League(int boards, int players) : coordinator_(root_.dir(), setup(boards)) {
    coordinator_.writeGame({{"Cora Tower", 700}}, "12-02-2026");
    for (int b = 2; b <= boards; ++b) {
      std::string text = "\"3\"\r\n";
      for (int p = 0; p < players; ++p) {
        const int score = 1 + (b * 7919 + p * 104729) % 32000;
        text += "\"Player " + std::to_string(b) + "-" + std::to_string(p) + "\"," +
                std::to_string(score) + ",\"Board " + code(b) + "\",\"Dayton OH\"\r\n";
      }
      sent_[code(b)] = text;
    }
  }
  // What the downlinks sent today, and nothing left of the previous run.
  void prepare() const {
    for (const char* dir : {"net", "ibbs"}) {
      fs::remove_all(coordinator_.dir() + dir);
      fs::create_directories(coordinator_.dir() + dir);
    }
    for (const auto& [c, text] : sent_) coordinator_.write("in/TAVREL1." + c, text);
    coordinator_.write("lstibbs.dat", std::string(4, '\0'));
  }
  void run() const { coordinator_.run("BOTH", {2026, 12, 2, 10, 0, 0, 0}); }
  std::string log() const { return coordinator_.read("ravavaz.log"); }

 private:
  static BoardSetup setup(int boards) {
    BoardSetup s{"001", "1:100/1", "1:150/1", "Control Tower", "Dayton OH"};
    for (int b = 2; b <= boards; ++b)
      s.downlinks.push_back({code(b), "1:100/" + std::to_string(b), "B", "ANORM"});
    return s;
  }
  TempRoot root_;
  LeagueBoard coordinator_;
  std::map<std::string, std::string> sent_;
};

std::map<std::pair<int, int>, double> secondsByLeague;  // by boards and players

void BM_CoordinatorBoth(benchmark::State& state) {
  const int boards = static_cast<int>(state.range(0));
  const int players = static_cast<int>(state.range(1));
  League league(boards, players);
  double seconds = 0;
  long long written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    league.prepare();
    const long long before = bytesWritten();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    league.run();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    written += bytesWritten() - before;
  }
  if (!league.log().empty()) state.SkipWithError(league.log().c_str());
  const auto n = static_cast<double>(state.iterations());
  secondsByLeague[{boards, players}] = seconds / n;
  state.counters["boards"] = boards;
  state.counters["run_s"] = seconds / n;
  state.counters["written_MB"] = static_cast<double>(written) / n / 1e6;
  const auto at = [](int b, int p) { return secondsByLeague.at({b, p}); };
  if (boards == 999 && secondsByLeague.count({100, 100}) != 0) {
    // Targets: under 1 s, and under 12x the 100-board run.
    state.counters["vs_100_boards"] = at(999, 100) / at(100, 100);
  }
  if (boards == 999 && secondsByLeague.count({100, 999}) != 0)
    state.counters["vs_same_records"] = at(999, 100) / at(100, 999);
}
BENCHMARK(BM_CoordinatorBoth)
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({100, 999})
    ->Args({999, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
