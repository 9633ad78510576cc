// The league coordinator's OUTBOUND: the ranking, its distribution and the
// monthly hall-of-fame update.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "exchange_test_messages.h"
#include "ibbs/exchange_records.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/ranking.h"
#include "platform/failure.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

using Messages = std::vector<StoredMessage>;

// Builds one record as boards send it, with quoted text, a bare number and a CRLF end. Quotes
// inside the arguments are not escaped, so callers pass plain names.
std::string scoreLine(const std::string& name, int score, const std::string& bbs = "Tower",
                      const std::string& location = "Dayton OH") {
  return "\"" + name + "\"," + std::to_string(score) + ",\"" + bbs + "\",\"" + location + "\"\r\n";
}

TEST(Ranking, HighestFirstAndEqualScoresInFileOrder) {
  const struct {
    std::vector<int> scores;
    const char* ranked;
    const char* reason;
  } cases[] = {
      {{50, 80, 80, 20}, "BCAD", "A B C D with 50 80 80 20 rank B C A D"},
      {{0, -5, 32767, -32768, 1}, "CE", "the ends of the range; 0 and below go"},
      {{7, 7, 7}, "ABC", "all equal: file order"},
      {{}, "", "nothing to rank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string records, ranked;
    // Names follow the position in the list, A for the first score. The expected ranking can then
    // be written as letters, and each letter leads back to its score.
    for (std::size_t i = 0; i < c.scores.size(); ++i)
      records += scoreLine(std::string(1, static_cast<char>('A' + i)), c.scores[i]);
    for (const char* name = c.ranked; *name != '\0'; ++name)
      ranked += scoreLine(std::string(1, *name), c.scores[static_cast<std::size_t>(*name - 'A')]);
    // One part means a single pass; the next test compares other splits with the same rule.
    EXPECT_EQ(rankedRecordText(records, 1), ranked);
  }
}

// A large league is ranked in parts by several threads: however the text is
// cut (at a blank line, a line ended by LF alone, the last line without its
// end), the order is the one of a single pass, and a damaged line anywhere
// fails the ranking as it fails one pass.
TEST(Ranking, AnyNumberOfPartsGivesTheSameOrder) {
  std::string records;
  // Since 7919 leaves 7 when divided by 23, the scores run through all values from -3 to 19, and
  // 400 records give about 17 ties for each. Equal scores thus lie on both sides of every cut,
  // where a merge that ignored file order would show.
  for (int i = 0; i < 400; ++i) {
    records += scoreLine("P" + std::to_string(i), (i * 7919) % 23 - 3);
    if (i % 37 == 0) records += "   \r\n";
    if (i % 41 == 0) records += "\"L" + std::to_string(i) + "\",5,\"T\",\"L\"\n";
  }
  records += "\"Last\",9,\"T\",\"L\"";
  std::vector<std::pair<int, std::string>> expected;  // a stable sort of the lines
  for (const std::string_view line : recordLines(records))
    expected.emplace_back(parseScoreRecord(line).score, std::string(line));
  // The comparison looks at the score alone; the stable sort is what keeps ties in file order.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // Lines in the ranking all end in CRLF, even those that ended in a bare LF or in nothing. Scores
  // of 0 and below are left out.
  std::string want;
  for (const auto& [score, line] : expected)
    if (score > 0) want += line + "\r\n";
  // The text has 422 lines, so 1000 parts also covers more parts than there are lines.
  for (const std::size_t parts : {1u, 2u, 3u, 7u, 64u, 1000u}) {
    SCOPED_TRACE(parts);
    EXPECT_EQ(rankedRecordText(records, parts), want);
  }
  // The leading CRLF ends the last line of `records`, which has no end of its own.
  const std::string damaged = records + "\r\n\"Bad\",70000,\"T\",\"L\"\r\n" + scoreLine("Q", 1);
  const std::string badLine = std::to_string(std::count(records.begin(), records.end(), '\n') + 2);
  for (const std::size_t parts : {1u, 4u}) {
    try {
      rankedRecordText(damaged, parts, {"TAVREL1.001", damaged});
      ADD_FAILURE() << "a score beyond 16 bits ranked in " << parts << " parts";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), kOverflow);
      EXPECT_EQ(failure.place(), "TAVREL1.001, record " + badLine);
    }
  }
}

// Pinned to fewer CPUs (taskset, a cpuset), the ranking starts no more
// threads than it may run at once.
TEST(Ranking, TheThreadCountFollowsTheCpusTheProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<std::size_t> cpus;
  for (std::size_t cpu = 0; cpu < std::size_t{CPU_SETSIZE}; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  constexpr std::size_t kLargeLeague = std::size_t{200} << 20;
  for (const std::size_t allowed : {std::size_t{1}, std::size_t{2}}) {
    if (cpus.size() < allowed) continue;
    SCOPED_TRACE(allowed);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t i = 0; i < allowed; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(usableCpus(), allowed);
    EXPECT_EQ(rankingParts(kLargeLeague), allowed);
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  }
  EXPECT_EQ(rankingParts(kLargeLeague), std::min<std::size_t>(8, cpus.size()));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The exit status of `work` run in a child process whose address space
// leaves no room for a thread's stack (as ulimit -v does to a large
// league): 0 when it succeeded, 2 for a system error, 3 for no memory.
// (ctest runs each test in a process of its own; after other tests in one
// process, the C library may reuse a finished thread's stack and make the
// thread anyway.)
int withoutRoomForThreads(const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kilobytes = 0;
    while (status >> key && key != "VmSize:") status.ignore(1 << 10, '\n');
    status >> kilobytes;
    // A few megabytes above what is mapped now: less than one thread's stack.
    const rlim_t limit = static_cast<rlim_t>(kilobytes + 6 * 1024) * 1024;
    const rlimit room{limit, limit};
    if (::setrlimit(RLIMIT_AS, &room) != 0) ::_exit(4);
    int code = 1;
    try {
      code = work() ? 0 : 1;
    } catch (const std::system_error&) {
      code = 2;
    } catch (const std::bad_alloc&) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Threads are a speed-up only: where none can be made, the ranking and the
// league run do the same in this one.
TEST(Ranking, WithoutThreadsTheRankingAndTheRunStillComplete) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  std::string records;
  for (int i = 0; i < 3000; ++i) records += scoreLine("P" + std::to_string(i), i % 97 + 1);
  const std::string once = rankedRecordText(records, 1);
  EXPECT_EQ(withoutRoomForThreads([&] { return rankedRecordText(records, 4) == once; }), 0);

  TempRoot root;
  LeagueBoard coordinator{
      root.dir(),
      {"001",
       "1:100/1",
       "1:150/1",
       "Tower",
       "Dayton OH",
       "3",
       "N",
       "ANORM",
       {{"002", "1:100/2", "Radar", "ANORM"}, {"003", "1:100/3", "Three", "ANORM"}}}};
  coordinator.writeGame({{"A", 50}}, "01-01-2027");
  coordinator.write("lstibbs.dat", std::string("\x03\x00\x06\x00", 4));
  EXPECT_EQ(withoutRoomForThreads([&] {
              coordinator.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
              return true;
            }),
            0);
  EXPECT_FALSE(coordinator.exists("ravavaz.log")) << coordinator.read("ravavaz.log");
  EXPECT_EQ(storedMessages(coordinator.netDir()),
            (Messages{{"Tavrel IBBS", "TR7002.DAT"}, {"Tavrel IBBS", "TR7003.DAT"}}));
}

TEST(Ranking, TheBestCandidateIsTheFirstOfTheHighestAboveZero) {
  // B and C tie at 900 and the earlier one wins, so a later candidate needs a strictly higher
  // score.
  EXPECT_EQ(bestCandidate({{"A", 300, "x", "y"}, {"B", 900, "x", "y"}, {"C", 900, "z", "y"}}).name,
            "B");
  // With nobody above zero the result is a blank record whose text fields hold one space each. The
  // hall of fame stores it as the entry of a month without a winner.
  EXPECT_EQ(bestCandidate({{"A", 0, "x", "y"}, {"B", -4, "x", "y"}}),
            (ScoreRecord{" ", 0, " ", " "}));
  EXPECT_EQ(bestCandidate({}), (ScoreRecord{" ", 0, " ", " "}));
}

// A coordinator without downlinks. The root must be declared before the board, because members are
// built in that order and the board takes its directory from it.
class CoordinatorTest : public ::testing::Test {
 protected:
  TempRoot root_;
  LeagueBoard alone_{root_.dir(), {"001", "1:100/1", "1:150/1", "Tower", "Dayton OH"}};
};

TEST_F(CoordinatorTest, WithoutDownlinksItRanksAndKeepsTheHallOfFameButSendsNothing) {
  alone_.writeGame({{"A", 50}, {"B", 80}, {"C", 80}, {"D", 20}}, "01-01-2027");
  // Y and Z tie at 900, and Y comes first in the file, so Y is the winner the hall of fame must
  // show.
  alone_.write("sibbshof.001",
               scoreLine("X", 300) + scoreLine("Y", 900, "Far", "Away") + scoreLine("Z", 900));
  alone_.write("ibbs/sibbshof.DAT", "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n");
  alone_.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_EQ(alone_.read("ibbs/RAVAVAZ.dat"),
            scoreLine("B", 80) + scoreLine("C", 80) + scoreLine("A", 50) + scoreLine("D", 20));
  // The run on 4 January adds the month before, December of the previous year, and puts it above
  // the older entry.
  EXPECT_EQ(alone_.read("ibbs/sibbshof.DAT"),
            "\"12/2026\",\"Y\",900,\"Far\",\"Away\"\r\n"
            "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n");
  EXPECT_FALSE(alone_.exists("sibbshof.001"));
  EXPECT_EQ(storedMessages(alone_.netDir()), Messages{});
}

TEST_F(CoordinatorTest, TheHallOfFameIsUpdatedOnTheFourthOnly) {
  const struct {
    LocalTime when;
    std::string candidates;
    std::string master;
    const char* reason;
  } cases[] = {
      {{2026, 10, 4, 10, 0, 0, 0},
       scoreLine("Y", 900),
       "\"9/2026\",\"Y\",900,\"Tower\",\"Dayton OH\"\r\n",
       "October names September, no leading zero"},
      {{2026, 10, 4, 10, 0, 0, 0},
       scoreLine("Y", 0) + scoreLine("Z", 0),
       "\"9/2026\",\" \",0,\" \",\" \"\r\n",
       "all candidates at 0: a blank entry"},
      {{2026, 10, 5, 10, 0, 0, 0}, scoreLine("Y", 900), "", "the 5th is too late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Both the master and the candidates are set up anew for each case, or an entry written by an
    // earlier one would remain. Removing a file that is not there is no error.
    std::filesystem::remove(alone_.dir() + "ibbs/sibbshof.DAT");
    alone_.write("sibbshof.001", c.candidates);
    alone_.run("OUTBOUND", c.when);
    EXPECT_EQ(alone_.read("ibbs/sibbshof.DAT"), c.master);
  }
}

// The door directory is the board's user's, and the league run is often
// root's: a redo record made by hand there that names a file elsewhere is
// refused, logged and kept, and the file is left alone.
TEST_F(CoordinatorTest, ARedoRecordNamingAFileElsewhereIsRefused) {
  alone_.writeGame({{"A", 50}}, "01-01-2027");
  const std::string victim = root_.dir() + "passwd";
  std::ofstream(victim) << "root:x:0:0";
  const std::string record =
      "tavrel redo record 1\nR " + std::to_string(victim.size()) + " 4\n" + victim + "evilend\n";
  alone_.write("tavrel.upd", record);
  const std::string shown = alone_.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_NE(shown.find("names " + victim + ", outside " + alone_.dir()), std::string::npos)
      << shown;
  EXPECT_NE(alone_.read("ravavaz.log").find("Permission denied"), std::string::npos)
      << alone_.read("ravavaz.log");
  EXPECT_EQ(alone_.read("tavrel.upd"), record);
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "root:x:0:0");
}

TEST(CoordinatorDistribution, EachDownlinkGetsTheRankingAndTheHallOfFame) {
  TempRoot root;
  LeagueBoard coordinator{
      root.dir(),
      {"001",
       "1:100/1",
       "1:150/1",
       "Tower",
       "Dayton OH",
       "3",
       "N",
       "ANORM",
       {{"002", "1:100/2", "Radar", "AHOLD"}, {"005", "1:100/5", "Five", "ACRASH"}}}};
  coordinator.writeGame({{"A", 50}}, "01-01-2027");
  coordinator.write("sibbshof.001", scoreLine("A", 50));
  // The daily gate of a board answering N passes on a day not yet processed.
  coordinator.write("lstibbs.dat", std::string("\x03\x00\x06\x00", 4));
  // The stored record says day 3 and sequence 6. The 4th is a new day, so the gate opens and this
  // becomes run 7, the digit in the TR7 names below.
  coordinator.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_EQ(coordinator.read("ibbs/TR7002.DAT"), scoreLine("A", 50));
  EXPECT_EQ(coordinator.read("ibbs/TR7005.DAT"), scoreLine("A", 50));
  const std::string master = "\"12/2026\",\"A\",50,\"Tower\",\"Dayton OH\"\r\n";
  // The hall-of-fame copies carry just the downlink's code in their names, unlike the rankings,
  // which also carry the run number.
  EXPECT_EQ(coordinator.read("ibbs/SHOF002.DAT"), master);
  EXPECT_EQ(coordinator.read("ibbs/SHOF005.DAT"), master);
  // Every file is announced in a message of its own. The rankings for all downlinks come first,
  // then the hall of fame, each time in the order the downlinks are configured.
  EXPECT_EQ(storedMessages(coordinator.netDir()), (Messages{{"Tavrel IBBS", "TR7002.DAT"},
                                                            {"Tavrel IBBS", "TR7005.DAT"},
                                                            {"Tavrel HOF", "SHOF002.DAT"},
                                                            {"Tavrel HOF", "SHOF005.DAT"}}));
  EXPECT_FALSE(coordinator.exists("TAVREL6.001")) << "the previous run's file is gone";
}

}  // namespace
}  // namespace tav::testing
