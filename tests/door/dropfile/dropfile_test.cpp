/*
 * Checks how a drop file, the text or record a BBS leaves to describe its caller, becomes a
 * DoorContext. A table holds one sample for each line-based layout with the facts expected from
 * it; the tests write the samples, whole, cut, altered or replaced by random bytes, into a fresh
 * working directory and read them back through readDropFile, while one test hands the bytes
 * straight to parseDropFile. PCBOARD.SYS is a record read by position and has its own builder.
 * Failures are compared by their exact message, since that text is all a sysop gets to see.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/dropfile/context.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// What a drop file gives the door; compared whole so a stray field shows.
struct Facts {
  // The layout table fills these fields by position, so their order is fixed. The defaults stand
  // for facts a layout does not carry; in the table it is DOOR32.SYS that gives a comm type and
  // handle.
  std::string callerName, callerLocation, baudText, portNumber, graphicsFlag, minutesLeft,
      securityLevel, bbsName = "", callerAlias = "";
  int commType = -1, commHandle = -1;
  bool operator==(const Facts&) const = default;
};

// Lets a failed comparison print the fields as text; without it the test library would show the
// raw bytes of the object.
std::ostream& operator<<(std::ostream& out, const Facts& f) {
  return out << "{" << f.callerName << "|" << f.callerLocation << "|" << f.baudText << "|"
             << f.portNumber << "|" << f.graphicsFlag << "|" << f.minutesLeft << "|"
             << f.securityLevel << "|" << f.bbsName << "|" << f.callerAlias << "|" << f.commType
             << "|" << f.commHandle << "}";
}

// Copies by position, in the order in which Facts declares its fields. Most of them are strings,
// so two swapped ones would still compile and show up as failing tests.
Facts factsOf(const DoorContext& c) {
  return {c.callerName,   c.callerLocation, c.baudText,      c.portNumber,
          c.graphicsFlag, c.minutesLeft,    c.securityLevel, c.bbsName,
          c.callerAlias,  c.commType,       c.commHandle};
}

Lines numbered(Lines lines, std::size_t total) {
  while (lines.size() < total) lines.push_back("line " + std::to_string(lines.size() + 1));
  return lines;
}

// One line-based sample. Line numbers count from 1, so line n is lines[n - 1]. A file shorter than
// needed must fail, while one that ends before aliasLine is still read, without an alias.
struct Layout {
  const char* name;
  int type;
  Lines lines;
  std::size_t needed;  // the last line the door needs
  Facts facts;
  std::size_t aliasLine = 0;  // a later line read when there: the 52-line DOOR.SYS's alias
};

const Layout kLayouts[] = {
    {"DORINFO1.DEF",
     1,
     {"The Tower BBS", "SYSOP", "NAME", "COM2", "2400 BAUD,N,8,1", " 0", "JOHN", "O'BRIEN",
      "Austin, TX", "1", "100", "45"},
     12,
     {"JOHN O'BRIEN", "", "2400 BAUD,N,8,1", "2", "1", "45", "100", "The Tower BBS"}},
    {"DOOR.SYS",
     2,
     numbered({"COM1:",
               "38400",
               "8",
               "1",
               "38400",
               "Y",
               "Y",
               "Y",
               "Y",
               "Jane Doe",
               "Austin, TX",
               "512 555-1212",
               "512 555-1313",
               "SECRET",
               "110",
               "5",
               "01-01-99",
               "5400",
               "90",
               "GR"},
              52),
     20,
     {"Jane Doe", "Austin, TX", "38400 Baud", "1", "1", "90", "110", "", "line 36"},
     36},
    {"INFO.BBS",
     3,
     {"Bob Smith", "9600", "2", "50", "FALSE", "x", "30", "TRUE", "x"},
     8,
     {"Bob Smith", "", "9600", "2", "1", "30", "50"}},
    {"CALLINFO.BBS",
     4,
     [] {
       Lines l = numbered({"Ann Lee", "3", "x", "x", "25", "COLOR"}, 27);
       l.push_back("REMOTE");
       l.push_back("COM1");
       return numbered(l, 31);
     }(),
     29,
     {"Ann Lee", "", "9600 Baud", "1", "1", "25", ""}},
    {"SFDOORS.DAT",
     5,
     {"1", "Sam Fox", "SAM", "x", "14400", "3", "60", "x", "x", "TRUE", "x"},
     10,
     {"Sam Fox", "", "14400 Baud", "3", "1", "60", ""}},
    {"CHAIN.TXT",
     6,
     [] {
       Lines l = numbered({"12", "Hawk", "Ted Hill"}, 10);
       l.insert(l.end(), {"30", "x", "x", "1", "1", "2700", "x", "x", "x", "2400", "1"});
       return numbered(l, 32);
     }(),
     21,
     {"Ted Hill", "", "2400", "1", "1", " 45", "30", "", "Hawk"}},
    {"DOBBS.BAT", 8, {"DOOR 2400 1"}, 1, {"Unknown", "", "2400", "1", "1", "180", "32768"}},
    {"DOOR32.SYS",
     9,
     {"2", "5", "115200", "Mystic 1.12", "12", "Kim Park", "Kp", "20", "57", "1", "1"},
     10,
     {"Kim Park", "", "115200 Baud", "1", "1", "57", "20", "", "Kp", 2, 5}},
};

// A PCBOARD.SYS record: blanks with the fields the door reads.
std::string pcboardRecord(std::size_t size = 128) {
  std::string record(size, ' ');
  // Positions count from 1. A field that does not fit whole into a shortened record is left out,
  // since writing it would make the record longer again: with 110 bytes the two-byte word at
  // position 110 is skipped.
  const auto put = [&](std::size_t position, std::string_view text) {
    if (position - 1 + text.size() <= record.size())
      record.replace(position - 1, text.size(), text);
  };
  put(12, "Y");
  put(19, "9600");
  put(85, "Pat Cole");
  put(110, std::string{'\x2c', '\x01'});  // 300 minutes as a word: only the low byte, 44, counts
  put(126, "2");
  return record;
}
// The name is expected without the blanks that fill its field. The Y at position 12 becomes
// graphics "1", and the 2 at position 126 is the port.
const Facts kPcboardFacts = {"Pat Cole", "", "9600", "2", "1", "44", ""};

// Puts the first count lines together, each one closed by lineEnd, the last included. A count
// beyond the end takes what there is.
std::string joined(const Lines& lines, std::size_t count, const char* lineEnd) {
  std::string bytes;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) bytes += lines[i] + lineEnd;
  return bytes;
}

// Works in a fresh directory with relative names, so nothing in the
// temporary directory's own name can take part in the recognition.
class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // This runs before the members are destroyed, so the process has left the directory by the time
  // dir_ goes.
  void TearDown() override { fs::current_path(old_); }
  static void put(const std::string& name, const std::string& bytes) {
    if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path());
    // Opening the stream empties an existing file, so a test may write the same name again with
    // other content.
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The message readDropFile ends with, or "" when it read the file (into
  // context_).
  std::string failureOf(const std::string& tail) {
    try {
      // When readDropFile throws, nothing is assigned and context_ still holds the previous
      // reading. Tests therefore check for "" before they look at it. An exception of another type
      // is not caught here and fails the test.
      context_ = readDropFile(tail);
    } catch (const DropFileFailure& failure) {
      return failure.what();
    }
    return "";
  }
  int typeRead() const { return static_cast<int>(context_.dropFileType); }
  DoorContext context_;
  testing::TempDir dir_{"tavdrop-"};
  fs::path old_;
};

TEST_F(DropFileTest, ReadsEveryLayoutWithEitherLineEnd) {
  for (const Layout& layout : kLayouts) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(layout.name) + (lineEnd[0] == '\n' ? " LF" : " CR LF"));
      put(layout.name, joined(layout.lines, layout.lines.size(), lineEnd));
      ASSERT_EQ(failureOf(layout.name), "");
      EXPECT_EQ(factsOf(context_), layout.facts);
      EXPECT_EQ(typeRead(), layout.type);
      EXPECT_TRUE(context_.dropFileRead);
      // Each layout is removed before the next is written, so that a later reading cannot pick up
      // an earlier sample.
      fs::remove(layout.name);
    }
  }
}

// The reader of the bytes needs no file: the same facts, the layout from the
// name alone, and the messages naming the file as the caller shows it.
TEST(DropFileBytes, ParsedWithoutAFile) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const DoorContext c = parseDropFile(std::string("node7/") + layout.name,
                                        joined(layout.lines, layout.lines.size(), "\r\n"));
    EXPECT_EQ(factsOf(c), layout.facts);
    EXPECT_EQ(static_cast<int>(c.dropFileType), layout.type);
  }
  EXPECT_EQ(factsOf(parseDropFile("pcboard.sys", pcboardRecord())), kPcboardFacts);
  try {
    parseDropFile("DOOR.SYS", "COM1:\r\n", "/bbs/node1/DOOR.SYS");
    // Reached when nothing was thrown; without it the test would pass on a parser that accepts the
    // cut file.
    ADD_FAILURE() << "a cut file is no call";
  } catch (const DropFileFailure& failure) {
    EXPECT_STREQ(failure.what(), "Input past end of file: /bbs/node1/DOOR.SYS, line 2");
  }
  EXPECT_THROW(parseDropFile("notes.txt", "1\r\n"), DropFileFailure);
}

// The line an end-of-file message names ("Input past end of file: FILE,
// line N"); 0 when the message is not one for `file`.
std::size_t lineNamed(const std::string& message, const std::string& file) {
  // Takes the message apart strictly: it must start with this text and end in digits alone. Lines
  // count from 1, so 0 is free to mean "some other message".
  const std::string head = "Input past end of file: " + file + ", line ";
  if (message.rfind(head, 0) != 0) return 0;
  const std::string number = message.substr(head.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoul(number);
}

// Cut after every line: short of the last line read it is the end-of-file
// failure, naming the file and a line the board left out; trailing lines the
// door skips may be missing or blank.
TEST_F(DropFileTest, MissingLinesAtTheEnd) {
  for (const Layout& layout : kLayouts) {
    // The count starts at 0, so the empty file is tried too, and it ends at the full sample, which
    // must read as before.
    for (std::size_t count = 0; count <= layout.lines.size(); ++count) {
      SCOPED_TRACE(std::string(layout.name) + " cut to " + std::to_string(count) + " lines");
      put(layout.name,
          joined(layout.lines, count, "\r\n") + (count >= layout.needed ? "\r\n\r\n" : ""));
      if (count < layout.needed) {
        const std::string message = failureOf(layout.name);
        const std::size_t line = lineNamed(message, layout.name);
        // The line named need not be the first one missing, but it must be among those left out
        // and not beyond the last one needed. For DORINFO1.DEF cut to 5 lines that allows 6 to 12.
        EXPECT_GT(line, count) << message;
        EXPECT_LE(line, layout.needed) << message;
      } else {
        ASSERT_EQ(failureOf(layout.name), "");
        Facts expected = layout.facts;
        // DOOR.SYS cut to between 20 and 35 lines is still read, with an empty alias. Where
        // aliasLine is 0 this is never true, so those layouts keep their expected alias at any
        // length that can be read.
        if (count < layout.aliasLine) expected.callerAlias = "";
        EXPECT_EQ(factsOf(context_), expected);
      }
      fs::remove(layout.name);
    }
  }
}

TEST_F(DropFileTest, PcboardRecordIsReadByPosition) {
  put("PCBOARD.SYS", pcboardRecord());
  ASSERT_EQ(failureOf("PCBOARD.SYS"), "");
  EXPECT_EQ(factsOf(context_), kPcboardFacts);
  EXPECT_EQ(typeRead(), 7);
  // 126 bytes already hold all the fields the sample sets, yet 127 are asked for, so that size
  // checks the limit from just below.
  for (const std::size_t size : {0u, 1u, 110u, 125u, 126u}) {
    SCOPED_TRACE(size);
    put("PCBOARD.SYS", pcboardRecord(size));
    EXPECT_EQ(failureOf("PCBOARD.SYS"),
              "Input past end of file: PCBOARD.SYS, " + std::to_string(size) + " of 127 bytes");
  }
  put("PCBOARD.SYS", pcboardRecord(127));
  EXPECT_EQ(failureOf("PCBOARD.SYS"), "") << "127 bytes are enough";
}

TEST_F(DropFileTest, FieldValuesThatChangeTheReading) {
  struct Case {
    const char* name;
    Lines lines;
    // A pointer to a member, so that a single loop can compare a different field in each case.
    std::string Facts::*field;
    std::string expected;
    const char* why;
  };
  const Lines door = kLayouts[1].lines, info = kLayouts[2].lines, call = kLayouts[3].lines;
  const Lines chain = kLayouts[5].lines, door32 = kLayouts[7].lines;
  // Works on a copy, so the base samples stay unchanged for the following cases. The line number
  // counts from 1, and calls can be nested to change two lines.
  const auto with = [](Lines lines, std::size_t n, std::string text) {
    lines[n - 1] = std::move(text);
    return lines;
  };
  const Case cases[] = {
      {"DOOR.SYS", with(door, 20, "NG"), &Facts::graphicsFlag, "", "no graphics: ASCII caller"},
      {"DOOR.SYS", with(door, 20, "RIP"), &Facts::graphicsFlag, "1", "RIP counts as ANSI"},
      {"DOOR.SYS", with(door, 1, "COM"), &Facts::portNumber, "", "port text too short"},
      {"DOOR.SYS", with(door, 1, "COM0:"), &Facts::portNumber, "0", "local call"},
      {"INFO.BBS", with(info, 5, "TRUE"), &Facts::portNumber, "0", "local flag"},
      {"INFO.BBS", with(info, 8, "FALSE"), &Facts::graphicsFlag, "", "no graphics"},
      {"CALLINFO.BBS", with(call, 2, "5"), &Facts::baudText, "5", "unknown code stays bare"},
      {"CALLINFO.BBS", with(call, 2, "1"), &Facts::baudText, "300 Baud", "code 1"},
      {"CALLINFO.BBS", with(call, 2, "2"), &Facts::baudText, "1200 Baud", "code 2"},
      {"CALLINFO.BBS", with(call, 2, "4"), &Facts::baudText, "2400 Baud", "code 4"},
      {"CALLINFO.BBS", with(call, 2, " 3.6"), &Facts::baudText, "2400 Baud",
       "3.6 rounds to code 4"},
      {"CALLINFO.BBS", with(call, 6, "MONO"), &Facts::graphicsFlag, "", "monochrome"},
      {"CALLINFO.BBS", with(call, 28, "LOCAL"), &Facts::portNumber, "0", "local word"},
      {"CHAIN.TXT", with(chain, 16, "59"), &Facts::minutesLeft, " 0", "under a minute"},
      {"CHAIN.TXT", with(chain, 16, "-120"), &Facts::minutesLeft, "-2", "negative, no blank"},
      {"CHAIN.TXT", with(chain, 16, "99999999999"), &Facts::minutesLeft, " 35791394",
       "huge seconds held in 32 bits"},
      {"DOOR32.SYS", with(door32, 10, "2"), &Facts::graphicsFlag, "2", "AVATAR"},
      {"DOOR32.SYS", with(door32, 10, "0"), &Facts::graphicsFlag, "", "ASCII"},
      {"DOOR32.SYS", with(door32, 10, "3"), &Facts::graphicsFlag, "1", "RIP is ANSI"},
      {"DOOR32.SYS", with(door32, 10, "4"), &Facts::graphicsFlag, "1", "MaxGraphics is ANSI"},
      {"DOOR32.SYS", with(with(door32, 1, "0"), 2, "0"), &Facts::portNumber, "0",
       "comm type 0 and no handle is local"},
      {"DOOR32.SYS", with(door32, 1, "0"), &Facts::portNumber, "1",
       "comm type 0 with a handle is a remote caller (WWIV), never local play"},
      {"DOOR32.SYS", with(with(door32, 1, "0"), 2, "-1"), &Facts::portNumber, "1",
       "comm type 0 with handle -1 is no local call either"},
      {"DOOR32.SYS", with(door32, 1, "1"), &Facts::portNumber, "1", "serial"},
      {"DOBBS.BAT", {"DOOR 2400"}, &Facts::portNumber, "", "no third word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    put(c.name, joined(c.lines, c.lines.size(), "\r\n"));
    ASSERT_EQ(failureOf(c.name), "");
    EXPECT_EQ(factsOf(context_).*c.field, c.expected);
    fs::remove(c.name);
  }
}

// The node number as both layouts that carry one write it: decimal digits.
// Anything else is no node number (-1, the text kept for the sysop's log),
// so it cannot take another node's monitor socket.
TEST_F(DropFileTest, NodeNumbers) {
  struct Case {
    const char* text;
    int node;
    const char* why;
  } cases[] = {
      {"1", 1, "node 1"},
      {" 12 ", 12, "blanks around it"},
      {"007", 7, "leading zeros are still decimal"},
      {"", 0, "an empty line names no node: the monitor takes a free one"},
      {"0", -1, "node 0 is no node"},
      {"-1", -1, "nor is a negative number"},
      {"NaN", -1, "nor a word"},
      {"../x", -1, "nor a path"},
      {"0x10", -1, "hexadecimal is not how the layout writes it"},
      {"1e1", -1, "nor an exponent"},
      {"99999999999", -1, "nor a number no board has nodes for"},
  };
  Lines door32 = kLayouts[7].lines;
  Lines doorSys = kLayouts[1].lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    door32[10] = doorSys[3] = c.text;
    for (const auto& [name, lines] : {std::pair{"DOOR32.SYS", door32}, {"DOOR.SYS", doorSys}}) {
      SCOPED_TRACE(name);
      put(name, joined(lines, lines.size(), "\r\n"));
      ASSERT_EQ(failureOf(name), "");
      EXPECT_EQ(context_.nodeNumber, c.node);
      // The text is kept when it was refused. For an accepted number, and for an empty line with
      // its node 0, it stays empty.
      EXPECT_EQ(context_.nodeNumberText, c.node < 0 ? c.text : "");
      fs::remove(name);
    }
  }
}

// The file's own name picks the layout (the last test that matches wins);
// the directories above it play no part.
TEST_F(DropFileTest, TheFileNameAlonePicksTheLayout) {
  struct Case {
    const char* path;  // as the board passes it
    const char* onDisk;
    int type;
    const char* why;
  };
  // Some paths hold the marks of two layouts, in the name itself or in a directory above it. The
  // files are also written in another case than asked for, or below a directory given with a
  // backslash, so finding the file is tested along with choosing the layout.
  const Case cases[] = {
      {"node1/door.sys", "Node1/DOOR.SYS", 2, "lower-case name, upper-case file"},
      {"DORINFO1.DEF", "dorinfo1.def", 1, "upper-case name, lower-case file"},
      {"bbs\\sfdoors.dat", "bbs/SFDOORS.DAT", 5, "backslashes and a directory"},
      {"SFDOORS.DAT", "SFDOORS.DAT", 5, "bare name"},
      {"callinfo.bbs", "CALLINFO.BBS", 4, "matches INFO.BBS first, CALLINF wins"},
      {"info.bbs", "INFO.BBS", 3, "INFO.BBS at the end"},
      {"pcboard\\door.sys", "PCBOARD/DOOR.SYS", 2, "a PCBOARD directory holds a DOOR.SYS"},
      {"bbs/pcboard/node1/DOOR.SYS", "bbs/pcboard/node1/DOOR.SYS", 2, "PCBOARD further up"},
      {"callinfo/node1/door.sys", "callinfo/node1/DOOR.SYS", 2, "CALLINF in a directory"},
      {"sf.dat/node1/door.sys", "sf.dat/node1/DOOR.SYS", 2, "SF and .DAT in a directory"},
      {"door.sys\\chain.txt", "door.sys/CHAIN.TXT", 6, "DOOR.SYS in a directory"},
      {"pcboard/door32.sys", "pcboard/door32.sys", 9, "DOOR32.SYS under a PCBOARD directory"},
      {"pcboard.sys", "PCBOARD.SYS", 7, "the PCBoard record by its own name"},
      {"chain.txt", "CHAIN.TXT", 6, "chain"},
      {"door32.sys", "DOOR32.SYS", 9, "the modern drop file"},
      {"dobbs.bat", "DOBBS.BAT", 8, "dobbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Stays null for type 7, which the table does not hold; the PCBoard record is written in that
    // case.
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
      if (l.type == c.type) layout = &l;
    put(c.onDisk, layout ? joined(layout->lines, layout->lines.size(), "\r\n") : pcboardRecord());
    ASSERT_EQ(failureOf(c.path), "");
    EXPECT_EQ(typeRead(), c.type);
    std::string upper = c.path;
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // have.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The stored path is the one passed in, upper-cased as a whole and with its backslashes kept,
    // not the name found on disk.
    EXPECT_EQ(context_.dropFilePath, upper);
    // Removes the first part of the path, which is the top directory or, for a bare name, the file
    // itself. Otherwise a directory such as door.sys would still be there when later cases look
    // for a file of that name.
    fs::remove_all(fs::path(c.onDisk).begin()->string());
  }
}

TEST_F(DropFileTest, LocalPlayAndFilesThatCannotBeUsed) {
  // A tail of blanks counts as empty: both mean local play, which reads no file and takes the
  // default caller with port "0" and 20 minutes.
  for (const char* tail : {"", "   "}) {
    ASSERT_EQ(failureOf(tail), "");
    EXPECT_EQ(typeRead(), 0);
    EXPECT_EQ(context_.portNumber, "0");
    EXPECT_EQ(context_.callerName, "Unknown");
    EXPECT_EQ(context_.minutesLeft, "20");
    EXPECT_FALSE(context_.dropFileRead);
  }
  put("notes.txt", "1\r\n");
  put("pcboard/notes.txt", "1\r\n");
  fs::create_directories("dir/door.sys");
  // The path as the board gave it, the reason, and for a relative path the
  // directory it was looked up in.
  const std::string here = " (looked in " + fs::current_path().string() + "/)";
  // A name of no known kind gets this list of names in place of a cause, and no directory is
  // added, even for a relative path.
  const std::string known =
      " The door reads DOOR32.SYS, DOOR.SYS, DORINFO*.DEF, CHAIN.TXT, CALLINFO.BBS, "
      "SFDOORS.DAT, PCBOARD.SYS, DOBBS.BAT and *INFO.BBS, known by the file's name.";
  const std::string missing = fs::current_path().string() + "/node9/door.sys";
  struct Case {
    std::string tail;
    std::string reason;
    const char* why;
  };
  for (const Case& c : {
           Case{"node1/missing.sys", " No such file" + here + ".", "no such file"},
           Case{missing, " No such file.", "an absolute path: no directory to name"},
           Case{"notes.txt", known, "a file of no known kind"},
           Case{"dir/door.sys", " It is a directory, not a file" + here + ".",
                "a directory is no drop file"},
           Case{"pcboard/notes.txt", known, "a known name in a directory only"},
       }) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(failureOf(c.tail),
              "ERROR: " + c.tail + " not found or BBS type not recognized." + c.reason);
  }
}

// A drop file that is there but cannot be read is no missing one: the cause
// follows the message. (Memory of a process reads as a regular file whose
// bytes fail, for root as for anyone.)
TEST_F(DropFileTest, AnUnreadableDropFileSaysWhy) {
  fs::create_symlink("/proc/self/mem", "DOOR.SYS");
  // The message starts with the name as it was passed and then gives the name as it was found on
  // disk, which differ in case here.
  EXPECT_EQ(failureOf("door.sys"),
            "ERROR: door.sys not found or BBS type not recognized. Device I/O error: DOOR.SYS "
            "(looked in " +
                fs::current_path().string() + "/)");
}

TEST_F(DropFileTest, HostileContentEndsWithTheMessage) {
  put("DOOR.SYS", std::string(10 * 1024 * 1024, 'x'));
  EXPECT_EQ(failureOf("DOOR.SYS"), "Input past end of file: DOOR.SYS, line 2") << "one 10 MB line";

  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const Layout& layout : kLayouts) {
    for (int round = 0; round < 20; ++round) {
      // Lengths run from 0 to 3999, so an empty file can occur as well.
      std::string junk(random() % 4000, '\0');
      for (char& c : junk) c = static_cast<char>(random());
      put(layout.name, junk);
      const std::string message = failureOf(layout.name);
      // Random bytes may happen to form a readable file. If they do not, the sole failure accepted
      // is the end-of-file message with a line number in it.
      EXPECT_TRUE(message.empty() || lineNamed(message, layout.name) > 0) << message;
      if (message.empty()) {
        // A single random line can be thousands of bytes long, so this checks that the length of a
        // name is bounded and does not follow the file.
        EXPECT_LE(context_.callerName.size(), 600u);
      }
    }
    fs::remove(layout.name);
  }
}

// A name a caller typed at sign-up reaches every later caller's screen in the
// top ten, so terminal codes in it are dropped as the drop file is read.
TEST_F(DropFileTest, TerminalCodesInNamesAreDropped) {
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows, so
  // the 2 would become part of it. The control bytes go, DEL in the last name and the single byte
  // 0x9b included, while the printable rest of each code stays: "]0;pwned", "[5m" and "2J".
  const std::string hostile =
      "Eve\x1b]0;pwned\x07\x1b[5m\x0c\x9b"
      "2JName";
  Lines lines = kLayouts[0].lines;  // DORINFO1.DEF: the first and the last name
  lines[6] = hostile;
  lines[7] = "O'Brien\x7f";
  put("DORINFO1.DEF", joined(lines, lines.size(), "\r\n"));
  ASSERT_EQ(failureOf("DORINFO1.DEF"), "");
  EXPECT_EQ(context_.callerName, "Eve]0;pwned[5m2JName O'Brien");
}

// --name=alias: the handle where the layout carries one, else the real name.
TEST_F(DropFileTest, TheAliasWhereTheDropFileCarriesOne) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    put(layout.name, joined(layout.lines, layout.lines.size(), "\r\n"));
    ASSERT_EQ(failureOf(layout.name), "");
    useCallerAlias(context_);
    const std::string alias = layout.facts.callerAlias;
    // DOOR.SYS, CHAIN.TXT and DOOR32.SYS carry an alias in these samples, which replaces the name.
    // For the others the empty alias must leave the real name alone.
    EXPECT_EQ(context_.callerName, alias.empty() ? layout.facts.callerName : alias);
    fs::remove(layout.name);
  }
  DoorContext local;
  useCallerAlias(local);
  EXPECT_EQ(local.callerName, "Unknown") << "local play reads no drop file";
}

}  // namespace
}  // namespace tav
