// The emulator against scripts in tests/door/screen/scripts/*.test. A script line:
//   !name                  starts a case: window of 23 rows, AVATAR codes on
//   RESET rows on|off      resets with another window or AVATAR setting
//   MARK                   fills the rows below the window with a marker
//   PUSH "..."             feeds bytes (C escapes, \e for ESC, \xHH)
//   PUSH n * "..."         feeds the bytes n times
//   ?row 5 = "..."         row 5 reads the text, then blanks to column 80
//   ?cell 5,10 = 'c',0x1E  character (quoted or a number) and attribute
//   ?cursor = 5,10         ?attr = 0x1E         ?marked (status rows kept)

#include "door/screen/emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen_text.h"

namespace tav {
namespace {

constexpr Cell kMark{'%', 0x5D};

struct ScriptError {
  std::string what;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw ScriptError{"bad hex digit"};
}

char unescape(std::istream& in) {
  const int c = in.get();
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (c) {
    case 'e': return '\x1b';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'a': return '\a';
    case '0': return '\0';
    case 'x': {
      const int high = hexDigit(static_cast<char>(in.get()));
      return static_cast<char>(high * 16 + hexDigit(static_cast<char>(in.get())));
    }
    case '\\': case '"': case '\'': return static_cast<char>(c);
    default: throw ScriptError{"unknown escape"};
  }
  // clang-format on
}

// A text in double or single quotes, with escapes.
std::string quoted(std::istream& in) {
  in >> std::ws;
  const int quote = in.get();
  if (quote != '"' && quote != '\'') throw ScriptError{"expected a quoted text"};
  std::string text;
  for (int c = in.get(); c != quote; c = in.get()) {
    if (c == EOF) throw ScriptError{"unterminated text"};
    text += c == '\\' ? unescape(in) : static_cast<char>(c);
  }
  return text;
}

int number(std::istream& in) {
  std::string word;
  in >> std::ws;
  while (std::isalnum(in.peek())) word += static_cast<char>(in.get());
  if (word.empty()) throw ScriptError{"expected a number"};
  return std::stoi(word, nullptr, 0);
}

void expect(std::istream& in, char c) {
  in >> std::ws;
  if (in.get() != c) throw ScriptError{std::string("expected '") + c + "'"};
}

std::pair<int, int> position(std::istream& in) {
  const int row = number(in);
  expect(in, ',');
  return {row, number(in)};
}

class ScriptRunner {
 public:
  void line(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word.empty() || word[0] == '#') return;
    if (word[0] == '!') return reset(23, true);
    if (word == "RESET") return resetCommand(in);
    if (word == "MARK") return mark();
    if (word == "FORMFEED") return formFeedCommand(in);
    if (word == "PUSH") return push(in);
    if (word[0] == '?') return check(word, in);
    throw ScriptError{"unknown command " + word};
  }

 private:
  void reset(int rows, bool avatar) {
    emulator_ = Emulator{};
    emulator_.reset(rows, avatar);
  }

  void resetCommand(std::istream& in) {
    const int rows = number(in);
    std::string avatar;
    in >> avatar;
    reset(rows, avatar == "on");
  }

  // FORMFEED keeps: a form feed clears in the current colour, as an
  // ANSI-BBS terminal does; FORMFEED cyan: colour 3 (the default).
  void formFeedCommand(std::istream& in) {
    std::string how;
    in >> how;
    if (how != "keeps" && how != "cyan") throw ScriptError{"FORMFEED keeps|cyan, not " + how};
    emulator_.setFormFeedKeepsColour(how == "keeps");
  }

  void mark() {
    for (int row = emulator_.windowBottom() + 1; row <= kScreenRows; ++row)
      fillArea(emulator_.screen(), {row, 1, row, kScreenColumns}, kMark);
  }

  void push(std::istream& in) {
    in >> std::ws;
    int times = 1;
    if (std::isdigit(in.peek())) {
      times = number(in);
      expect(in, '*');
    }
    const std::string bytes = quoted(in);
    for (int i = 0; i < times; ++i) emulator_.feed(bytes);
  }

  void check(const std::string& what, std::istream& in) {
    const Screen& screen = emulator_.screen();
    if (what == "?row") {
      const int row = number(in);
      expect(in, '=');
      std::string want = quoted(in);
      want.resize(kScreenColumns, ' ');
      EXPECT_EQ(testing::rowText(screen, row), want) << "row " << row;
    } else if (what == "?cell") {
      const auto [row, column] = position(in);
      expect(in, '=');
      in >> std::ws;
      const int character =
          in.peek() == '\'' || in.peek() == '"' ? quoted(in).at(0) & 0xFF : number(in);
      expect(in, ',');
      const Cell want{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(number(in))};
      const Cell got = screen.at(row, column);
      EXPECT_TRUE(got == want) << "cell " << row << "," << column << ": got " << int(got.character)
                               << "," << std::hex << int(got.attribute) << std::dec << " want "
                               << int(want.character) << "," << std::hex << int(want.attribute);
    } else if (what == "?cursor") {
      expect(in, '=');
      const auto [row, column] = position(in);
      EXPECT_EQ(emulator_.row(), row);
      EXPECT_EQ(emulator_.column(), column);
      EXPECT_EQ(screen.cursorRow, row);
      EXPECT_EQ(screen.cursorColumn, column);
    } else if (what == "?attr") {
      expect(in, '=');
      EXPECT_EQ(int(emulator_.attribute()), number(in)) << std::hex << "attr";
    } else if (what == "?marked") {
      for (int row = emulator_.windowBottom() + 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
          ASSERT_TRUE(screen.at(row, column) == kMark) << "status cell " << row << "," << column;
    } else {
      throw ScriptError{"unknown check " + what};
    }
  }

  Emulator emulator_;
};

std::vector<std::string> scriptFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(TAV_SOURCE_DIR "/tests/door/screen/scripts"))
    if (entry.path().extension() == ".test") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

class EmulatorScript : public ::testing::TestWithParam<std::string> {};

TEST_P(EmulatorScript, Passes) {
  std::ifstream file(GetParam());
  ASSERT_TRUE(file) << GetParam();
  ScriptRunner runner;
  std::string text, name = "(before the first case)";
  for (int number = 1; std::getline(file, text); ++number) {
    if (!text.empty() && text[0] == '!') name = text.substr(1);
    SCOPED_TRACE(GetParam() + ":" + std::to_string(number) + " case \"" + name + "\": " + text);
    try {
      runner.line(text);
    } catch (const ScriptError& error) {
      FAIL() << "script error: " << error.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, EmulatorScript, ::testing::ValuesIn(scriptFiles()),
                         [](const ::testing::TestParamInfo<std::string>& script) {
                           return std::filesystem::path(script.param).stem().string();
                         });

// Random bytes, weighted toward the bytes that start and steer sequences,
// in every window size and with AVATAR codes on and off: the cursor stays in
// the window and the status rows keep what the runtime wrote there.
TEST(EmulatorHostileInput, KeepsTheCursorInTheWindowAndTheStatusRowsIntact) {
  static constexpr char kSteering[] = "\x1b[;0123456789HfABCDmJKsuMFn\x16\x19\x0e\x01\x08\x0a\x0d";
  for (const int rows : {1, 2, 23, 24, 25}) {
    for (const bool avatar : {false, true}) {
      SCOPED_TRACE("window rows " + std::to_string(rows) +
                   (avatar ? ", AVATAR on" : ", AVATAR off"));
      std::mt19937 random(static_cast<unsigned>(rows * 2 + avatar));
      Emulator emulator;
      emulator.reset(rows, avatar);
      for (int row = rows + 1; row <= kScreenRows; ++row)
        fillArea(emulator.screen(), {row, 1, row, kScreenColumns}, kMark);
      for (int i = 0; i < 200000; ++i) {
        const std::mt19937::result_type pick = random();
        emulator.feed(
            pick % 3 ? static_cast<std::uint8_t>(kSteering[(pick >> 8) % (sizeof kSteering - 1)])
                     : static_cast<std::uint8_t>(pick >> 8));
        ASSERT_GE(emulator.row(), 1);
        ASSERT_LE(emulator.row(), rows);
        ASSERT_GE(emulator.column(), 1);
        ASSERT_LE(emulator.column(), kScreenColumns);
      }
      for (int row = rows + 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
          ASSERT_TRUE(emulator.screen().at(row, column) == kMark) << row << "," << column;
    }
  }
}

// Bytes fed as one string take the fast paths (a run of printable bytes put
// into the row at once, a sequence's parameters read in one loop); fed one
// at a time, every byte takes the byte-by-byte path. Both must leave the same
// cells, cursor and attribute, wherever the string is cut: on the seed
// corpus of the emulator's fuzz target, and on random streams of text,
// sequences with long and many parameters, AVATAR codes and insert mode.
struct FedBothWays {
  Emulator whole, byByte;
};

void expectAlike(const FedBothWays& fed, const std::string& where) {
  ASSERT_TRUE(fed.whole.screen() == fed.byByte.screen()) << where;
  ASSERT_EQ(fed.whole.attribute(), fed.byByte.attribute()) << where;
}

// Feeds `bytes` to both, the first in pieces cut at random, and compares
// them after every piece.
void feedBothWays(FedBothWays& fed, std::string_view bytes, std::mt19937& random,
                  const std::string& name) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(1 + random() % 300, bytes.size() - at);
    fed.whole.feed(bytes.substr(at, piece));
    for (const char byte : bytes.substr(at, piece))
      fed.byByte.feed(static_cast<std::uint8_t>(byte));
    at += piece;
    expectAlike(fed, name + " after byte " + std::to_string(at));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::string randomStream(std::mt19937& random, std::size_t size) {
  // clang-format off
  static constexpr const char* kPieces[] = {
      "\x1b[", ";", "0", "1", "9", "198", "199", "1999", "m", "H", "f", "A", "B", "C", "D", "J",
      "K", "s", "u", "n", "M", "MF", "\x0e", "\x16", "\x16\x09", "\x19", "\x16\x01", "\x16\x08",
      "\x0c", "\r", "\n", "\b", "\t", "\x1b", ";;;;;;;;;;;;", "1;2;3;4;5;6;7;8;9;10;11;12",
  };
  // clang-format on
  std::string text;
  while (text.size() < size) {
    const std::mt19937::result_type pick = random();
    if (pick % 4 == 0) {
      text += kPieces[(pick >> 4) % std::size(kPieces)];
    } else if (pick % 4 == 1) {
      text += static_cast<char>(pick >> 8);
    } else {
      const std::size_t run = (pick >> 8) % 200;  // past the row's end now and then
      for (std::size_t i = 0; i < run; ++i) text += static_cast<char>(' ' + random() % 95);
    }
  }
  return text;
}

TEST(EmulatorFastPath, GivesTheScreensOfTheByteByBytePath) {
  std::mt19937 random(5);
  for (const auto& entry :
       std::filesystem::directory_iterator(TAV_SOURCE_DIR "/tests/fuzz/corpus/emulator")) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(file), {}};
    if (data.empty()) continue;
    // The fuzz target's reading of the first byte: window rows and AVATAR.
    const auto first = static_cast<std::uint8_t>(data[0]);
    FedBothWays fed;
    fed.whole.reset(first % 25 + 1, first & 0x80);
    fed.byByte.reset(first % 25 + 1, first & 0x80);
    feedBothWays(fed, std::string_view(data).substr(1), random, entry.path().filename().string());
    if (HasFatalFailure()) return;
  }
  for (const int rows : {1, 2, 23, 25}) {
    for (const bool avatar : {false, true}) {
      const std::string name =
          "random stream, window rows " + std::to_string(rows) + (avatar ? ", AVATAR on" : "");
      FedBothWays fed;
      fed.whole.reset(rows, avatar);
      fed.byByte.reset(rows, avatar);
      feedBothWays(fed, randomStream(random, 300000), random, name);
      if (HasFatalFailure()) return;
    }
  }
}

// Patterns nested as deep as a pattern can hold, each repeated 255 times,
// would expand past 255^60 bytes: the expansion is cut short, and the parser
// is ready for ordinary text afterwards.
TEST(EmulatorHostileInput, NestedPatternRepeatsEnd) {
  std::string pattern = "x";
  while (pattern.size() + 4 <= 255)
    pattern = std::string("\x16\x19") + static_cast<char>(pattern.size()) + pattern + "\xff";
  Emulator emulator;
  emulator.reset(23, true);
  emulator.feed(std::string("\x16\x19") + static_cast<char>(pattern.size()) + pattern + "\xff");
  emulator.feed("\fok");
  EXPECT_EQ(testing::rowText(emulator.screen(), 1).substr(0, 3), "ok ");
}

// The runtime puts the cursor where it wants it (the shell's row, home);
// positions outside the window are held inside it.
TEST(EmulatorCursor, SetCursorStaysInTheWindow) {
  struct Case {
    int row, column, wantRow, wantColumn;
    const char* why;
  } cases[] = {
      {5, 1, 5, 1, "inside: taken as given"},
      {24, 10, 23, 10, "a status row: held on the window's last row"},
      {0, 0, 1, 1, "before the screen: home"},
      {99, 99, 23, 80, "past the screen: the window's corner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Emulator emulator;
    emulator.reset(23, false);
    emulator.setCursor(c.row, c.column);
    EXPECT_EQ(emulator.row(), c.wantRow);
    EXPECT_EQ(emulator.column(), c.wantColumn);
  }
}

}  // namespace
}  // namespace tav
