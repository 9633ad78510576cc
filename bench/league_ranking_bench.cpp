// The coordinator's OUTBOUND for a large league: 1,000,000 score records from
// 500 downlinks merged into its outbound score file, then ranked into the
// league score list. The ranking step (reading the file, ranking, writing
// the list to disk) is set against GNU sort ordering the same records by
// score (stable, numeric, descending, C locale) in the same run.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/league_board.h"

extern char** environ;

namespace {

using namespace tav;
using namespace tav::testing;

constexpr int kDownlinks = 500;
constexpr int kRecordsEach = 2000;

std::string downlinkCode(int i) {
  char code[12];  // room for any int, so no truncation to warn of
  std::snprintf(code, sizeof code, "%03d", i + 2);
  return code;
}

// The records one downlink sends, scores spread over the 16-bit range.
std::string downlinkRecords(int downlink) {
  std::string text;
  unsigned seed = 12345u + static_cast<unsigned>(downlink);
  for (int i = 0; i < kRecordsEach; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int score = 1 + static_cast<int>((seed >> 8) % 32767);
    text += "\"Player " + std::to_string(downlink * kRecordsEach + i) + "\"," +
            std::to_string(score) + ",\"Board " + downlinkCode(downlink) + "\",\"Dayton OH\"\r\n";
  }
  return text;
}

class Coordinator {
 public:
  Coordinator()
      : board_(root_.dir(), setup()),
        console_(out_, in_, clock_, false),
        run_(clock_, console_, board_.dir()) {
    run_.config = readInterBbsConfig(run_.ibbsConfigFile);
    run_.bbsName = "Tower";
    run_.turnsPerDay = "3";
    run_.boardCode = "001";
    run_.runSequence = 1;
    buildRunFileNames(run_);
    for (int i = 0; i < kDownlinks; ++i) records_.push_back(downlinkRecords(i));
  }
  // What the downlinks sent, back in the incoming directory.
  void deliver() const {
    for (int i = 0; i < kDownlinks; ++i)
      board_.write("in/TAVREL1." + downlinkCode(i),
                   "\"3\"\r\n" + records_[static_cast<std::size_t>(i)]);
    std::filesystem::remove(run_.outboundScoreFile);
  }
  // The outbound score file as the merge leaves it, and the same records alone for sort.
  // No league score list is left from before: the last run's INBOUND deleted it.
  void writeMerged(const std::string& sortInput) const {
    std::string all;
    for (const std::string& r : records_) all += r;
    board_.write("TAVREL1.001", "\"3\"\r\n" + all);
    std::filesystem::remove(board_.dir() + "ibbs/RAVAVAZ.dat");
    std::ofstream(sortInput, std::ios::binary) << all;
  }
  RunContext& run() { return run_; }
  const std::string& dir() const { return board_.dir(); }

 private:
  static BoardSetup setup() {
    BoardSetup s{"001", "1:100/1", "1:150/1", "Tower", "Dayton OH"};
    for (int i = 0; i < kDownlinks; ++i)
      s.downlinks.push_back({downlinkCode(i), "1:100/" + std::to_string(i + 2), "B", "ANORM"});
    return s;
  }
  TempRoot root_;
  LeagueBoard board_;
  FakeClock clock_;
  std::ostringstream out_;
  std::istringstream in_;
  Console console_;
  RunContext run_;
  std::vector<std::string> records_;
};

double gnuSortSeconds(const std::string& input, const std::string& output) {
  const std::string command = "LC_ALL=C sort -s -t, -k2,2nr '" + input + "' > '" + output + "'";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// Our peak resident memory. (A child's figure would not be sort's own: the
// kernel counts the parent's pages a child had before its exec.)
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_MergeDownlinks(benchmark::State& state) {
  Coordinator coordinator;
  for (auto _ : state) {
    state.PauseTiming();
    coordinator.deliver();
    state.ResumeTiming();
    mergeDownlinkScores(coordinator.run());
  }
  state.counters["records"] = kDownlinks * kRecordsEach;
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_MergeDownlinks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RankLeagueAgainstGnuSort(benchmark::State& state) {
  Coordinator coordinator;
  const std::string sortInput = coordinator.dir() + "records.txt";
  double ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    coordinator.writeMerged(sortInput);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rankLeague(coordinator.run()));
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ours /= static_cast<double>(state.iterations());
  double sort = 0;
  for (int i = 0; i < 3; ++i)
    sort += gnuSortSeconds(sortInput, coordinator.dir() + "sorted.txt") / 3;
  state.counters["ours_s"] = ours;
  state.counters["gnu_sort_s"] = sort;
  // Target: at least 2.5 (the ranking 2.5 times as fast as sort).
  state.counters["x_faster_than_sort"] = ours > 0 && sort > 0 ? sort / ours : 0;
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RankLeagueAgainstGnuSort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
