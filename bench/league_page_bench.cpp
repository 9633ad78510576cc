// A member's INBOUND for a league of 999 boards of 100 players, with the web
// page off and on: what the page adds to the run that writes the scores
// bulletin, and the size of the page a browser opens.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/clock.h"
#include "support/league_board.h"

namespace {

using namespace tav::testing;

std::string leagueList() {
  std::string list;
  for (int board = 1; board <= 999; ++board) {
    for (int p = 0; p < 100; ++p) {
      list += "\"Player " + std::to_string(board) + "-" + std::to_string(p) + "\"," +
              std::to_string(32000 - (board * 100 + p) / 4) + ",\"Board " + std::to_string(board) +
              "\",\"City " + std::to_string(board) + "\"\r\n";
    }
  }
  return list;
}

void BM_InboundOf99900Players(benchmark::State& state) {
  const bool pages = state.range(0) != 0;
  const std::string list = leagueList();
  const TempRoot root;
  const LeagueBoard board(root.dir(), memberThree());
  if (pages) board.write("TAVREL.cfg", board.read("TAVREL.cfg") + "Y\r\n");
  for (auto _ : state) {
    state.PauseTiming();
    board.write("in/TR7003.DAT", list);
    state.ResumeTiming();
    board.run("INBOUND", {2026, 12, 23, 10, 0, 0, 0});
  }
  state.counters["page_bytes"] = static_cast<double>(board.read("ravavaz.htm").size());
  state.counters["bulletin_bytes"] = static_cast<double>(board.read("RAVAVAZ.ANS").size());
  state.SetLabel(pages ? "page on" : "page off");
}
BENCHMARK(BM_InboundOf99900Players)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
