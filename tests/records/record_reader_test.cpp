/*
 * Pins down the text record format from both sides: the bytes RecordWriter produces and the fields
 * RecordReader takes from them, or from cut, damaged and differently ended input. The reader
 * treats its content as one stream of fields that runs on across line ends, so the tests read
 * until atEnd() and then expect one more read to fail with kInputPastEnd. kScoreRecord and
 * kScoreFields are the same record as bytes and as values, and must be changed together. Integers
 * have their own table, and the last test checks the place named in a failure's text.
 */
#include "records/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "records/record_writer.h"

namespace tav {
namespace {

// One score record as the game and the league write it.
const std::string kScoreRecord =
    "\"Jane O'Brien, Jr\","  // player name: a comma inside the quotes belongs to it
    "1250,"                  // month pay
    "\"The Tower BBS\","     // board name
    "\"Austin, TX\"\r\n";    // location
// The values in reading order. The pay is kept as text because readText returns a bare number by
// its characters.
const std::vector<std::string> kScoreFields = {"Jane O'Brien, Jr", "1250", "The Tower BBS",
                                               "Austin, TX"};

// Makes one read and drops its value; a read that succeeds gives 0 but has still used up the
// field.
int failureOf(RecordReader& reader, bool integer) {
  try {
    if (integer)
      reader.readInteger();
    else
      reader.readText();
  } catch (const Failure& failure) {
    return failure.errorNumber();
  }
  return 0;
}

TEST(RecordWriterTest, WritesTheGoldenRecord) {
  RecordWriter writer;
  writer.text("Jane O'Brien, Jr")
      .integer(1250)
      .text("The Tower BBS")
      .text("Austin, TX")
      .endRecord();
  EXPECT_EQ(writer.bytes(), kScoreRecord);
}

TEST(RecordWriterTest, StoresWhatTheFormatCanHold) {
  RecordWriter writer;
  // A double quote would end the field early, so it is stored as an apostrophe, and the CR and LF
  // inside the text are dropped. Text is quoted even when it is all digits ("3"), integers are
  // bare, and plainLine writes its text unquoted with its own line end.
  writer.text("say \"hi\"\r\n").integer(-32768).endRecord().plainLine("C:\\FD\\IN").text("3");
  writer.endRecord();
  EXPECT_EQ(writer.bytes(), "\"say 'hi'\",-32768\r\nC:\\FD\\IN\r\n\"3\"\r\n");
}

TEST(RecordReaderTest, ReadsTheGoldenRecordAndRoundTrips) {
  // Two records in a row show that the reader passes from one line to the next without being told.
  RecordReader reader(kScoreRecord + kScoreRecord);
  for (int record = 0; record < 2; ++record) {
    EXPECT_EQ(reader.readText(), kScoreFields[0]);
    EXPECT_EQ(reader.readInteger(), 1250);
    EXPECT_EQ(reader.readText(), kScoreFields[2]);
    EXPECT_EQ(reader.readText(), kScoreFields[3]);
  }
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(failureOf(reader, false), kInputPastEnd);
}

TEST(RecordReaderTest, FieldStreamRules) {
  struct Case {
    std::string content;
    std::vector<std::string> fields;
    const char* why;
  };
  // Blank lines give no field, but a comma always ends one: ",,x" is two empty fields and then
  // "x". In "\"ab\"cd,e" the quoted part gives "ab", "cd" is skipped up to the comma, and "e"
  // follows.
  const Case cases[] = {
      {"\"a\",1\n\"b\",2\n", {"a", "1", "b", "2"}, "LF-only line ends"},
      {"  \"a\" ,  7  ,x y \r\n", {"a", "7", "x y"}, "blanks around fields are not part of them"},
      {"1\r\n\r\n\r\n2\r\n", {"1", "2"}, "blank lines are skipped"},
      {"\"a,b\"\r\n\"c\"", {"a,b", "c"}, "the last line may lack its line end"},
      {"\"open\r\n\"next\"\r\n", {"open", "next"}, "an unclosed quote ends at the line end"},
      {"\"ab\"cd,e\r\n", {"ab", "e"}, "text after a closing quote is dropped"},
      {",,x\r\n", {"", "", "x"}, "empty bare fields"},
      {"\"\"\r\n", {""}, "an empty quoted field"},
      {"a\rb\r\n", {"a", "b"}, "a lone CR ends a line too"},
      {"\"a\"\r\n\x1a\x1a", {"a"}, "a DOS end-of-file mark ends the content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RecordReader reader(c.content);
    std::vector<std::string> fields;
    while (!reader.atEnd()) fields.push_back(reader.readText());
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(failureOf(reader, false), kInputPastEnd);
  }
}

// A plain line (a configuration value) is read back as one field among
// records, as the league's configuration is.
TEST(RecordReaderTest, PlainLinesAndRecordsMix) {
  RecordWriter writer;
  // The path comes back as one field because it holds no comma; a bare field would end there.
  writer.integer(3).endRecord().plainLine("  C:\\FD\\IN").text("x").endRecord();
  RecordReader reader(writer.bytes());
  EXPECT_EQ(reader.readInteger(), 3);
  EXPECT_EQ(reader.readText(), "C:\\FD\\IN") << "leading blanks are dropped";
  EXPECT_EQ(reader.readText(), "x");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(failureOf(reader, false), kInputPastEnd);
}

TEST(RecordReaderTest, IntegersAreSixteenBit) {
  struct Case {
    const char* text;
    int value;  // or the error number when `fails`
    bool fails;
    const char* why;
  };
  // The range is checked after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to the
  // even neighbour 32768 and overflows. Text without digits counts as 0 and is no failure.
  const Case cases[] = {
      {"32767", 32767, false, "largest"},
      {"-32768", -32768, false, "smallest"},
      {"32768", kOverflow, true, "one past the largest"},
      {"-32769", kOverflow, true, "one past the smallest"},
      {"99999999999999999999", kOverflow, true, "far too many digits"},
      {"  42", 42, false, "leading blanks"},
      {"+7", 7, false, "plus sign"},
      {"", 0, false, "no text"},
      {"abc", 0, false, "no digits"},
      {"-", 0, false, "a sign alone"},
      {"12abc", 12, false, "digits then junk"},
      {"2.6", 3, false, "a fraction rounds to the nearest"},
      {"2.5", 2, false, "a half rounds to even"},
      {"32767.4", 32767, false, "rounds into range"},
      {"32767.5", kOverflow, true, "rounds out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    int got = 0;
    try {
      got = parseInteger16(c.text);
    } catch (const Failure& failure) {
      // A throw is right only in the rows marked as failing; their value column then holds the
      // error number compared below.
      EXPECT_TRUE(c.fails);
      got = failure.errorNumber();
    }
    EXPECT_EQ(got, c.value);
  }
  RecordReader reader("\"40000\"\r\n");
  EXPECT_EQ(failureOf(reader, true), kOverflow) << "a quoted number is read by its text";
}

// Every cut of the file yields whole fields, then at most one shortened last
// field, then "Input past end of file": never text from beyond the content.
TEST(RecordReaderTest, TruncatedAtEveryLength) {
  // Runs from the empty file up to and including the whole record.
  for (std::size_t length = 0; length <= kScoreRecord.size(); ++length) {
    SCOPED_TRACE(length);
    RecordReader reader(kScoreRecord.substr(0, length));
    std::vector<std::string> fields;
    while (!reader.atEnd()) fields.push_back(reader.readText());
    ASSERT_LE(fields.size(), kScoreFields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i + 1 < fields.size())
        EXPECT_EQ(fields[i], kScoreFields[i]);
      else
        EXPECT_EQ(kScoreFields[i].rfind(fields[i], 0), 0u) << fields[i];
    }
    // The last three bytes are the closing quote, CR and LF. Losing any of them costs no text,
    // since an unclosed quote also ends where the content does.
    if (length >= kScoreRecord.size() - 3) {
      EXPECT_EQ(fields, kScoreFields);
    }
    EXPECT_EQ(failureOf(reader, false), kInputPastEnd);
  }
}

// Where a failure says it happened: the file and the record, by its line.
// Reading stops at the first failure; `records` says how many five-field
// records the reader starts in turn (0: single fields up to the failure).
TEST(RecordReaderTest, AFailureNamesTheFileAndTheRecord) {
  struct Case {
    std::string content;
    bool records;
    std::string text;  // failureText of what is thrown
    const char* why;
  };
  const Case cases[] = {
      {"1\r\n2\r\n3\r\n", false, "Input past end of file: f.dat, record 4",
       "one field a line: the missing one is on the line after the last"},
      {"1\r\n2\r\n3", false, "Input past end of file: f.dat, record 4",
       "the same when the last line lacks its line end"},
      {"", false, "Input past end of file: f.dat, record 1", "an empty file"},
      {"1\r\n\r\n\r\n", false, "Input past end of file: f.dat, record 4",
       "blank lines at the end count"},
      {"\"a\",1,2,3,\"b\"\r\n\"c\",4\r\n", true, "Input past end of file: f.dat, record 2",
       "a record cut short is named by its own line, not the end"},
      {"\"a\",1,2,3,\"b\"\n\n\"c\",4,5,6", true, "Input past end of file: f.dat, record 3",
       "LF ends and a blank line before the record"},
      {"\"a\",1,2,3,\"b\"\r\n\"c\",4,40000,6,\"d\"\r\n", true, "Overflow: f.dat, record 2: 40000",
       "an overflow is named by its field's line"},
      {"\"a\",1,2,3,\"b\"\r\"c\",-32769,1,1,\"d\"\r", true, "Overflow: f.dat, record 2: -32769",
       "a lone CR ends a line too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RecordReader reader(c.content, "f.dat");
    std::string text = "nothing thrown";
    try {
      // Left only by a throw: each pass uses up fields, so a read must in the end run out or
      // overflow.
      for (;;) {
        if (!c.records) {
          reader.readInteger();
          continue;
        }
        // Marks the line that later failures in this record are reported under, so it has to come
        // before the record's first read.
        reader.beginRecord();
        reader.readText();
        for (int i = 0; i < 3; ++i) reader.readInteger();
        reader.readText();
      }
    } catch (const Failure& failure) {
      text = failureText(failure);
    }
    EXPECT_EQ(text, c.text);
  }
  // Made without a file name, so the failure text has no place to add.
  RecordReader unnamed("");
  try {
    unnamed.readText();
  } catch (const Failure& failure) {
    EXPECT_EQ(failureText(failure), "Input past end of file") << "bytes of no file: no place";
  }
}

}  // namespace
}  // namespace tav
