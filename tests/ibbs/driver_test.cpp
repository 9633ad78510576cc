/*
 * Runs the driver on temporary board directories with fake exchange commands, and judges it by the
 * commands called, the screen text and the files left behind. A run reads the two configuration
 * files, advances the record in lstibbs.dat and then acts on the command word; a missing
 * configuration, a bad address or the once-a-day gate ends it earlier. The tests mostly differ in
 * what they put into the directory before the run, so the files must be written first. Tables that
 * need a clean directory for each case build their own TestBoard instead of using the fixture's.
 */
#include "ibbs/driver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_test_board.h"
#include "ibbs/console.h"
#include "ibbs/error_reporter.h"
#include "ibbs/run_context.h"
#include "support/fake_clock.h"
#include "tav_version.h"

namespace tav {
namespace {

using namespace std::string_literals;
using testing::gameConfig;
using testing::memberConfig;
using testing::TestBoard;

// The fakes receive nothing but the run context, so they note their calls in this shared list. It
// has no lock: only code on the test's own thread may reach it.
std::vector<std::string> calls;
void fakeOutbound(RunContext&) { calls.push_back("OUTBOUND"); }
void fakeInbound(RunContext&) { calls.push_back("INBOUND"); }
constexpr ExchangeCommands kFakes{fakeOutbound, fakeInbound};

// Builds the four bytes of lstibbs.dat: the day, then the sequence, each as 16 bits with the low
// byte first. Day 23 with sequence 1 gives 17 00 01 00 in hex, and -3 is stored as FD FF. The
// braces make a string of exactly these four characters, zero bytes included.
std::string runRecord(int day, int sequence) {
  return {static_cast<char>(day & 0xFF), static_cast<char>(day >> 8),
          static_cast<char>(sequence & 0xFF), static_cast<char>((sequence >> 8) & 0xFF)};
}

class Driver : public ::testing::Test {
 protected:
  // The list outlives each test, so calls left by an earlier one would otherwise be counted here.
  Driver() { calls.clear(); }
  void configure(const std::string& ibbs = memberConfig()) {
    board.write("ibbs.cfg", ibbs);
    board.write("TAVREL.cfg", gameConfig());
  }
  // A failure thrown by the driver ends up in the board's log and the status is dropped, so a test
  // using this must look at the log or the files. Tests that need the return value call runDriver
  // or runReported themselves.
  void run(const std::string& tail) {
    runReported(board.run, [&] { runDriver(board.run, tail, kFakes); });
  }

  TestBoard board;
};

TEST_F(Driver, CommandWords) {
  struct Case {
    const char* tail;
    std::vector<std::string> runs;
    bool usage;
    const char* why;
  } cases[] = {
      {"inbound", {"INBOUND"}, false, "words are upper-cased"},
      {"INBOUND   ", {"INBOUND"}, false, "surrounding blanks are dropped"},
      {"  Both", {"OUTBOUND", "INBOUND"}, false, "BOTH runs outbound, then inbound"},
      {"outbound", {"OUTBOUND"}, false, "outbound alone"},
      {"OUTBOUND NOW", {}, true, "the whole tail is the word"},
      {"XX", {}, true, "an unknown word shows the usage screen"},
  };
  // The default configuration answers Y for the kill-file flag, so the repeated runs on one day
  // are not stopped at the daily gate.
  configure();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    calls.clear();
    board.out.str("");
    run(c.tail);
    EXPECT_EQ(calls, c.runs);
    EXPECT_EQ(board.out.str().find("You must include") != std::string::npos, c.usage);
  }
}

// No configuration is written, so a driver that went looking for it would print the 'No InterBBS'
// message. ' O ' counts as short because its blanks are dropped before the length is judged.
TEST_F(Driver, ShortTailShowsUsageWithoutReadingFiles) {
  for (const char* tail : {"", "x", " O "}) {
    SCOPED_TRACE(tail);
    board.out.str("");
    run(tail);
    EXPECT_NE(board.out.str().find("You must include a command line parameter"), std::string::npos);
    EXPECT_EQ(board.out.str().find("No InterBBS"), std::string::npos);
    EXPECT_FALSE(board.exists("lstibbs.dat"));
  }
}

TEST_F(Driver, UnknownWordReadsConfigurationFirst) {
  configure();
  run("XX");
  // There was no lstibbs.dat, so the new record takes the board's date, the 23rd, and the sequence
  // goes from 0 to 1.
  EXPECT_EQ(board.read("lstibbs.dat"), runRecord(23, 1)) << "the sequence advances";
  EXPECT_NE(board.out.str().find("Sample usage:      TAVIBBS SETUP"), std::string::npos);
}

TEST_F(Driver, UsageScreenHasNoEscapesInPlainMode) {
  run("");
  const std::string out = board.out.str();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_NE(out.find("\n" + std::string(26, ' ') + "Tavrel InterBBS Utility v" TAV_VERSION "\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n            hub and creates the message headers. \n"), std::string::npos);
}

TEST_F(Driver, MissingConfigurationEndsQuietly) {
  struct Case {
    bool ibbs, game;
    const char* message;
  } cases[] = {
      {false, true, "No InterBBS Configuration File Found. Run TAVIBBS SETUP."},
      {true, false, "No Game Configuration File Found. \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestBoard fresh;
    if (c.ibbs) fresh.write("ibbs.cfg", memberConfig());
    if (c.game) fresh.write("TAVREL.cfg", gameConfig());
    // Bait for REMOVE: the file has to survive, which shows that the missing configuration ends
    // the run before the command word is acted on.
    fresh.write("ibbshub.cfg", "");
    calls.clear();
    // Called without runReported, so an exception would fail the test: a missing configuration is
    // an ordinary end, not a logged error.
    runDriver(fresh.run, "REMOVE", kFakes);
    EXPECT_NE(fresh.out.str().find(c.message), std::string::npos);
    EXPECT_FALSE(fresh.exists("lstibbs.dat")) << "nothing is written";
    EXPECT_TRUE(fresh.exists("ibbshub.cfg")) << "REMOVE removed nothing";
    FakeClock reference;
    reference.pauseTicks(36);
    EXPECT_EQ(fresh.clock.slept(), reference.slept()) << "a pause of 36 ticks";
  }
}

TEST_F(Driver, StartUpFillsTheRunContext) {
  configure();
  run("OUTBOUND");
  const RunContext& r = board.run;
  EXPECT_EQ(r.bbsName, "The Tower BBS");
  EXPECT_EQ(r.turnsPerDay, "3");
  EXPECT_EQ(r.boardCode, "002");
  EXPECT_EQ(addressText(r.ownAddress), "1:3750/42");
  EXPECT_EQ(addressText(r.hubAddress), "1:205/333");
  EXPECT_EQ(r.config.location, "Riverton OH");
  // The name joins the sequence number and the board code: the first run of board 002 gives
  // TAVREL1.002. The code comes from the end of the game id TAVREL002 in ibbs.cfg.
  EXPECT_EQ(r.outboundScoreFile, board.dir() + "TAVREL1.002");
  EXPECT_EQ(r.candidateFile, board.dir() + "sibbshof.002");
  EXPECT_EQ(r.monthText + r.dayText + r.yearText, "12232026");
}

// One board serves all cases, and each case overwrites the stored record before its run. Anything
// outside 1 to 98 leads to 1, so the number in the outbound file name stays between 1 and 99. In
// the last case the single byte 05 still gives day 5, and the absent sequence counts as 0.
TEST_F(Driver, RunSequence) {
  struct Case {
    std::string stored;
    std::string after;
    int sequence;
    const char* why;
  } cases[] = {
      {runRecord(5, 7), runRecord(5, 8), 8, "advances by one, day unchanged"},
      {runRecord(5, 98), runRecord(5, 99), 99, "99 is the last number"},
      {runRecord(5, 99), runRecord(5, 1), 1, "after 99 comes 1"},
      {runRecord(5, 0), runRecord(5, 1), 1, "a zero restarts at 1"},
      {runRecord(5, -3), runRecord(5, 1), 1, "a damaged negative number restarts at 1"},
      {runRecord(5, 300), runRecord(5, 1), 1, "a damaged large number restarts at 1"},
      {"\x05"s, runRecord(5, 1), 1, "a short file reads as zeros"},
  };
  configure();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    board.write("lstibbs.dat", c.stored);
    run("OUTBOUND");
    EXPECT_EQ(board.read("lstibbs.dat"), c.after);
    EXPECT_EQ(board.run.runSequence, c.sequence);
    EXPECT_EQ(board.run.outboundScoreFile,
              board.dir() + "TAVREL" + std::to_string(c.sequence) + ".002");
  }
}

TEST_F(Driver, OncePerDayGateWithKillFileSentN) {
  struct Case {
    std::string killFileSent;
    std::string stored;  // empty: no lstibbs.dat yet
    bool runs;
    std::string after;
    const char* why;
  } cases[] = {
      {"N", "", false, runRecord(23, 1), "the run that creates the file ends at the gate"},
      {"N", runRecord(23, 4), false, runRecord(23, 5), "a second run the same day ends"},
      {"N", runRecord(22, 4), true, runRecord(23, 5), "a new day runs and stores the day"},
      {"n", runRecord(22, 4), true, runRecord(23, 5), "the flag is upper-cased when read"},
      {"Y", runRecord(23, 4), true, runRecord(23, 5), "with Y every run goes on"},
      {"Y", "", true, runRecord(23, 1), "with Y even the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard fresh;
    fresh.write("ibbs.cfg", memberConfig(c.killFileSent));
    fresh.write("TAVREL.cfg", gameConfig());
    if (!c.stored.empty()) fresh.write("lstibbs.dat", c.stored);
    calls.clear();
    // The result is kDriverDone whether or not the gate stops the run, so only the calls and the
    // message tell the two apart. The sequence advances in both: a gated run turns 4 into 5 as
    // well.
    EXPECT_EQ(runDriver(fresh.run, "INBOUND", kFakes), kDriverDone);
    EXPECT_EQ(!calls.empty(), c.runs);
    EXPECT_EQ(fresh.read("lstibbs.dat"), c.after);
    // A sysop trying it by hand learns why nothing happened.
    EXPECT_EQ(fresh.out.str().find(kDayDoneMessage) != std::string::npos, !c.runs)
        << fresh.out.str();
  }
}

TEST_F(Driver, OnlyTheExchangeUsesUpTheDay) {
  struct Case {
    const char* word;
    const char* shows;
    const char* why;
  } cases[] = {
      {"XX", "Sample usage:", "a mistyped word does not block the day's exchange"},
      {"REMOVE", "Are you sure you wish to remove", "REMOVE is asked even after the day's run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both days matter: a stored 22 must not become 23, which would use up the day, and a stored
    // 23 must not stop the word from being acted on.
    for (const std::string& stored : {runRecord(22, 4), runRecord(23, 4)}) {
      // The answer 'n' turns down the question REMOVE asks; the mistyped word leaves it unread.
      TestBoard fresh("n\n");
      fresh.write("ibbs.cfg", memberConfig("N"));
      fresh.write("TAVREL.cfg", gameConfig());
      fresh.write("lstibbs.dat", stored);
      runDriver(fresh.run, c.word, kFakes);
      EXPECT_NE(fresh.out.str().find(c.shows), std::string::npos);
      // The first two bytes are the day; the sequence after them is free to advance.
      EXPECT_EQ(fresh.read("lstibbs.dat").substr(0, 2), stored.substr(0, 2)) << "the day is kept";
    }
  }
}

// Guards the numbers below, which both threads of the next test insert into.
std::mutex sequencesMutex;
std::multiset<int> sequences;
void recordSequence(RunContext& run) {
  std::lock_guard<std::mutex> hold(sequencesMutex);
  sequences.insert(run.runSequence);
}

// Each thread has its own clock, console and run context, so lstibbs.dat in the common directory
// is all the two compete for. Reading and storing the number must act as one step; otherwise two
// runs could take the same one.
TEST_F(Driver, RunsStartedTogetherTakeTheirOwnNumbers) {
  configure();
  constexpr int kEach = 60;
  auto runs = [this] {
    FakeClock clock;
    std::ostringstream out;
    std::istringstream in;
    Console console(out, in, clock, false);
    RunContext own(clock, console, board.dir());
    // OUTBOUND never reaches fakeInbound, which matters because that fake writes to the unlocked
    // call list.
    for (int i = 0; i < kEach; ++i) runDriver(own, "OUTBOUND", {recordSequence, fakeInbound});
  };
  sequences.clear();
  std::thread first(runs), second(runs);
  first.join();
  second.join();
  std::multiset<int> expected;
  // The 120 runs go once round the cycle and 21 further, so 1 to 21 are expected twice and 22 to
  // 99 once. The order in which the threads took them does not matter.
  for (int n = 0; n < 2 * kEach; ++n) expected.insert(n % 99 + 1);
  EXPECT_EQ(sequences, expected) << "every run its own number, none twice in a cycle";
}

// The record holds the day of the month but no month, so a 21 stored in November also stops a run
// on 21 December.
TEST_F(Driver, SameDayOfThePreviousMonthIsGated) {
  TestBoard fresh("", {2026, 12, 21, 8, 0, 0, 0});
  fresh.write("ibbs.cfg", memberConfig("N"));
  fresh.write("TAVREL.cfg", gameConfig());
  fresh.write("lstibbs.dat", runRecord(21, 9));  // written on 21 November
  runDriver(fresh.run, "OUTBOUND", kFakes);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Driver, CoordinatorDeletesItsPreviousOutboundFile) {
  struct Case {
    int stored, previous;
    const char* why;
  } cases[] = {
      {4, 4, "run 5 deletes TAVREL4.001"},
      {99, 99, "run 1 follows run 99 and deletes TAVREL99.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard fresh;
    fresh.write("ibbs.cfg", memberConfig("Y", "1:1/1", "TAVREL001"));
    fresh.write("TAVREL.cfg", gameConfig());
    fresh.write("lstibbs.dat", runRecord(1, c.stored));
    const std::string previous = "TAVREL" + std::to_string(c.previous) + ".001";
    fresh.write(previous, "x");
    fresh.write("TAVREL3.001", "x");
    fresh.write("TAVREL4.002", "x");
    runDriver(fresh.run, "OUTBOUND", kFakes);
    EXPECT_FALSE(fresh.exists(previous));
    EXPECT_TRUE(fresh.exists("TAVREL3.001"));
    EXPECT_TRUE(fresh.exists("TAVREL4.002")) << "another board's file stays";
  }
}

// Run 5 of board 002 leaves its own TAVREL4.002 in place, where the coordinator would delete the
// file of run 4.
TEST_F(Driver, MemberKeepsOlderOutboundFiles) {
  configure();
  board.write("lstibbs.dat", runRecord(1, 4));
  board.write("TAVREL4.002", "x");
  run("OUTBOUND");
  EXPECT_TRUE(board.exists("TAVREL4.002"));
}

TEST_F(Driver, MalformedAddressesAreLogged) {
  struct Case {
    std::string own, hub;
    const char* text;
    const char* why;
  } cases[] = {
      {"1:3750", "1:205/333", "Illegal function call LOC:  2", "own address without a slash"},
      {"1/3750:42", "1:205/333", "Illegal function call LOC:  2", "slash before the colon"},
      {"1:3750/42", "205/333", "Illegal function call LOC:  2", "hub address without a colon"},
      {"1:40000/42", "1:205/333", "Overflow LOC:  2", "a net above 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard fresh;
    std::string ibbs = memberConfig("Y", c.own);
    // The 9 is the length of the default hub address being replaced; the two must change together
    // if memberConfig does.
    ibbs.replace(ibbs.find("1:205/333"), 9, c.hub);
    fresh.write("ibbs.cfg", ibbs);
    fresh.write("TAVREL.cfg", gameConfig());
    calls.clear();
    EXPECT_EQ(runReported(fresh.run, [&] { runDriver(fresh.run, "BOTH", kFakes); }), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(fresh.read("ravavaz.log").find(c.text), std::string::npos)
        << fresh.read("ravavaz.log");
    // The addresses are parsed before the run record is touched, so a failed run uses up no
    // sequence number.
    EXPECT_FALSE(fresh.exists("lstibbs.dat"));
  }
}

TEST_F(Driver, ShortConfigurationIsInputPastEnd) {
  board.write("ibbs.cfg", "TAVREL002\r\n1:1/2\r\n");
  // The game configuration must be there, because a missing one ends the run quietly and logs
  // nothing.
  board.write("TAVREL.cfg", gameConfig());
  run("OUTBOUND");
  EXPECT_NE(board.read("ravavaz.log").find("Input past end of file LOC:  1"), std::string::npos);
}

}  // namespace
}  // namespace tav
