// The sysop's terminal: what a local terminal's keys decode to, and the
// real terminal on a pseudo-terminal (raw mode, restore, presenting the
// local screen, the shell).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/line/line_fds.h"
#include "door/screen/emulator.h"
#include "door/terminal/terminal_sysop.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

using testing::writeBytes;

// Checks key decoding in two layers. decodeLocalKey is called directly with a table of sequences
// and with random bytes; TerminalSysop then runs on one end of a pseudo-terminal while the fixture
// types and reads the screen at the other. The terminal remembers the frame it last drew, so the
// screen tests call shown() between steps to take away earlier output before they judge the next
// frame. The last test covers the choice of glyphs from the locale variables.
const std::string ESC = "\x1b";
// Stands for an empty decoded key in the table, so that a failure prints something visible.
const std::string NONE = "<none>";

// The brace list keeps the leading NUL, so the text has two characters; a scan code above 127,
// such as 130, becomes the byte 0x82.
std::string altKeyText(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct KeyCase {
  const char* reason;
  std::string bytes;
  // True means nothing more is coming, so the decoder must decide. ESC alone uses 0 bytes while
  // more may follow and becomes the Escape key once this is true.
  bool final;
  // 0 asks for more input. Above 0 without a key means the bytes are dropped: ESC [ 9 9 ~ x uses 5
  // and leaves the x for the next call.
  std::size_t consumed;
  std::string key;  // NONE: no key
  int altScan = 0;  // non-zero: an Alt key with this scan code
};

// Several rows differ only in whether more bytes may follow, and they must stay in pairs to show
// both answers. In the last row 16 of 42 bytes are used up, so a sequence that never ends cannot
// hold the keyboard for good.
const std::vector<KeyCase> kKeyCases = {
    {"a printable key", "a", false, 1, "a"},
    {"Enter in raw mode", "\r", false, 1, "\r"},
    {"Backspace sends DEL", "\x7f", false, 1, "\b"},
    {"xterm F1", ESC + "OP", false, 3, kKeyF1},
    {"VT F1", ESC + "[11~", false, 5, kKeyF1},
    {"Linux console F1", ESC + "[[A", false, 4, kKeyF1},
    {"F1 with Shift", ESC + "[1;2P", false, 6, kKeyF1},
    {"xterm F2", ESC + "OQ", false, 3, kKeyF2},
    {"VT F2", ESC + "[12~", false, 5, kKeyF2},
    {"Linux console F2", ESC + "[[B", false, 4, kKeyF2},
    {"F10", ESC + "[21~", false, 5, kKeyF10},
    {"Up", ESC + "[A", false, 3, kKeyUp},
    {"Up in application mode", ESC + "OA", false, 3, kKeyUp},
    {"Ctrl-Up is Up", ESC + "[1;5A", false, 6, kKeyUp},
    {"Down", ESC + "[B", false, 3, kKeyDown},
    {"Right", ESC + "[C", false, 3, kKeyRight},
    {"Left", ESC + "[D", false, 3, kKeyLeft},
    {"Home", ESC + "[H", false, 3, kKeyHome},
    {"VT Home", ESC + "[1~", false, 4, kKeyHome},
    {"rxvt Home", ESC + "[7~", false, 4, kKeyHome},
    {"End", ESC + "[F", false, 3, kKeyEnd},
    {"VT End", ESC + "[4~", false, 4, kKeyEnd},
    {"Delete", ESC + "[3~", false, 4, kKeyDel},
    {"Ctrl-Delete is Delete", ESC + "[3;5~", false, 6, kKeyDel},
    {"keypad 8 in application mode steers north", ESC + "Ox", false, 3, "8"},
    {"keypad Enter in application mode", ESC + "OM", false, 3, "\r"},
    {"Alt-X", ESC + "x", false, 2, altKeyText(45), 45},
    {"Alt-Shift-X is Alt-X", ESC + "X", false, 2, altKeyText(45), 45},
    {"Alt-R", ESC + "r", false, 2, altKeyText(19), 19},
    {"Alt-H", ESC + "h", false, 2, altKeyText(35), 35},
    {"Alt-J", ESC + "j", false, 2, altKeyText(36), 36},
    {"Alt-C", ESC + "c", false, 2, altKeyText(46), 46},
    {"Alt-minus", ESC + "-", false, 2, altKeyText(130), 130},
    {"Alt-equals", ESC + "=", false, 2, altKeyText(131), 131},
    {"ESC alone when nothing follows", ESC, true, 1, ESC},
    {"ESC may begin a longer key", ESC, false, 0, NONE},
    {"an unfinished sequence waits", ESC + "[2", false, 0, NONE},
    {"an unfinished sequence that stays so is dropped", ESC + "[2", true, 3, NONE},
    {"ESC O with nothing after is Alt-O", ESC + "O", true, 2, altKeyText(24), 24},
    {"an unknown sequence is dropped whole", ESC + "[99~x", false, 5, NONE},
    {"ESC ESC: the first is Escape", ESC + ESC + "[A", false, 1, ESC},
    {"ESC and Enter: the ESC is Escape", ESC + "\r", false, 1, ESC},
    {"only the first key is taken", "a" + ESC + "[A", false, 1, "a"},
    {"UTF-8 e acute is CP437 130", "\xc3\xa9", false, 2, "\x82"},
    {"UTF-8 box corner is CP437 201", "\xe2\x95\x94", false, 3, "\xc9"},
    {"UTF-8 without a CP437 glyph is dropped", "\xe2\x82\xac", false, 3, NONE},
    {"half a UTF-8 character waits", "\xc3", false, 0, NONE},
    {"a stray continuation byte is dropped", "\x80", false, 1, NONE},
    {"NUL would pose as an extended key: dropped", std::string(1, '\0'), false, 1, NONE},
    {"a runaway sequence is bounded", ESC + "[" + std::string(40, '1'), false, 16, NONE},
};

TEST(DecodeLocalKey, TerminalSequencesBecomePcKeys) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.reason);
    const DecodedKey decoded = decodeLocalKey(c.bytes, c.final);
    EXPECT_EQ(decoded.consumed, c.consumed);
    EXPECT_EQ(decoded.key.key.empty() ? NONE : decoded.key.key, c.key);
    EXPECT_EQ(decoded.key.alt, c.altScan != 0);
    EXPECT_EQ(decoded.key.scanCode, c.altScan);
  }
}

// Whatever a terminal sends: with nothing more coming every byte is used up,
// a key is one byte or NUL plus a scan code, and only ESC makes an Alt key.
TEST(DecodeLocalKey, AnyBytesDecodeToWellFormedKeys) {
  // The fixed seed makes a failing sequence come back on the next run.
  std::mt19937 random(7);
  const std::string alphabet = ESC + "[O~;0123456789ABCDPQRSxhj\r\x7f\xc3\xa9\xe2\x95\x80";
  std::uniform_int_distribution<int> length(0, 11);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int n = length(random); n >= 0; --n) bytes += alphabet[pick(random)];
    SCOPED_TRACE(::testing::PrintToString(bytes));
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const DecodedKey decoded = decodeLocalKey(rest, true);
      // With nothing more coming, a result of 0 would keep this loop running for ever, and one
      // beyond the rest would make remove_prefix undefined; both checks therefore stop the test
      // instead of only noting the failure.
      ASSERT_GE(decoded.consumed, 1u);
      ASSERT_LE(decoded.consumed, rest.size());
      const std::string& key = decoded.key.key;
      ASSERT_LE(key.size(), 2u);
      if (key.size() == 2) {
        EXPECT_EQ(key[0], '\0');
      }
      if (key.size() == 1) {
        EXPECT_NE(key[0], '\0');
      }
      if (decoded.key.alt) {
        EXPECT_EQ(rest[0], '\x1b');
      }
      rest.remove_prefix(decoded.consumed);
    }
  }
}

// The sysop's side of a pseudo-terminal: the test types on the master.
class TerminalSysopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&keyboard_, &device_, nullptr, nullptr, nullptr), 0);
    // Saved before the terminal object exists, because that object switches the device to raw
    // mode; these are the settings it must put back.
    ASSERT_EQ(::tcgetattr(device_, &before_), 0);
    terminal_ = std::make_unique<TerminalSysop>(device_, device_, before_);
    shown();  // the alternate screen
  }
  void TearDown() override {
    // The terminal goes first, while the descriptor it was given is still open.
    terminal_.reset();
    ::close(keyboard_);
    ::close(device_);
  }
  // The keys the terminal decodes from what is typed.
  std::vector<LocalKey> keysFrom(std::string_view typed, std::size_t count) {
    writeBytes(keyboard_, typed);
    std::vector<LocalKey> keys;
    while (keys.size() < count) {
      pollfd p{terminal_->pollFd(), POLLIN, 0};
      // keyWaiting is asked before poll, since bytes the terminal has already read no longer make
      // the descriptor ready. Two seconds without input end the loop with fewer keys than asked
      // for, so callers check the size before they index.
      if (!terminal_->keyWaiting() && ::poll(&p, 1, 2000) <= 0) break;
      while (terminal_->keyWaiting()) keys.push_back(terminal_->readKey());
    }
    return keys;
  }
  // What the terminal has written to its screen since the last call: all
  // that comes before a pause in the output.
  std::string shown() {
    std::string all;
    char chunk[4096];
    // 100 ms of silence counts as the end of the output, so each call costs at least that long.
    for (pollfd p{keyboard_, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {
      const ssize_t n = ::read(keyboard_, chunk, sizeof chunk);
      if (n <= 0) break;
      all.append(chunk, static_cast<std::size_t>(n));
    }
    return all;
  }
  termios now() const {
    termios t{};
    ::tcgetattr(device_, &t);
    return t;
  }

  // keyboard_ is the master end: writing to it types, reading from it gives what the terminal
  // drew. device_ is the end TerminalSysop uses for both input and output.
  int keyboard_ = -1, device_ = -1;
  termios before_{};
  std::unique_ptr<TerminalSysop> terminal_;
};

TEST_F(TerminalSysopTest, KeysComeOutInOrderAsPcKeys) {
  const auto keys = keysFrom("a" + ESC + "OP" + ESC + "x" + ESC + "[A" + "\x03", 5);
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].key, "a");
  EXPECT_EQ(keys[1].key, kKeyF1);
  EXPECT_TRUE(keys[2].alt);
  EXPECT_EQ(keys[2].scanCode, 45);
  EXPECT_EQ(keys[3].key, kKeyUp);
  EXPECT_EQ(keys[4].key, "\x03") << "Ctrl-C is a key, not a signal";
  EXPECT_FALSE(terminal_->keyWaiting());
}

// A game looks for keys at every print: those looks leave the keyboard
// alone once a wait has said it was quiet, and the first look after a wait
// that found it readable reads it. A key typed meanwhile stays on the
// descriptor, where the next wait sees it at once.
TEST_F(TerminalSysopTest, TheKeyboardIsReadOnceForEachWaitThatFoundKeys) {
  const auto waitAsTheDoorDoes = [this](int ms) {
    pollfd p{terminal_->pollFd(), POLLIN, 0};
    terminal_->notePolled(::poll(&p, 1, ms) != 0);
  };
  waitAsTheDoorDoes(0);
  EXPECT_FALSE(terminal_->keyWaiting());
  for (const char* key : {"a", "b"}) {
    SCOPED_TRACE(key);
    writeBytes(keyboard_, key);
    pollfd p{keyboard_, POLLOUT, 0};
    ::poll(&p, 1, 100);
    EXPECT_FALSE(terminal_->keyWaiting()) << "a look between waits read the keyboard";
    waitAsTheDoorDoes(2000);
    ASSERT_TRUE(terminal_->keyWaiting());
    EXPECT_EQ(terminal_->readKey().key, key);
    EXPECT_FALSE(terminal_->keyWaiting());
  }
}

TEST_F(TerminalSysopTest, EscapeAloneIsTheEscapeKey) {
  // A lone ESC may be the start of a longer key, so it comes out only once the terminal has given
  // up waiting for the rest, and that must happen within the two seconds keysFrom allows.
  const auto keys = keysFrom(ESC, 1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, ESC);
  EXPECT_FALSE(keys[0].alt);
}

TEST_F(TerminalSysopTest, RawWhileTheDoorRunsAndPutBackAfter) {
  // With ICANON set, keys would arrive only after Enter; with ECHO, typing would write over the
  // drawn screen; with ISIG, Ctrl-C would raise a signal instead of being read.
  EXPECT_EQ(now().c_lflag & (ICANON | ECHO | ISIG), 0u);
  terminal_->restore();
  EXPECT_EQ(now().c_lflag, before_.c_lflag);
  EXPECT_EQ(now().c_iflag, before_.c_iflag);
  EXPECT_NE(shown().find("\x1b[?1049l"), std::string::npos) << "the sysop's own screen is back";
  EXPECT_FALSE(terminal_->keyWaiting());
  // poll ignores a negative descriptor, so a restored terminal can stay in the set the door waits
  // on without waking it.
  EXPECT_EQ(terminal_->pollFd(), -1);
}

TEST_F(TerminalSysopTest, PresentSendsOnlyWhatChanged) {
  Screen first;
  first.at(1, 1).character = 'T';
  terminal_->present(first);
  EXPECT_NE(shown().find("\x1b[2J"), std::string::npos) << "the first frame is drawn whole";
  terminal_->present(first);
  EXPECT_EQ(shown(), "");
  Screen second = first;
  second.at(24, 10) = Cell{'*', 0x1b};
  terminal_->present(second);
  // One changed cell must produce exactly the difference between the two frames, with no clear
  // screen and no repeated cells.
  EXPECT_EQ(shown(), renderScreenDiff(first, second));
}

// A sysop's remote login that stalls: frames are dropped, not waited
// for (a blocking write here would hang the caller's game with it), and the
// screen is drawn whole once the terminal takes bytes again.
TEST_F(TerminalSysopTest, AScreenThatTakesNothingDoesNotHoldTheDoorUp) {
  Screen a, b;
  a.cells.fill(Cell{'A', 0x1f});
  b.cells.fill(Cell{'B', 0x4e});
  // Nobody reads the master during the loop. Every cell differs from one frame to the next, so
  // each frame has to send the whole screen, and 200 of them are far more than the pseudo-terminal
  // holds.
  for (int i = 0; i < 200; ++i) terminal_->present(i % 2 ? a : b);
  shown();  // the login comes back and reads what is there
  // The last frame of the loop (i = 199, odd) was also a. If a dropped frame were remembered as
  // drawn, this call would find no difference and send nothing.
  terminal_->present(a);
  const std::string frame = shown();
  EXPECT_NE(frame.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(frame.find("AAAA"), std::string::npos);
}

TEST_F(TerminalSysopTest, ShellRunsCookedAndTheDoorTakesTheTerminalBack) {
  const testing::TempDir dir("tav-shell-");
  const std::string shell = dir.dir() + "sysop-shell";
  // The blank in front of icanon matters: stty writes -icanon when the mode is off, and that would
  // match without it. The 42 is computed, so it shows that the script ran and was not merely
  // printed. The temporary stream closes at the end of this statement, so the script is complete
  // before it is started.
  std::ofstream(shell) << "#!/bin/sh\nstty -a | grep -q ' icanon' && echo cooked-$((6*7))\n";
  ::chmod(shell.c_str(), 0755);
  const char* oldShell = std::getenv("SHELL");
  // Copied because setenv may invalidate the pointer from getenv; afterwards oldShell only tells
  // whether the variable was set.
  const std::string saved = oldShell ? oldShell : "";
  ::setenv("SHELL", shell.c_str(), 1);
  // Draws a frame and takes its output away first, so that what shown() returns after the shell is
  // not this first drawing.
  terminal_->present(Screen{});
  shown();
  terminal_->runShell();
  // The CR comes from the terminal's cooked output, which turns the script's line feed into CR LF.
  EXPECT_NE(shown().find("cooked-42\r\n"), std::string::npos);
  EXPECT_EQ(now().c_lflag & (ICANON | ECHO | ISIG), 0u);
  // The same blank screen as before the shell, so a plain comparison of frames would send nothing;
  // the terminal must forget what it had drawn.
  terminal_->present(Screen{});
  EXPECT_NE(shown().find("\x1b[2J"), std::string::npos) << "the shell's screen is redrawn";
  // The environment belongs to the whole test process, so a SHELL that was not set before is
  // removed again, not left empty.
  if (oldShell)
    ::setenv("SHELL", saved.c_str(), 1);
  else
    ::unsetenv("SHELL");
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

// Columns come first here, rows first in winsize. Both ends of a pseudo-terminal share one size,
// so setting it on the master changes what the terminal sees on its own end.
void resize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(::ioctl(fd, TIOCSWINSZ, &size), 0);
}

// A window of 80 x 24 would fold the status rows into the radar: it says so
// once, in place of the screen, and the screen is back whole when it grows.
TEST_F(TerminalSysopTest, AWindowTooSmallSaysSoUntilItGrows) {
  Screen screen;
  // Written to row 25, the one row a window of 24 cannot show, so finding this text proves that
  // the full screen was drawn.
  const std::string status = "Local Mode";
  for (std::size_t i = 0; i < status.size(); ++i)
    screen.at(25, 1 + static_cast<int>(i)).character = static_cast<std::uint8_t>(status[i]);
  resize(keyboard_, 80, 24);
  terminal_->present(screen);
  const std::string notice = shown();
  EXPECT_NE(notice.find("This window is 80 x 24;"), std::string::npos) << notice;
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_EQ(notice.find("Local Mode"), std::string::npos) << "no broken screen";
  terminal_->present(screen);
  EXPECT_EQ(shown(), "") << "said once, not at every frame";
  resize(keyboard_, 100, 30);
  // The screen has not changed since the last call, only the window has; the notice took its
  // place, so it must be drawn whole and not compared with the earlier frame.
  terminal_->present(screen);
  const std::string frame = shown();
  EXPECT_NE(frame.find("\x1b[2J"), std::string::npos) << "drawn whole";
  EXPECT_NE(frame.find("Local Mode"), std::string::npos);
}

TEST(LocalGlyphs, FollowTheLocaleAsSetlocaleReadsIt) {
  struct Case {
    // In order of precedence: the first that is set and not empty decides alone. In the last case
    // LC_ALL is empty and is passed over, and LC_CTYPE gives ASCII although LANG names UTF-8.
    const char *all, *ctype, *lang;
    LocalGlyphs want;
    const char* why;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", LocalGlyphs::kUtf8, "LANG alone"},
      {nullptr, nullptr, "C.utf8", LocalGlyphs::kUtf8, "utf8 in any spelling"},
      {nullptr, nullptr, "C", LocalGlyphs::kAscii, "the C locale"},
      {nullptr, nullptr, nullptr, LocalGlyphs::kAscii, "no locale at all"},
      {"POSIX", nullptr, "en_US.UTF-8", LocalGlyphs::kAscii, "LC_ALL wins"},
      {"", "de_DE.ISO-8859-1", "en_US.UTF-8", LocalGlyphs::kAscii, "then LC_CTYPE; empty is unset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(glyphsForLocale(c.all, c.ctype, c.lang), c.want);
  }
}

}  // namespace
}  // namespace tav
