/*
 * Checks stored netmail at two levels. The StoredMessage tests compare storedMessageBytes and
 * netmailDateText with literal bytes and touch no disk. The NetmailWriter tests call writeNetmail
 * on a test board and look at what lands in its net directory: message numbers, names, contents
 * and failures. Files written there are either parsed by readBack, which decodes the offsets by
 * itself, or compared whole with storedMessageBytes. The fixed addresses and the fixed time shared
 * by both levels make the bytes repeatable.
 */
#include "ibbs/netmail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver_test_board.h"
#include "platform/clock.h"
#include "platform/failure.h"

namespace tav {
namespace {

using namespace std::string_literals;
using testing::TestBoard;

constexpr NetworkAddress kOwn{1, 3750, 42, 0};
constexpr NetworkAddress kHub{1, 205, 333, 0};
constexpr LocalTime kWritten{1998, 1, 5, 9, 7, 3, 0};

// The text must not be longer than size: the subtraction is unsigned, so a longer text would wrap
// to a huge count and the string constructor would throw.
std::string padded(const std::string& text, std::size_t size) {
  return text + std::string(size - text.size(), '\0');
}

// The stored message for "TAVREL IBBS" from 1:3750/42 to 1:205/333, hold.
const std::string kGoldenMessage =
    padded("TAVREL IBBS", 36) +          // 0: from user name
    padded("TAVREL IBBS", 36) +          // 36: to user name
    padded("/bbs/TAVREL7.002", 72) +     // 72: subject, the attached file
    padded("05 Jan 98  09:07:03", 20) +  // 144: date and time, NUL-ended
    "\x00\x00"s +                        // 164: times read
    "\x4D\x01"s +                        // 166: destination node 333
    "\x2A\x00"s +                        // 168: origin node 42
    "\x00\x00"s +                        // 170: cost
    "\xA6\x0E"s +                        // 172: origin net 3750
    "\xCD\x00"s +                        // 174: destination net 205
    "\x00\x00\x00\x00"s +                // 176: zones, carried by INTL only
    "\x00\x00\x00\x00"s +                // 180: points
    "\x00\x00"s +                        // 184: reply to
    "\x91\x03"s +                        // 186: private, attach, kill/sent, local, hold
    "\x00\x00"s +                        // 188: next reply
    "\x01INTL 1:205/333 1:3750/42\r"s +  // text: zones and both addresses
    "\x01"
    "FLAGS KFS"s +  // kill the file once sent
    "\x00"s;        // end of the message

// Words are stored low byte first, so the attribute 0x0391 appears as 91 03 and net 3750 (0x0EA6)
// as A6 0E.
TEST(StoredMessage, MatchesTheGoldenBytes) {
  const std::string bytes =
      storedMessageBytes("TAVREL IBBS", "/bbs/TAVREL7.002", kOwn, kHub, "AHOLD", kWritten);
  // Guards the literal itself before it is used: 190 header bytes, 26 for the INTL line with its
  // \x01 and carriage return, 10 for the FLAGS line with its \x01, and the closing NUL. A field
  // padded to a wrong width shows up here and not as a puzzling mismatch below.
  ASSERT_EQ(kGoldenMessage.size(), 190u + 26u + 10u + 1u);
  EXPECT_EQ(bytes, kGoldenMessage);
}

// The three results differ only in the bits for the status: normal is 0x0191, hold adds 0x0200 to
// make 0x0391, and crash adds 0x0002 to make 0x0193.
TEST(StoredMessage, AttributeFollowsPacketStatus) {
  struct Case {
    const char* status;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"AHOLD", "\x91\x03", "hold for pick-up"},
      {"ACRASH", "\x93\x01", "crash"},
      {"ANORM", "\x91\x01", "normal"},
      {"ahold", "\x91\x01", "status texts compare exactly; anything else is normal"},
      {"", "\x91\x01", "an empty status is normal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string bytes = storedMessageBytes("x", "/a", kOwn, kHub, c.status, kWritten);
    EXPECT_EQ(bytes.substr(186, 2), c.bytes);
  }
}

// The subject occupies bytes 72 to 143 and the date starts at 144, so one byte too many would
// damage the date.
TEST(StoredMessage, SubjectFieldBounds) {
  const std::string exact(72, 'p');
  const std::string bytes = storedMessageBytes("x", exact, kOwn, kHub, "ANORM", kWritten);
  EXPECT_EQ(bytes.substr(72, 72), exact) << "72 characters fill the field with no NUL";
  EXPECT_EQ(bytes.substr(144, 2), "05") << "and do not run into the date";
  const std::string longer = storedMessageBytes("x", exact + "zz", kOwn, kHub, "ANORM", kWritten);
  EXPECT_EQ(longer.size(), bytes.size()) << "a longer subject is cut, the layout stays";
}

// INTL names only zone, net and node, so points travel in lines of their own: FMPT for the
// origin's 5, TOPT for the destination's 7. The literals are split after \x01 where an F follows,
// because F is a hex digit and would be read as part of the escape.
TEST(StoredMessage, PointLinesEachOnTheirOwn) {
  const NetworkAddress ownPoint{1, 3750, 42, 5}, hubPoint{1, 205, 333, 7};
  const std::string bytes = storedMessageBytes("x", "/a", ownPoint, hubPoint, "ANORM", kWritten);
  EXPECT_EQ(bytes.substr(190),
            "\x01INTL 1:205/333 1:3750/42\r\x01"
            "FLAGS KFS\r\x01"
            "FMPT 5\r"
            "\x01TOPT 7\r"s +
                '\0');
}

// The text has 19 characters, two blanks before the time included, which leaves one byte of the
// 20-byte field for the NUL. The year keeps its last two digits, so 2000 becomes 00.
TEST(StoredMessage, DateText) {
  struct Case {
    LocalTime time;
    const char* text;
  } cases[] = {
      {{1998, 1, 5, 9, 7, 3, 0}, "05 Jan 98  09:07:03"},
      {{2026, 12, 31, 23, 59, 59, 0}, "31 Dec 26  23:59:59"},
      {{2000, 6, 10, 0, 0, 0, 0}, "10 Jun 00  00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(netmailDateText(c.time), c.text);
  }
}

// An independent reading of a stored message, from the format's description.
struct ReadBack {
  std::string from, to, subject, date;
  int destNode, origNode, origNet, destNet, attribute;
  // Each line is kept with its leading \x01 but without its carriage return.
  std::vector<std::string> kludges;
};

// The casts keep bytes from 0x80 up from turning negative where char is signed: CD 00 must give
// 205, not -51.
int word(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// A field filled to its end has no NUL; find then gives npos and the whole field is returned.
std::string cString(const std::string& b, std::size_t at, std::size_t size) {
  const std::string field = b.substr(at, size);
  return field.substr(0, field.find('\0'));
}

// The values follow the member order of ReadBack, not a regular pattern in the format: the
// destination node comes before the origin node, but the origin net before the destination net.
ReadBack readBack(const std::string& b) {
  ReadBack r{
      cString(b, 0, 36), cString(b, 36, 36), cString(b, 72, 72), cString(b, 144, 20), word(b, 166),
      word(b, 168),      word(b, 172),       word(b, 174),       word(b, 186),        {}};
  const std::string text = b.substr(190, b.find('\0', 190) - 190);
  std::size_t start = 0;
  while (start < text.size()) {
    // The last line may end at the message's NUL without a carriage return, as FLAGS KFS does
    // here, so npos is clamped to the text size. start then passes the end and the loop stops.
    const auto end = std::min(text.find('\r', start), text.size());
    r.kludges.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

// Gives each test its own board with an empty net directory and one file to attach. Paths are
// joined to board.dir() without a separator, so it has to end in one.
class NetmailWriter : public ::testing::Test {
 protected:
  NetmailWriter() : board("", kWritten) {
    board.run.config.netDirectory = board.dir() + "net";
    board.run.ownAddress = kOwn;
    std::filesystem::create_directory(board.dir() + "net");
    board.write("TAVREL7.002", "\"3\"\r\n");
  }
  // A set, because directory_iterator gives no particular order and the tests compare whole
  // listings.
  std::set<std::string> netFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board.dir() + "net")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // Returns the number writeNetmail chose for the message, which is also the file's name: 2 stands
  // for net/2.msg.
  int send() {
    return writeNetmail(board.run, "TAVREL IBBS", kHub, "AHOLD", board.dir() + "TAVREL7.002");
  }

  TestBoard board;
};

TEST_F(NetmailWriter, WritesAMessageTheTosserReads) {
  ASSERT_EQ(send(), 2);
  const ReadBack r = readBack(board.read("net/2.msg"));
  EXPECT_EQ(r.from, "TAVREL IBBS");
  EXPECT_EQ(r.to, "TAVREL IBBS");
  EXPECT_EQ(r.subject, board.dir() + "TAVREL7.002");
  EXPECT_EQ(r.date, "05 Jan 98  09:07:03");
  EXPECT_EQ(r.attribute, 0x0391);
  // The INTL line agrees with the header's nets and nodes.
  ASSERT_EQ(r.kludges.size(), 2u);
  EXPECT_EQ(r.kludges[0], "\x01INTL 1:" + std::to_string(r.destNet) + "/" +
                              std::to_string(r.destNode) + " 1:" + std::to_string(r.origNet) + "/" +
                              std::to_string(r.origNode));
  EXPECT_EQ(r.kludges[0], "\x01INTL 1:205/333 1:3750/42");
  EXPECT_EQ(r.kludges[1],
            "\x01"
            "FLAGS KFS");
  EXPECT_EQ(netFiles(), (std::set<std::string>{"2.msg"})) << "no temporary file is left";
}

TEST_F(NetmailWriter, TakesTheLowestFreeNumbersFromTwo) {
  struct Case {
    std::vector<std::string> present;
    int first, second;
    const char* why;
  } cases[] = {
      {{}, 2, 3, "1.msg is the tosser's highwater slot and is never used"},
      {{"1.msg", "3.msg"}, 2, 4, "gaps are filled, each run's search starts at 2"},
      {{"2.msg", "3.msg", "4.msg"}, 5, 6, "taken numbers are skipped"},
      {{"2.MSG"}, 2, 3, "the tosser reads lower-case names only; 2.MSG is no message"},
      {{"lastread", "2.tmp"}, 2, 3, "other files do not count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Clears the messages of the previous case, which would otherwise count as taken numbers.
    std::filesystem::remove_all(board.dir() + "net");
    std::filesystem::create_directory(board.dir() + "net");
    for (const std::string& name : c.present) board.write("net/" + name, "old");
    board.run.nextMessageNumber = 0;  // a new run
    EXPECT_EQ(send(), c.first);
    // The second message belongs to the same run. With 1.msg and 3.msg present the first send
    // fills 2, and this one has to step over 3 to 4.
    EXPECT_EQ(send(), c.second);
    // This includes 2.tmp: the writer's own temporary file must not replace one that was already
    // there.
    for (const std::string& name : c.present) EXPECT_EQ(board.read("net/" + name), "old");
  }
}

TEST_F(NetmailWriter, ConcurrentWritersNeverShareANumber) {
  constexpr int kEach = 100;
  auto writer = [this] {
    for (int i = 0; i < kEach; ++i) send();
  };
  std::thread first(writer), second(writer);
  first.join();
  second.join();
  const std::string expected =
      storedMessageBytes("TAVREL IBBS", board.dir() + "TAVREL7.002", kOwn, kHub, "AHOLD", kWritten);
  const auto files = netFiles();
  EXPECT_EQ(files.size(), 2u * kEach) << "no message lost, no temporary file left";
  // Two writers with 100 messages each must fill 2 to 201 without a gap. Together with the file
  // count this shows that no number was used twice, and the full comparison shows that no message
  // is partly written.
  for (int n = 2; n < 2 + 2 * kEach; ++n) {
    EXPECT_EQ(board.read("net/" + std::to_string(n) + ".msg"), expected) << n;
  }
}

TEST_F(NetmailWriter, UsesBackslashedAndMiscasedNetDirectory) {
  board.run.config.netDirectory = board.dir() + "NET\\";
  ASSERT_EQ(send(), 2);
  EXPECT_TRUE(board.exists("net/2.msg"));
}

TEST_F(NetmailWriter, SubjectIsTheFullNameFoundOnDisk) {
  writeNetmail(board.run, "TAVREL IBBS", kHub, "ANORM", board.dir() + "tavrel7.002");
  EXPECT_EQ(readBack(board.read("net/2.msg")).subject, board.dir() + "TAVREL7.002");
  // The current directory belongs to the whole process, so it is put back before the result is
  // checked.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(board.dir());
  writeNetmail(board.run, "TAVREL IBBS", kHub, "ANORM", "tavrel7.002");
  std::filesystem::current_path(here);
  EXPECT_EQ(readBack(board.read("net/3.msg")).subject, board.dir() + "TAVREL7.002")
      << "a relative name is made full";
}

// The attached files are not created here; the names alone are the reason for refusal. The empty
// directory afterwards shows that the check leaves no message or temporary file behind.
TEST_F(NetmailWriter, RefusesWhatTheTosserWouldLose) {
  struct Case {
    std::string attached;
    int error;
    const char* why;
  } cases[] = {
      {"/" + std::string(71, 'a'), 64, "72 characters: the tosser reads 71 and misses the file"},
      {"/tmp/two words", 64, "a blank splits the subject"},
      {"/tmp/a,b", 64, "a comma splits the subject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      writeNetmail(board.run, "TAVREL IBBS", kHub, "ANORM", c.attached);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.errorNumber(), c.error);
    }
    EXPECT_TRUE(netFiles().empty());
  }
}

TEST_F(NetmailWriter, SeventyOneCharactersAreAccepted) {
  // Fills the full path up to exactly 71 characters, the longest accepted, which leaves room for a
  // NUL in the 72-byte field. The board's directory must itself be shorter than that, or the
  // unsigned subtraction wraps.
  std::string name = std::string(71 - board.dir().size(), 'a');
  board.write(name, "x");
  writeNetmail(board.run, "x", kHub, "ANORM", board.dir() + name);
  EXPECT_EQ(readBack(board.read("net/2.msg")).subject.size(), 71u);
}

TEST_F(NetmailWriter, MissingNetDirectoryIsPathNotFound) {
  board.run.config.netDirectory = board.dir() + "nonet";
  try {
    send();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.errorNumber(), 76);
  }
}

TEST_F(NetmailWriter, NeverOverwritesWhenEveryNumberIsTaken) {
  // Numbers 2 to 9999 are 9998 files, the count expected below. They are empty, so an overwritten
  // 2.msg would show at once.
  for (int n = 2; n <= 9999; ++n) board.write("net/" + std::to_string(n) + ".msg", "");
  try {
    send();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.errorNumber(), 67);
  }
  const auto files = netFiles();
  EXPECT_EQ(files.size(), 9998u) << "no message and no temporary file added";
  EXPECT_EQ(board.read("net/2.msg"), "");
}

}  // namespace
}  // namespace tav
