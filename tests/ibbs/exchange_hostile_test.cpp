// Files from other boards that no board of ours would write: each ends the
// run through the error reporter with the step's location code, and the
// board's own files stay as they were.

#include <gtest/gtest.h>

#include "exchange_test_messages.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

// The length is given because the bytes hold NULs, at which a plain C string would end: 4 bytes to
// the F, 3 small ones, 3 NULs and 4 of the escape sequence make 14. The literal is split after
// \x7f since the E would be read as another hex digit.
const std::string kBinary(
    "\x7f"
    "ELF\x02\x01\x01\x00\x00\x00\x1b[2J",
    14);
const std::string kTess = "\"Tess\",800,\"Runway Three\",\"Troy OH\"\r\n";
const std::string kShortRecord = "\"Tess\",800,\"Runway Three\"\r\n";
// 99999 lies above 32767, the highest score a record can hold.
const std::string kOverflow = "\"Tess\",99999,\"Runway Three\",\"Troy OH\"\r\n";

// One file and the run that meets it: `day` is a day of December 2026, and `error` with `location`
// is how the middle line of the log must end.
struct HostileCase {
  bool onHub;
  const char* file;  // where the other board's file arrives
  std::string bytes;
  const char* command;
  int day;
  const char* error;
  int location;
  const char* reason;
};

TEST(HostileInput, EndsTheRunAndLeavesTheBoardsFilesAsTheyWere) {
  // The candidate's row runs on day 2 because candidates are merged on days 1 to 3 only. One row
  // puts a good record before the short one: the good one must not reach the bulletin either.
  const HostileCase cases[] = {
      {false, "in/TR5003.DAT", kBinary, "INBOUND", 23, "Bad file mode", 52, "a binary score list"},
      {false, "in/TR5003.DAT", kOverflow, "INBOUND", 23, "Overflow", 52, "a score past 16 bits"},
      {false, "in/TR5003.DAT", kTess + kShortRecord, "INBOUND", 23, "Input past end of file", 52,
       "a record of three fields"},
      {false, "in/SHOF003.DAT", kBinary, "INBOUND", 23, "Bad file mode", 46,
       "a binary hall of fame"},
      {true, "in/TAVREL4.003", "\"3\"\r\n" + kShortRecord, "OUTBOUND", 23, "Input past end of file",
       19, "a downlink's short record"},
      {true, "in/TAVREL4.003", kBinary, "OUTBOUND", 23, "Bad file mode", 18,
       "a downlink's binary file"},
      {true, "in/sibbshof.003", kOverflow, "OUTBOUND", 2, "Overflow", 14,
       "a candidate past 16 bits"},
      {true, "in/TR5002.DAT", kShortRecord, "INBOUND", 23, "Input past end of file", 50,
       "a short record for the hub's copy"},
      {true, "in/SHOF002.DAT", "\"11/2026\",\"Ace\",900\r\n", "INBOUND", 23,
       "Input past end of file", 44, "a short hall-of-fame entry for the hub's copy"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.reason);
    TempRoot root;
    const LeagueBoard board{
        root.dir(),
        c.onHub ? regionalHub("ANORM", {{"003", "1:100/3", "Three", "ANORM"}}) : memberThree()};
    // Marked contents, so that a bulletin, stored copy or candidate written before the failure
    // shows up as a changed file.
    const std::vector<std::pair<std::string, std::string>> own = {
        {"RAVAVAZ.ANS", "old scores"},
        {"IBBSHOF.ANS", "old hall"},
        {"ibbs/TAVREL.003", "\"3\"\r\n" + kTess},
        {"sibbshof.002", kTess}};
    for (const auto& [name, bytes] : own) board.write(name, bytes);
    board.write(c.file, c.bytes);

    board.run(c.command, {2026, 12, c.day, 10, 0, 0, 0});

    const std::vector<std::string> log = linesOf(board.read("ravavaz.log"));
    // An assertion, not an expectation, because the next lines index log[1].
    ASSERT_EQ(log.size(), 3u);
    const std::string ending = std::string(c.error) + " LOC:  " + std::to_string(c.location);
    // std::min keeps substr in range: "Overflow LOC:  52" has 17 characters, and a shorter log
    // line is compared whole instead of throwing.
    EXPECT_EQ(log[1].substr(log[1].size() - std::min(log[1].size(), ending.size())), ending);
    for (const auto& [name, bytes] : own) EXPECT_EQ(board.read(name), bytes) << name;
    EXPECT_FALSE(board.exists("ibbs/RAVAVAZ.DAT"));
    EXPECT_EQ(storedMessages(board.netDir()), std::vector<StoredMessage>{});
  }
}

TEST(HostileInput, AnOversizedFileIsRefusedBeforeItIsRead) {
  TempRoot root;
  const LeagueBoard member{root.dir(), memberThree()};
  const std::string huge = member.inDir() + "TR5003.DAT";
  member.write("in/TR5003.DAT", "");
  // One byte over 64 MiB, 67108865 in all. resize_file needs an existing file, hence the empty
  // write before it.
  std::filesystem::resize_file(huge, (64u << 20) + 1);  // sparse: costs no disk
  member.run("INBOUND", {2026, 12, 23, 10, 0, 0, 0});
  EXPECT_NE(member.read("ravavaz.log").find("Out of memory LOC:  52"), std::string::npos);
  EXPECT_FALSE(member.exists("RAVAVAZ.ANS"));
}

}  // namespace
}  // namespace tav::testing
