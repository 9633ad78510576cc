// The league's exchange records: their bytes, and what a reader does with a
// file from another board that is not what a board of ours writes.

#include "ibbs/exchange_records.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace tav {
namespace {

// A league score file as a board writes it: name (with a comma, safe inside
// the quotes), score, BBS name, location; one record a line, CR LF.
constexpr std::string_view kTwoRecords =
    "\"Tom, Jr.\",800,\"Runway Three\",\"Troy OH\"\r\n"
    "\"Ace\",-5,\"Approach Four\",\"Piqua OH\"\r\n";

TEST(ExchangeRecords, ScoreRecordsRoundTripByteForByte) {
  const std::vector<ScoreRecord> records = parseScoreRecords(kTwoRecords);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (ScoreRecord{"Tom, Jr.", 800, "Runway Three", "Troy OH"}));
  EXPECT_EQ(scoreRecordText(records[0]) + scoreRecordText(records[1]), kTwoRecords);
  EXPECT_EQ(positiveScoreText(records), kTwoRecords.substr(0, kTwoRecords.find('\n') + 1));
}

TEST(ExchangeRecords, HallOfFameEntryAndScoreFileLayouts) {
  const HallOfFameEntry entry{"12/1997", "Ace", 2400, "Approach Four", "Piqua OH"};
  const std::string line = hallOfFameEntryText(entry);
  EXPECT_EQ(line, "\"12/1997\",\"Ace\",2400,\"Approach Four\",\"Piqua OH\"\r\n");
  EXPECT_EQ(parseHallOfFame(line + line), (std::vector<HallOfFameEntry>{entry, entry}));

  const ScoreFile file = parseScoreFile(turnsLineText("3") + std::string(kTwoRecords));
  EXPECT_EQ(turnsLineText("3"), "\"3\"\r\n");
  EXPECT_EQ(file.turnsPerDay, "3");
  EXPECT_EQ(file.records.size(), 2u);
}

TEST(ExchangeRecords, ReadersTakeWhatOtherWritersLeave) {
  const struct {
    std::string_view bytes;
    std::size_t records;
    const char* reason;
  } cases[] = {
      {"\"a\",1,\"b\",\"c\"\n\"d\",2,\"e\",\"f\"", 2, "LF line ends, no end on the last line"},
      {"\r\n  \r\n\"a\",1,\"b\",\"c\"\r\n\r\n", 1, "blank lines are no records"},
      {"\"a\",1,\"b\",\"c\"\r\n\x1a\"junk\"", 1, "a DOS end-of-file mark ends the file"},
      {"\"a\",1,\"b\",\"c\",\"more\",9\r\n", 1, "fields past the fourth are ignored"},
      {"a,1 ,b,c\r\n", 1, "unquoted texts"},
      {"", 0, "an empty file has no records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(parseScoreRecords(c.bytes).size(), c.records);
  }
}

TEST(ExchangeRecords, HostileFilesAreRefusedWithTheirErrorNumber) {
  const struct {
    std::string_view bytes;
    int error;
    const char* reason;
  } cases[] = {
      {std::string_view("\"a\",1,\"b\",\"c\"\r\n\0\0\0\0", 18), 54, "NUL bytes: a binary file"},
      {std::string_view("\x7f"
                        "ELF\x02\x01\x01\0\0\0",
                        10),
       54, "an executable"},
      {"\"a\",40000,\"b\",\"c\"\r\n", 6, "a score above 32767"},
      {"\"a\",-32769,\"b\",\"c\"\r\n", 6, "a score below -32768"},
      {"\"a\",1,\"b\"\r\n\"d\",2,\"e\",\"f\"\r\n", 62, "a record of three fields"},
      {"\"a\"\r\n", 62, "a record of one field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      parseScoreRecords(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), c.error);
    }
  }
}

TEST(ExchangeRecords, ATruncatedFileReadsWholeRecordsOrFailsPastTheEnd) {
  const std::string whole = turnsLineText("3") + std::string(kTwoRecords);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    try {
      const ScoreFile file = parseScoreFile(whole.substr(0, length));
      EXPECT_LE(file.records.size(), 2u);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), kInputPastEnd);
    }
  }
}

TEST(ExchangeRecords, TheHallOfFameLabelNamesThePreviousMonth) {
  const struct {
    const char* month;
    const char* year;
    const char* label;
  } cases[] = {
      {"01", "1998", "12/1997"},  // January: December of the year before
      {"10", "1998", "9/1998"},   // no leading zero
      {"12", "2026", "11/2026"},
      {"02", "2027", "1/2027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(previousMonthLabel(c.month, c.year), c.label);
  }
}

TEST(ExchangeRecords, FileNames) {
  EXPECT_EQ(outboundScoreName(7, "002"), "TAVREL7.002");
  EXPECT_EQ(leagueScoreFileName(45, "002"), "TR45002.DAT");
  EXPECT_EQ(hallOfFameFileName("003"), "SHOF003.DAT");
  EXPECT_EQ(storedCopyName("003"), "ibbs\\TAVREL.003");
  EXPECT_EQ(candidateName("001"), "sibbshof.001");
}

}  // namespace
}  // namespace tav
