// A damaged data file ends the run with its error text and location code in
// the log, as ever; the record then names the file and the record (its line)
// the reader stopped at, so the sysop can mend it without a hex dump.

#include <gtest/gtest.h>

#include "support/league_board.h"

namespace tav::testing {
namespace {

// A complete record of four items, its score within 16 bits. Cases put it ahead of a damaged
// record to push the damage down to a later line.
const std::string kTess = "\"Tess\",800,\"Runway Three\",\"Troy OH\"\r\n";
// Without the fourth item, a reader at the end of the file asks for one more and finds nothing,
// hence "Input past end of file" in the cases that end with it.
const std::string kShort = "\"Tess\",800,\"Runway Three\"\r\n";
// The limit is that of a signed 16-bit number, 32767: 99999 is past it, and so is the 40000 that
// one score file case uses.
const std::string kOverflow = "\"Tess\",99999,\"Runway Three\",\"Troy OH\"\r\n";
const std::string kHallEntry = "\"11/2026\",\"Ace\",900,\"Far\",\"Away\"\r\n";

enum class Board { kMember, kHub, kCoordinator };

// The coordinator is the hub's setup with another code and address, so it keeps the same single
// downlink, 003. The hub cases rely on that downlink, since most of their damaged files end in
// .003.
BoardSetup setupOf(Board board) {
  const std::vector<Downlink> three = {{"003", "1:100/3", "Three", "ANORM"}};
  switch (board) {
    case Board::kMember:
      return memberThree();
    case Board::kHub:
      return regionalHub("ANORM", three);
    case Board::kCoordinator:
      break;
  }
  BoardSetup coordinator = regionalHub("ANORM", three);
  coordinator.code = "001";
  coordinator.address = "1:100/1";
  return coordinator;
}

struct PlaceCase {
  const char* reason;
  Board board;
  const char* file;  // in the board's directory
  std::string bytes;
  const char* command;
  int day;  // of December 2026
  const char* error;
  // The location alone does not tell which file failed: 2 is expected both for tavrel.cfg and for
  // tavrel.lst, so the file and record have to be checked as well.
  int location;
  // Kept apart from the name the test writes because the spelling can differ: the file is written
  // as TAVREL.sco but logged as tavrel.sco.
  const char* named;  // the file as the log names it, in the board's directory
  // Counted from 1. A file that ends between records gives the line after its last one: ibbs.cfg
  // with five lines fails at 6. A record that breaks off gives its own line, so the short "Ann"
  // line in the score file is 3.
  int record;
};

TEST(FailurePlaces, TheLogNamesTheFileAndTheRecord) {
  // Line counting is by line ends, not by records read: kTess, two blank lines and kOverflow put
  // the overflow at 4. The NUL case passes the length 8 to std::string, because without it the
  // text would stop at the NUL and the damage would be lost.
  const PlaceCase cases[] = {
      {"ibbs.cfg cut after five lines", Board::kMember, "ibbs.cfg",
       "TAVREL003\r\n1:100/3\r\nTAVREL000\r\n1:100/2\r\nANORM\r\n", "INBOUND", 23,
       "Input past end of file", 1, "ibbs.cfg", 6},
      {"the game configuration cut after six items", Board::kMember, "TAVREL.cfg",
       "\"Runway Three\"\r\n\"a\"\r\n\"b\"\r\n4\r\n5\r\n6\r\n", "INBOUND", 23,
       "Input past end of file", 2, "tavrel.cfg", 7},
      {"a pay past 16 bits in the score file", Board::kMember, "TAVREL.sco",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n\"All Time\",0,0,0,\"Nobody Yet\"\r\n"
       "\"Ann\",10,1,1,\"12-23-2026\"\r\n\"Bob\",40000,1,1,\"12-23-2026\"\r\n",
       "OUTBOUND", 23, "Overflow", 8, "tavrel.sco", 4},
      {"a score file holding one record", Board::kMember, "TAVREL.sco",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n", "OUTBOUND", 23, "Input past end of file", 8,
       "tavrel.sco", 2},
      {"a player record cut short", Board::kMember, "TAVREL.sco",
       "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n\"All Time\",0,0,0,\"Nobody Yet\"\r\n"
       "\"Ann\",10,1\r\n",
       "OUTBOUND", 23, "Input past end of file", 8, "tavrel.sco", 3},
      {"an empty date file (read in no guarded step of its own)", Board::kMember, "TAVREL.lst", "",
       "OUTBOUND", 23, "Input past end of file", 2, "tavrel.lst", 1},
      {"lasthigh.net cut short", Board::kMember, "lasthigh.net", "\"Last Month\",0,700\r\n",
       "OUTBOUND", 2, "Input past end of file", 11, "lasthigh.net", 1},
      {"a received score list with a short second record", Board::kMember, "in/TR5003.DAT",
       kTess + kShort, "INBOUND", 23, "Input past end of file", 52, "in/TR5003.DAT", 2},
      {"blank lines count as lines", Board::kMember, "in/TR5003.DAT",
       kTess + "\r\n\r\n" + kOverflow, "INBOUND", 23, "Overflow", 52, "in/TR5003.DAT", 4},
      {"a NUL byte on the third line", Board::kMember, "in/TR5003.DAT",
       kTess + kTess + std::string("\"T\0ss\"\r\n", 8), "INBOUND", 23, "Bad file mode", 52,
       "in/TR5003.DAT", 3},
      {"a received hall of fame cut short", Board::kMember, "in/SHOF003.DAT",
       kHallEntry + "\"10/2026\",\"Ace\",900\r\n", "INBOUND", 23, "Input past end of file", 46,
       "in/SHOF003.DAT", 2},
      {"a downlink record without its packet status", Board::kHub, "ibbshub.cfg",
       "\"003\",\"1:100/3\",\"Three\",\"ANORM\"\r\n\"004\",\"1:100/4\",\"Four\"\r\n", "OUTBOUND",
       23, "Input past end of file", 13, "ibbshub.cfg", 2},
      {"a downlink's score file with a short record", Board::kHub, "in/TAVREL4.003",
       "\"3\"\r\n" + kTess + kShort, "OUTBOUND", 23, "Input past end of file", 19, "in/TAVREL4.003",
       3},
      {"a score past 16 bits in a downlink's stored copy", Board::kHub, "ibbs/TAVREL.003",
       "\"3\"\r\n" + kOverflow, "OUTBOUND", 23, "Overflow", 21, "ibbs/TAVREL.003", 2},
      {"a downlink's candidate past 16 bits", Board::kHub, "in/sibbshof.003", kOverflow, "OUTBOUND",
       2, "Overflow", 14, "in/sibbshof.003", 1},
      {"the hall of fame a hub received", Board::kHub, "in/SHOF002.DAT",
       kHallEntry + kHallEntry + "\"9/2026\",\"Ace\",900\r\n", "INBOUND", 23,
       "Input past end of file", 44, "in/SHOF002.DAT", 3},
      {"the coordinator's candidates", Board::kCoordinator, "sibbshof.001", kTess + kOverflow,
       "OUTBOUND", 4, "Overflow", 37, "sibbshof.001", 2},
      {"the coordinator's hall-of-fame master", Board::kCoordinator, "ibbs/sibbshof.DAT",
       kHallEntry + "\"10/2026\",\"Ace\",99999,\"Far\",\"Away\"\r\n", "OUTBOUND", 4, "Overflow", 38,
       "ibbs/sibbshof.DAT", 2},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new root for each case keeps one case's damaged file and log away from the next.
    TempRoot root;
    const LeagueBoard board{root.dir(), setupOf(c.board)};
    board.writeGame({{"Ann", 10}}, "12-23-2026");
    // This has to come before the damaged file is written. The candidates case then replaces it
    // with its own bytes, while the master case keeps a valid candidate list beside its damaged
    // master.
    if (c.board == Board::kCoordinator) board.write("sibbshof.001", kTess);
    board.write(c.file, c.bytes);

    const std::string shown = board.run(c.command, {2026, 12, c.day, 10, 0, 0, 0});

    const std::vector<std::string> log = linesOf(board.read("ravavaz.log"));
    ASSERT_EQ(log.size(), 3u) << board.read("ravavaz.log");
    const std::string ending = std::string(c.error) + " LOC:  " + std::to_string(c.location);
    // Compares only the end of the line, so whatever precedes the error text is free. The min
    // keeps the start from wrapping below zero when the line is shorter than the expected ending;
    // the whole line is then compared and fails normally.
    EXPECT_EQ(log[1].substr(log[1].size() - std::min(log[1].size(), ending.size())), ending)
        << log[1];
    const std::string place = board.dir() + c.named + ", record " + std::to_string(c.record);
    EXPECT_EQ(log[2].substr(log[2].find(" File Accessed: ")), " File Accessed: " + place);
    EXPECT_NE(shown.find(std::string(c.error) + ": " + place), std::string::npos)
        << "the console shows it too:\n"
        << shown;
  }
}

// The addresses of the configuration: the log names ibbs.cfg and its line,
// or ibbshub.cfg, whose Node ID tells the downlink.
TEST(FailurePlaces, AnAddressThatCannotBeReadNamesItsFile) {
  struct Case {
    const char* reason;
    bool onHub;
    // The line end or the quotes belong to the search text, so that a whole item is matched and
    // not the beginning of a longer address.
    const char* from;
    const char* to;
    const char* error;
    const char* place;  // in the board's directory
  } cases[] = {
      {"the board's own net past 16 bits", false, "1:100/3\r\n", "1:40000/3\r\n", "Overflow",
       "ibbs.cfg, record 2"},
      {"the hub's address without its node", false, "1:100/2\r\n", "1:100\r\n",
       "Illegal function call", "ibbs.cfg, record 4"},
      {"a downlink's node past 16 bits", true, "\"1:100/3\"", "\"1:100/99999\"", "Overflow",
       "ibbshub.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TempRoot root;
    const LeagueBoard board{root.dir(), setupOf(c.onHub ? Board::kHub : Board::kMember)};
    board.writeGame({{"Ann", 10}}, "12-23-2026");
    const std::string file = c.onHub ? "ibbshub.cfg" : "ibbs.cfg";
    std::string bytes = board.read(file);
    // Without this check a changed setup would make the replace below throw on a position that
    // does not exist, instead of showing the file's text.
    ASSERT_NE(bytes.find(c.from), std::string::npos) << bytes;
    bytes.replace(bytes.find(c.from), std::string(c.from).size(), c.to);
    board.write(file, bytes);
    board.write("in/TR5002.DAT", kTess);  // a hub forwards it to its downlinks
    board.run("INBOUND", {2026, 12, 23, 10, 0, 0, 0});
    const std::vector<std::string> log = linesOf(board.read("ravavaz.log"));
    ASSERT_EQ(log.size(), 3u) << board.read("ravavaz.log");
    // Only the error text is checked here; the location number after it is left open.
    EXPECT_NE(log[1].find(std::string(c.error) + " LOC:  "), std::string::npos) << log[1];
    // The comparison runs to the end of the line, so the hub case also fails if a record number
    // follows ibbshub.cfg.
    EXPECT_EQ(log[2].substr(log[2].find(" File Accessed: ")),
              " File Accessed: " + board.dir() + c.place);
  }
}

}  // namespace
}  // namespace tav::testing
