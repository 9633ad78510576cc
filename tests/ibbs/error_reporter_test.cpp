/*
 * Checks how a failure becomes an error number, a log record and an exit status. runReported calls
 * the work it is given; when that throws, it appends a record built from the run context, shows
 * the error on the console, pauses and returns 1. The tests set the context's fields first, since
 * the record takes its location, node and file from there.
 */
#include "ibbs/error_reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "driver_test_board.h"
#include "platform/failure.h"
#include "support/fake_clock.h"

namespace tav {
namespace {

using testing::TestBoard;

// Turns what a function throws into the exception_ptr that errorNumberOf takes. Catching
// everything lets a thrown int through too; null means nothing was thrown.
std::exception_ptr caught(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(ErrorReporter, RecordIsExact) {
  TestBoard board;
  board.run.locationCode = LocationCode::kReadDownlinkScores;
  board.run.downlinkCode = "004";
  board.run.accessedFile = "/bbs/ibbs/RAVAVAZ.dat";
  const std::string expected = std::string(74, '-') + "\r\n" +
                               "07-04-2026 09:05:03 File not found LOC:  17\r\n" +
                               "          Node ID: 004 File Accessed: /bbs/ibbs/RAVAVAZ.dat\r\n";
  // The time is passed in, so the board's clock plays no part, and the record is only built, not
  // written to the log.
  EXPECT_EQ(errorRecord(board.run, 53, {2026, 7, 4, 9, 5, 3, 0}), expected);
}

TEST(ErrorReporter, ErrorNumberOfWhatWasThrown) {
  struct Case {
    std::function<void()> thrower;
    int number;
    const char* why;
  } cases[] = {
      {[] { throw Failure(62, "x"); }, 62, "a failure carries its number"},
      {[] { throw std::bad_alloc(); }, 7, "out of memory"},
      {[] { throw std::out_of_range("x"); }, 6, "a value out of range overflows"},
      {[] {
         // The errno decides the number: a full device gives 61, while a path component that is no
         // directory gives 76 below.
         throw std::filesystem::filesystem_error(
             "x", std::make_error_code(std::errc::no_space_on_device));
       },
       61, "a library file error keeps its errno"},
      {[] {
         throw std::filesystem::filesystem_error("x",
                                                 std::make_error_code(std::errc::not_a_directory));
       },
       76, "a missing directory on the way"},
      {[] { throw std::runtime_error("x"); }, 51, "anything else is an internal error"},
      {[] { throw 3; }, 51, "even what is no exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(errorNumberOf(caught(c.thrower)), c.number);
  }
}

TEST(ErrorReporter, AppendsToTheLogAndEndsWithStatusOne) {
  TestBoard board;
  board.write("RAVAVAZ.LOG", "earlier\r\n");
  board.clock.set({2026, 12, 23, 23, 59, 58, 0});
  board.run.locationCode = LocationCode::kWriteOwnScores;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(runReported(board.run, [] { throw Failure(61, "/bbs/TAVREL1.002"); }), 1);
  }
  // Node and file are blank because the run context's fields were never set. The path carried by
  // the Failure does not enter the record; it appears on the console only.
  const std::string record = std::string(74, '-') +
                             "\r\n12-23-2026 23:59:58 Disk full LOC:  9\r\n" +
                             "          Node ID:  File Accessed: \r\n";
  EXPECT_EQ(board.read("RAVAVAZ.LOG"), "earlier\r\n" + record + record)
      << "the existing log is found whatever its case and kept";
  EXPECT_NE(board.out.str().find("****************  ERROR ********************"),
            std::string::npos);
  EXPECT_NE(board.out.str().find("/bbs/TAVREL1.002"), std::string::npos)
      << "the console names the file";
  FakeClock reference;
  reference.pauseTicks(18);
  // Each of the two reports pauses for 18 ticks.
  EXPECT_EQ(board.clock.slept(), 2 * reference.slept());
}

TEST(ErrorReporter, CreatesAMissingLog) {
  TestBoard board;
  runReported(board.run, [] { throw Failure(53); });
  EXPECT_NE(board.read("ravavaz.log").find("File not found LOC:  0"), std::string::npos);
}

TEST(ErrorReporter, UnwritableLogDoesNotThrow) {
  TestBoard board;
  // The directory 'missing' does not exist, so the log cannot be opened. The status must still be
  // 1, and no second exception may replace the failure being reported.
  board.run.logFile = board.dir() + "missing/ravavaz.log";
  EXPECT_EQ(runReported(board.run, [] { throw Failure(53); }), 1);
}

TEST(ErrorReporter, NothingThrownNothingLogged) {
  TestBoard board;
  EXPECT_EQ(runReported(board.run, [] {}), 0);
  // A run that ends well must not even create an empty log, since other tests take the file's
  // presence as a sign of failure.
  EXPECT_FALSE(board.exists("ravavaz.log"));
}

}  // namespace
}  // namespace tav
