// How fast the local screen emulator reads what the door sends, beside a
// terminal library that is not ours (libvterm with its screen layer) fed the
// very same bytes: plain text with line ends, a colourful ANSI stream of
// whole 80 x 25 screens drawn with cursor positioning, and the bytes a
// caller received from the game itself (the level table, then a game at the
// top level with nine aircraft for many ticks). The ratio of the two is
// printed after the runs, with how alike the two last screens are; on the
// game's stream the two are also timed in turns, a pass each, and the
// target is judged on the median ratio within a turn.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifdef TAV_WITH_VTERM
extern "C" {
#include <vterm.h>
}
#endif

#include "door/door.h"
#include "door/screen/emulator.h"
#include "game/aircraft.h"
#include "game/play_game.h"
#include "support/door_harness.h"
#include "support/door_peek.h"

namespace {

constexpr std::size_t kStreamBytes = 4 * 1024 * 1024;  // of plain text
constexpr int kScreens = 1000;                         // in each screen stream

// Lines of words of varied length, each ended by CR LF, as a text file or a
// bulletin shows.
std::string plainText() {
  std::mt19937 random(7);
  std::string text;
  std::string line;
  while (text.size() < kStreamBytes) {
    const std::size_t width = 20 + random() % 59;
    while (line.size() < width) {
      const std::size_t word = 1 + random() % 9;
      for (std::size_t i = 0; i < word; ++i) line += static_cast<char>('a' + random() % 26);
      line += ' ';
    }
    line.resize(width);
    text += line + "\r\n";
    line.clear();
  }
  return text;
}

std::string sgr(int bold, int foreground, int background) {
  return "\x1b[" + std::to_string(bold) + ";3" + std::to_string(foreground) + ";4" +
         std::to_string(background) + "m";
}

// One screen: home and clear, then every row placed with ESC [ r ; c H and
// filled with runs of text and shade blocks in changing colours.
void appendScreen(std::string& out, std::mt19937& random) {
  out += "\x1b[0m\x1b[2J\x1b[H";
  for (int row = 1; row <= 25; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    int column = 1;
    const int last = row == 25 ? 79 : 80;  // no scroll from the bottom corner
    while (column <= last) {
      const int run = std::min(1 + static_cast<int>(random() % 12), last - column + 1);
      out += sgr(static_cast<int>(random() % 2), static_cast<int>(random() % 8),
                 static_cast<int>(random() % 8));
      for (int i = 0; i < run; ++i) {
        const unsigned pick = random() % 16;
        out += pick < 3 ? static_cast<char>("\xb0\xb1\xb2"[pick]) : static_cast<char>('A' + pick);
      }
      column += run;
    }
  }
}

// The same kind of screen in AVATAR/0+: ^L, ^V^H row column, ^V^A
// attribute, and ^Y runs of one character. Only ours reads it.
void appendAvatarScreen(std::string& out, std::mt19937& random) {
  out += "\x0c";
  for (int row = 1; row <= 25; ++row) {
    out += {'\x16', '\x08', static_cast<char>(row), '\x01'};
    int column = 1;
    const int last = row == 25 ? 79 : 80;
    while (column <= last) {
      const int run = std::min(1 + static_cast<int>(random() % 12), last - column + 1);
      out += {'\x16', '\x01', static_cast<char>(random() % 0x80)};
      const unsigned pick = random() % 16;
      if (pick < 4)
        out += {'\x19', static_cast<char>("\xb0\xb1\xb2\xdb"[pick]), static_cast<char>(run)};
      else
        for (int i = 0; i < run; ++i) out += static_cast<char>('a' + random() % 26);
      column += run;
    }
  }
}

std::string avatarScreens() {
  std::mt19937 random(13);
  std::string text;
  for (int screen = 0; screen < kScreens; ++screen) appendAvatarScreen(text, random);
  return text;
}

std::string ansiScreens() {
  std::mt19937 random(11);
  std::string text;
  for (int screen = 0; screen < kScreens; ++screen) appendScreen(text, random);
  return text;
}

// What an ANSI caller received from the game: the level table, level 4 and
// its preview, then a tick every 4 s (on the fake clock) until the caller
// strikes or the game ends, repeated to the size of the other streams.
std::string gameStream() {
  constexpr int kTicks = 60;
  std::string once;
  {
    tav::testing::DoorHarness door;
    tav::ShellHooks hooks;
    hooks.baseDelay = 3;
    hooks.dailyLimit = [] { return true; };
    hooks.recordGame = [](int) {};
    door.line().typeAt(1, "4");
    door.line().typeAt(2, "X");
    door.line().typeAt(2.2 + 4.0 * kTicks, "G");
    door.line().typeAt(3 + 4.0 * kTicks, " ");
    tav::GameState game;
    door.runUntilReturn([&] { tav::playGame(game, hooks); });
    tav::testing::flushDoor();
    once = door.line().sent();
  }
  std::string text;
  while (text.size() < kStreamBytes) text += once;
  return text;
}

// 0 plain text, 1 ANSI screens, 2 AVATAR screens, 3 the game's own.
const std::string& stream(int kind) {
  static const std::string plain = plainText();
  static const std::string ansi = ansiScreens();
  static const std::string avatar = avatarScreens();
  static const std::string game = gameStream();
  return kind == 0 ? plain : kind == 1 ? ansi : kind == 2 ? avatar : game;
}

void countThroughput(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(state.iterations() * std::ssize(bytes));
  if (state.range(0) == 1 || state.range(0) == 2)
    state.counters["screens_per_second"] =
        benchmark::Counter(kScreens, benchmark::Counter::kIsIterationInvariantRate);
}

// Fed in chunks the size of a line read, as the runtime gets its bytes.
constexpr std::size_t kChunk = 4096;

void BM_Ours(benchmark::State& state) {
  const std::string& bytes = stream(static_cast<int>(state.range(0)));
  tav::Emulator emulator;
  emulator.reset(25, state.range(0) == 2);
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
      emulator.feed(std::string_view(bytes).substr(at, kChunk));
    benchmark::DoNotOptimize(emulator.screen());
  }
  countThroughput(state, bytes);
}

#ifdef TAV_WITH_VTERM
void BM_Libvterm(benchmark::State& state) {
  const std::string& bytes = stream(static_cast<int>(state.range(0)));
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);  // eight-bit bytes, as the emulator reads them
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
      vterm_input_write(vt, bytes.data() + at, std::min(kChunk, bytes.size() - at));
    vterm_screen_flush_damage(screen);
    benchmark::ClobberMemory();
  }
  vterm_free(vt);
  countThroughput(state, bytes);
}

// A libvterm colour as a PC colour 0-15 (ANSI 1 red is PC 4, ...);
// `fallback` for the terminal's default colour.
int pcColour(const VTermColor& colour, int fallback) {
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  const int index = colour.indexed.idx;
  return kAnsiToPc[index & 7] + (index >= 8 && index < 16 ? 8 : 0);
}

// Our attribute byte for what libvterm shows in a cell (bold is bright).
int attributeOf(const VTermScreenCell& cell) {
  const int foreground = (pcColour(cell.fg, 7) | (cell.attrs.bold ? 8 : 0)) & 15;
  return (pcColour(cell.bg, 0) & 7) * 16 + foreground;
}

// Both read the bytes alike, or the race means nothing: the screen each
// holds after a whole stream, compared cell by cell.
struct Agreement {
  int characters = 0;
  int attributes = 0;
};

Agreement cellsAgreeing(int kind) {
  const std::string& bytes = stream(kind);
  tav::Emulator emulator;
  emulator.reset(25, false);
  emulator.feed(bytes);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (std::size_t at = 0; at < bytes.size(); at += kChunk)
    vterm_input_write(vt, bytes.data() + at, std::min(kChunk, bytes.size() - at));
  Agreement agreement;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      const std::uint32_t theirs = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      const tav::Cell& ours = emulator.screen().at(row + 1, column + 1);
      // In eight-bit mode libvterm shows a byte from 0xA0 up as its 7-bit
      // counterpart in the GR set; the shade blocks land there.
      agreement.characters += theirs == ours.character ||
                              (ours.character >= 0xA0 && theirs == (ours.character & 0x7Fu));
      agreement.attributes += attributeOf(cell) == ours.attribute;
    }
  vterm_free(vt);
  return agreement;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The two timed in turns on one stream, a whole pass each, so a burst of
// load on a shared machine falls on both of a pair: the medians of each
// side's speed and of the ratio within each pair.
struct Paired {
  double ours = 0, theirs = 0, ratio = 0, lowestRatio = 0;
};

Paired timedInTurns(int kind, int rounds) {
  const std::string& bytes = stream(kind);
  tav::Emulator emulator;
  emulator.reset(25, false);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  std::vector<double> ours, theirs, ratios;
  for (int round = 0; round < rounds; ++round) {
    const double start = threadSeconds();
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
      emulator.feed(std::string_view(bytes).substr(at, kChunk));
    benchmark::DoNotOptimize(emulator.screen());
    const double between = threadSeconds();
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
      vterm_input_write(vt, bytes.data() + at, std::min(kChunk, bytes.size() - at));
    vterm_screen_flush_damage(screen);
    const double end = threadSeconds();
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    ours.push_back(megabytes / (between - start));
    theirs.push_back(megabytes / (end - between));
    ratios.push_back((end - between) / (between - start));
  }
  vterm_free(vt);
  return {median(ours), median(theirs), median(ratios),
          *std::min_element(ratios.begin(), ratios.end())};
}
#endif

BENCHMARK(BM_Ours)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("stream")->Unit(
    benchmark::kMillisecond);
#ifdef TAV_WITH_VTERM
BENCHMARK(BM_Libvterm)->Arg(0)->Arg(1)->Arg(3)->ArgName("stream")->Unit(benchmark::kMillisecond);
#endif

constexpr const char* kNames[] = {"plain text with line ends", "colourful ANSI screens",
                                  "AVATAR/0+ screens", "stream recorded from the game"};
constexpr double kTargetOnTheGame = 10.0;

// Prints as usual and keeps each run's MB/s for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only for a terminal, as the library's own reporter does.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  // A run's median over its repetitions, where there are several, else the
  // run itself.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const double value = run.counters.at("bytes_per_second") / 1e6;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        megabytes_[name] = value;
        medians_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        megabytes_[name] = value;
      }
    }
  }

  // MB here are 10^6 bytes; the table's M/s above are 2^20.
  void printRatios() const {
    for (int kind = 0; kind < 4; ++kind) {
      const double ours = megabytes("BM_Ours", kind), theirs = megabytes("BM_Libvterm", kind);
      if (ours <= 0) continue;
      if (theirs <= 0) {
        std::printf("emulator %-26s %8.1f MB/s, libvterm %s\n", kNames[kind], ours,
                    kind == 2 ? "reads no AVATAR" : "not measured");
        continue;
      }
      std::printf("emulator %-26s %8.1f MB/s, libvterm %8.1f MB/s, ratio %.2f\n", kNames[kind],
                  ours, theirs, ours / theirs);
    }
    const double ours = megabytes("BM_Ours", 1), theirs = megabytes("BM_Libvterm", 1);
#ifdef TAV_WITH_VTERM
    for (int kind : {0, 1, 3}) {
      const Agreement same = cellsAgreeing(kind);
      std::printf("last screen of the %s: %d of 2000 characters and %d of 2000 colours alike\n",
                  kNames[kind], same.characters, same.attributes);
    }
#endif
    if (ours > 0 && theirs > 0)
      std::printf("target on ANSI screens: at least 2.00 times libvterm; measured %.2f: %s\n",
                  ours / theirs, ours >= 2 * theirs ? "met" : "MISSED");
    double gameRatio = 0;
    if (megabytes("BM_Ours", 3) > 0 && megabytes("BM_Libvterm", 3) > 0)
      gameRatio = megabytes("BM_Ours", 3) / megabytes("BM_Libvterm", 3);
#ifdef TAV_WITH_VTERM
    if (gameRatio > 0) {
      constexpr int kRounds = 21;
      const Paired paired = timedInTurns(3, kRounds);
      std::printf(
          "%s timed in turns, %d rounds: emulator %.1f MB/s, libvterm %.1f MB/s; "
          "ratio within a round: median %.2f, lowest %.2f\n",
          kNames[3], kRounds, paired.ours, paired.theirs, paired.ratio, paired.lowestRatio);
      gameRatio = paired.ratio;
    }
#endif
    if (gameRatio > 0)
      std::printf("target on the game's stream: at least %.2f times libvterm; measured %.2f: %s\n",
                  kTargetOnTheGame, gameRatio, gameRatio >= kTargetOnTheGame ? "met" : "MISSED");
  }

 private:
  double megabytes(const std::string& benchmark, int kind) const {
    const auto found = megabytes_.find(benchmark + "/stream:" + std::to_string(kind));
    return found == megabytes_.end() ? 0 : found->second;
  }

  std::map<std::string, double> megabytes_;
  std::set<std::string> medians_;
};

}  // namespace

// The machine may be shared: unless told otherwise, each run is repeated
// five times, the repetitions of all runs shuffled together, and the ratios
// taken from the medians, so a burst of load falls on both sides alike.
int main(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  arguments.insert(arguments.end(), {repetitions, interleaving, aggregatesOnly});
  arguments.insert(arguments.end(), argv + 1, argv + argc);  // given flags come later and win
  argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
