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

// The ranking reads each score without building texts; whatever the line,
// it must give what the full reader gives, failures included.
TEST(ExchangeRecords, ScoreOfALineIsTheFullReadersScore) {
  const char* const lines[] = {
      "\"Ann\",900,\"Tower\",\"Dayton OH\"",  // as the utility writes it
      "\"A, B\",-32768,\"T\",\"L\"",          // comma in a name, the lowest score
      "\"A\",32767,\"T\",\"L\"",              // the highest
      "\"A\",0012,\"T\",\"L\"",               // leading zeros
      "\"A\", 12,\"T\",\"L\"",                // a blank before the score
      "\"A\",12.6,\"T\",\"L\"",               // a fraction rounds
      "\"A\",12,\"T\",\"L\",\"more\"",        // a further field
      "\"A\",12,T,L",                         // unquoted texts
      "A,12,\"T\",\"L\"",                     // unquoted name
      "\"A\",,\"T\",\"L\"",                   // no score
      "\"A\",40000,\"T\",\"L\"",              // overflow: 6
      "\"A\",1234567,\"T\",\"L\"",            // overflow, many digits
      "\"A\",12,\"T\"",                       // too few fields: 62
      "\"A\",12",                             // too few fields
      "\"A\",12,\"T\",\"L",                   // an open quote
      "\"A\r\",12,\"T\",\"L\"",               // a CR ends the name for the reader
      "\"A\",-0,\"T\",\"L\"",                 // minus zero
      "\"A\",+5,\"T\",\"L\"",                 // a plus sign
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    int want = 0, wantError = 0, got = 0, gotError = 0;
    try {
      want = parseScoreRecord(line).score;
    } catch (const Failure& failure) {
      wantError = failure.errorNumber();
    }
    try {
      got = scoreOfRecordLine(line);
    } catch (const Failure& failure) {
      gotError = failure.errorNumber();
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(gotError, wantError);
  }
}

// A line in the written form is used as it stands (merged, ranked, shown):
// it must be exactly what writing its record gives, and every other line
// must be refused so that the full reader and writer take it.
TEST(ExchangeRecords, APlainLineIsWhatWritingItsRecordGives) {
  const struct {
    const char* line;
    bool plain;
  } cases[] = {
      {"\"Ann\",900,\"Tower\",\"Dayton OH\"", true},
      {"\"A, B\",-32768,\"T\",\"L\"", true},
      {"\"A\",0,\"\",\"\"", true},
      {"\"\x9b\x1b[5m\",32767,\"T\",\"L\"", true},  // shown filtered, stored as sent
      {"\"A\",0012,\"T\",\"L\"", false},
      {"\"A\",-0,\"T\",\"L\"", false},
      {"\"A\",+5,\"T\",\"L\"", false},
      {"\"A\", 12,\"T\",\"L\"", false},
      {" \"A\",12,\"T\",\"L\"", false},
      {"\"A\",12,\"T\",\"L\" ", false},
      {"\"A\",12,\"T\" ,\"L\"", false},
      {"\"A\",12,\"T\",\"L\",\"more\"", false},
      {"\"A\",12,\"T\",\"L\r\"", false},
      {"\"A\r\",12,\"T\",\"L\"", false},
      {"\"A\",40000,\"T\",\"L\"", false},
      {"\"A\",12,\"T\",\"L", false},
      {"\"A\",12,T,\"L\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<ScoreRecordView> plain = plainScoreRecord(c.line);
    ASSERT_EQ(plain.has_value(), c.plain);
    if (!plain) continue;
    const ScoreRecord record = parseScoreRecord(c.line);
    EXPECT_EQ(scoreRecordText(record), std::string(c.line) + "\r\n");
    EXPECT_EQ(plain->name, record.name);
    EXPECT_EQ(plain->score, record.score);
    EXPECT_EQ(plain->bbsName, record.bbsName);
    EXPECT_EQ(plain->location, record.location);
  }
}

TEST(ExchangeRecords, PositiveLinesAreWhatThePositiveRecordsWrite) {
  const std::string text =
      "\"Ann\",900,\"T\",\"L\"\r\n"
      "\"Zero\",0,\"T\",\"L\"\r\n"
      "\"Neg\",-3,\"T\",\"L\"\r\n"
      "  \"Padded\" , 0040 ,T,\"L\"\r\n"  // read and written anew
      "\"Quote\"d\",7,\"T\",\"L\",\"extra\"\n"
      "\"Bob\",12.5,\"T\",\"L\"\r\n";
  const std::vector<std::string_view> lines = recordLines(text);
  std::string added = "kept\r\n";
  addPositiveScoreLines(added, lines);
  EXPECT_EQ(added, "kept\r\n" + positiveScoreText(parseScoreRecords(text)));
  std::string failed;
  EXPECT_THROW(addPositiveScoreLines(failed, recordLines("\"A\",99999,\"T\",\"L\"\r\n")), Failure);
}

}  // namespace
}  // namespace tav
