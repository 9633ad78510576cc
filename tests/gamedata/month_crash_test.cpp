// The month roll-over both programs run, killed before every file-system
// call in turn: the next run always ends with the complete roll-over.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "gamedata/month_roll_over.h"
#include "platform/failure.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

// Two special records come first, then the players. John Smith's 1250 beats Bob Ray's 900, so one
// roll-over changes both special records.
const std::string kScoreFile =
    "\"Last Month\",0,700,0,\"Ann Lee\"\r\n"
    "\"All Time\",0,900,0,\"Bob Ray\"\r\n"
    "\"John Smith\",1250,1,20,\"11-30-2026\"\r\n";
const std::string kRolled =
    "\"Last Month\",0,1250,0,\"John Smith\"\r\n\"All Time\",0,1250,0,\"John Smith\"\r\n";

class MonthCrash : public ::testing::Test {
 protected:
  void put(const char* name, const std::string& bytes) const {
    std::ofstream(temp_.dir() + name, std::ios::binary) << bytes;
  }
  // An empty optional means the file is missing, which the tests must tell apart from a file that
  // exists but is empty.
  std::optional<std::string> get(const char* name) const {
    std::ifstream in(temp_.dir() + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(temp_.path()))
      all.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(all.begin(), all.end());
    return all;
  }
  const testing::TempDir temp_{"tav-crash-"};
  // Built from temp_, so it must stay declared after it.
  const GameFiles files_{temp_.dir()};
};

TEST_F(MonthCrash, AKillAnywhereLeavesNoUpdateOrTheWholeOne) {
  int midway = 0;  // kills after the score file was already rolled
  const int points = testing::forEachKillPoint(
      [&] {
        // Everything goes, not just the files put below: a lasthigh.net or a finished roll-over
        // from the round before would hide a failure in this one.
        std::filesystem::remove_all(temp_.path());
        std::filesystem::create_directories(temp_.path());
        put("tavrel.lst", "\"11-30-2026\"\r\n");
        put("tavrel.sco", kScoreFile);
        put("ibbs.cfg", "league\r\n");
      },
      [&] {
        checkMonth(files_, GameDate{12, 1, 2026});
      },
      [&](int n, bool killed) {
        SCOPED_TRACE(n);
        // The score file is new but the date is not: the state in which a plain rerun could roll
        // over twice and lose John Smith as winner. It has to be read before the next checkMonth
        // repairs it.
        if (killed && get("tavrel.sco") == kRolled && get("tavrel.lst") != "\"12-01-2026\"\r\n")
          ++midway;
        // The next start: the roll-over happens once, whatever the kill left.
        checkMonth(files_, GameDate{12, 1, 2026});
        EXPECT_EQ(get("tavrel.sco"), kRolled);
        EXPECT_EQ(get("lasthigh.net"), "\"Last Month\",0,1250,0,\"John Smith\"\r\n");
        EXPECT_EQ(get("tavrel.lst"), "\"12-01-2026\"\r\n");
        // tavrel.lck is expected to stay, and lasthigh.net is there because ibbs.cfg sets up the
        // league.
        EXPECT_EQ(names(), (std::vector<std::string>{"ibbs.cfg", "lasthigh.net", "tavrel.lck",
                                                     "tavrel.lst", "tavrel.sco"}))
            << "no work file or redo record is left";
      });
  EXPECT_GT(points, 10);
  EXPECT_GT(midway, 0) << "some kills fell between the files";
}

TEST_F(MonthCrash, AKilledFirstRunLeavesNoEmptyDateFile) {
  testing::forEachKillPoint(
      [&] {
        std::filesystem::remove_all(temp_.path());
        std::filesystem::create_directories(temp_.path());
      },
      [&] {
        checkMonth(files_, GameDate{12, 10, 2026});
      },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        const auto date = get("tavrel.lst");
        // A first run writes today's date twice. A kill may leave no file or both lines, but not
        // an empty file, which a later check would refuse as damaged. The message reads *date only
        // on failure, when it holds a value.
        EXPECT_TRUE(!date || *date == "\"12-10-2026\"\r\n\"12-10-2026\"\r\n") << *date;
        EXPECT_NO_THROW(checkMonth(files_, GameDate{12, 10, 2026}));
      });
}

TEST_F(MonthCrash, ADamagedDateIsAnErrorNamingTheFileWithNothingChanged) {
  const struct {
    const char* reason;
    std::string date;
  } cases[] = {
      {"random bytes", std::string("\x93\x07z\xff\x01q\x80\x9b", 8)},
      {"a month 13", "\"13-01-2026\"\r\n"},
      {"no day", "\"11\"\r\n"},
      {"letters for digits", "\"1a-30-2026\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    put("tavrel.lst", c.date);
    put("tavrel.sco", kScoreFile);
    // Caught by hand and not with EXPECT_THROW, because the text of the failure is checked too.
    try {
      checkMonth(files_, GameDate{12, 1, 2026});
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_NE(failureText(f).find("tavrel.lst, record 1"), std::string::npos) << failureText(f);
      // The random bytes include \x07, which must not reach the terminal through the error text.
      EXPECT_EQ(failureText(f).find('\x07'), std::string::npos) << "no control in the message";
    }
    // The score file is sound in each case, so it would have been rolled over had the date not
    // been checked first.
    EXPECT_EQ(get("tavrel.lst"), c.date);
    EXPECT_EQ(get("tavrel.sco"), kScoreFile);
  }
}

TEST_F(MonthCrash, WorkFilesOfAGoneProcessAreRemovedAndALiveOnesKept) {
  // A child that has exited and been waited for gives a process number that no longer belongs to a
  // running process.
  const pid_t gone = ::fork();
  // _exit ends the child at once, without running the test program's exit handlers or flushing its
  // copied buffers.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string goneName = "tavrel.sco.tmp" + std::to_string(gone);
  // The parent process is alive while the test runs, so its number marks a work file still in use.
  const std::string liveName = "tavrel.sco.tmp" + std::to_string(::getppid());
  put(goneName.c_str(), "half");
  put(liveName.c_str(), "being written");
  put("tavrel.lst", "\"12-01-2026\"\r\n");
  // Both dates lie in December 2026, so the clean-up has to happen on an ordinary check, not just
  // at a roll-over.
  checkMonth(files_, GameDate{12, 2, 2026});
  EXPECT_FALSE(get(goneName.c_str()));
  EXPECT_TRUE(get(liveName.c_str())) << "its writer may still rename it";
}

}  // namespace
}  // namespace tav
