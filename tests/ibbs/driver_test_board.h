#pragma once
// A board directory for the league utility's tests: a fresh temporary
// program directory, a fake clock, and a plain console whose answers come
// from a string and whose output is kept.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "ibbs/console.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace tav::testing {

class TestBoard {
  // Declared first: the run is built on it. Under /tmp whatever $TMPDIR says,
  // so an attached file's path fits the tosser's 71 characters.
  TempDir temp_{"tavibbs-test-", "/tmp"};
  const std::string& dir_ = temp_.dir();

 public:
  explicit TestBoard(std::string answers = {}, LocalTime today = {2026, 12, 23, 10, 0, 0, 0})
      : clock(today),
        in(std::move(answers)),
        console(out, in, clock, false),
        run(clock, console, dir_) {}
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  /// The board's program directory, ending in "/".
  const std::string& dir() const { return dir_; }

  void write(const std::string& name, const std::string& bytes) const {
    const auto path = std::filesystem::path(dir_) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream file(std::filesystem::path(dir_) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(dir_) / name);
  }

  FakeClock clock;
  std::ostringstream out;
  std::istringstream in;
  Console console;
  RunContext run;
};

/// A member's ibbs.cfg: board 002 at 1:3750/42, hub 1:205/333.
inline std::string memberConfig(const std::string& killFileSent = "Y",
                                const std::string& ownAddress = "1:3750/42",
                                const std::string& gameId = "TAVREL002") {
  return gameId + "\r\n" + ownAddress + "\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n" +
         "Riverton OH\r\n" + killFileSent + "\r\n";
}

/// A game configuration: BBS name, five ignored items, turns per day.
inline std::string gameConfig() {
  return "\"The Tower BBS\"\r\n\"tavrel.ans\"\r\n\"tavrel.asc\"\r\n4\r\n5\r\n6\r\n\"3\"\r\n";
}

}  // namespace tav::testing
