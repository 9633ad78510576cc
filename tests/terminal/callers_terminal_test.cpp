// The door as callers see it in their own terminal programs: SyncTERM (the
// BBS callers' terminal, its curses output) and Debian's telnet in a UTF-8
// terminal, each in a private tmux, call a small board of this test's own,
// which hands tavrel a DOOR32.SYS socket and relays the connection. At each
// step of a scripted session the pane, captured with `tmux capture-pane -e`,
// must show cell for cell (character, colours, cursor) what a terminal of
// the caller's size (libvterm) makes of the very bytes the door sent; where
// the door redraws compactly, also what the door's own model of the
// caller's terminal makes of them, the screen it meant.
//
// Run by `make test-terminal` (scripts/test-terminal.sh), which builds
// SyncTERM and names it in TAVREL_SYNCTERM; never by ctest.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "e2e/game_call.h"
#include "support/sample_drop_files.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::appendUtf8;
using tav::e2e::BbsTerminalFeed;
using tav::e2e::DoorDirectory;
using tav::e2e::kCp437;
using tav::e2e::SteadyClock;
using tav::e2e::TelnetReader;

constexpr int kSocketHandle = 7;  // as a board passes it on
constexpr auto kScreenWait = 30s;
const char* const kPressAnyKey = "Press any key to continue";
constexpr std::size_t kPiecesShown = 12;  // of the bytes relayed, when a step fails

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its standard output.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  ::pclose(pipe);
  return out;
}

// ---------------------------------------------------------------------------

/// One cell as a terminal shows it: the character and the PC colours
/// (foreground 0-15, background 0-7).
struct ShownCell {
  char32_t character = U' ';
  int foreground = 7, background = 0;
};

/// A whole screen and its cursor (1-based).
struct ShownScreen {
  int rows = 25;
  std::vector<ShownCell> cells = std::vector<ShownCell>(25 * 80);
  int cursorRow = 1, cursorColumn = 1;
  ShownCell& at(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  const ShownCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  std::string text(int row) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) appendUtf8(out, at(row, c).character);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  std::string dump() const {
    std::string out;
    for (int r = 1; r <= rows; ++r) out += std::to_string(r) + "|" + text(r) + "\n";
    return out + "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorColumn) + "\n";
  }
};

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SyncTERM's font draws 0x7C as the PC font's broken bar: the same cell.
char32_t sameGlyph(char32_t c) { return c == U'\u00A6' ? U'|' : c; }

// Two cells a caller cannot tell apart: the same glyph in the same colours,
// or two blanks on the same background (a blank's foreground is unseen).
bool looksTheSame(const ShownCell& a, const ShownCell& b) {
  const bool blankA = a.character == U' ' || a.character == U'\u00A0';
  const bool blankB = b.character == U' ' || b.character == U'\u00A0';
  if (blankA && blankB) return a.background == b.background;
  return sameGlyph(a.character) == sameGlyph(b.character) && a.foreground == b.foreground &&
         a.background == b.background;
}

/// The rows on which two screens differ, and the cursor; empty when the
/// caller could not tell them apart.
std::string differences(const ShownScreen& shown, const ShownScreen& want) {
  std::string report;
  for (int r = 1; r <= want.rows; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const ShownCell &a = shown.at(r, c), &b = want.at(r, c);
      if (looksTheSame(a, b)) continue;
      std::string glyphs;
      appendUtf8(glyphs, a.character);
      glyphs += "/";
      appendUtf8(glyphs, b.character);
      report += "row " + std::to_string(r) + " column " + std::to_string(c) + ": shown " + glyphs +
                " colours " + std::to_string(a.foreground) + "/" + std::to_string(a.background) +
                " against " + std::to_string(b.foreground) + "/" + std::to_string(b.background) +
                "\n  shown: [" + shown.text(r) + "]\n  want:  [" + want.text(r) + "]\n";
      break;
    }
  }
  if (shown.cursorRow != want.cursorRow || shown.cursorColumn != want.cursorColumn)
    report += "cursor shown at " + std::to_string(shown.cursorRow) + "," +
              std::to_string(shown.cursorColumn) + ", want " + std::to_string(want.cursorRow) +
              "," + std::to_string(want.cursorColumn) + "\n";
  return report;
}

// ---------------------------------------------------------------------------

/// The reference: libvterm at the caller's size, fed the door's bytes.
class Reference {
 public:
  explicit Reference(int rows) : vt_(vterm_new(rows, 80)), rows_(rows) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void feed(std::string_view utf8) { vterm_input_write(vt_, utf8.data(), utf8.size()); }

  ShownScreen screen() const {
    ShownScreen out;
    out.rows = rows_;
    for (int r = 1; r <= rows_; ++r)
      for (int c = 1; c <= 80; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
        ShownCell& shown = out.at(r, c);
        shown.character = cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
        const auto pc = [](const VTermColor& colour, int fallback) {
          if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
          const int index = colour.indexed.idx;
          return index < 16 ? kAnsiToPc[index & 7] + (index & 8) : -1;
        };
        shown.foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc(cell.fg, 7);
        if (cell.attrs.bold && shown.foreground >= 0 && shown.foreground < 8) shown.foreground += 8;
        shown.background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc(cell.bg, 0) & 7;
        if (cell.attrs.reverse) std::swap(shown.foreground, shown.background);
      }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    out.cursorRow = cursor.row + 1;
    out.cursorColumn = std::min(cursor.col + 1, 80);
    return out;
  }

 private:
  VTerm* vt_;
  int rows_;
  VTermScreen* screen_;
};

// ---------------------------------------------------------------------------

/// A board of the test's own: it takes one telnet caller on a loopback
/// port, starts tavrel with a DOOR32.SYS that names a socket, and relays
/// between the two, keeping every byte the door sent.
class SmallBoard {
 public:
  SmallBoard() {
    ::signal(SIGPIPE, SIG_IGN);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SmallBoard() {
    if (door_ > 0) {
      ::kill(door_, SIGKILL);
      ::waitpid(door_, nullptr, 0);
    }
    for (int fd : {listener_, caller_, doorLine_})
      if (fd >= 0) ::close(fd);
  }
  SmallBoard(const SmallBoard&) = delete;
  SmallBoard& operator=(const SmallBoard&) = delete;

  int port() const { return port_; }
  const std::string& sent() const { return sent_; }

  /// The last `count` pieces relayed, oldest first, one a line: when (ms
  /// since the door started), which way, and the bytes with controls escaped.
  std::string lastRelayed(std::size_t count) const {
    std::string out;
    for (std::size_t i = relayed_.size() > count ? relayed_.size() - count : 0; i < relayed_.size();
         ++i) {
      const Piece& piece = relayed_[i];
      out += std::to_string(piece.at.count()) + (piece.fromCaller ? " caller> " : " door> ");
      for (const char c : piece.bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
          out += c;
        } else {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
          out += escaped;
        }
      }
      out += "\n";
    }
    return out;
  }

  /// Waits for the caller and starts the door for them.
  bool answer(const DoorDirectory& dir, const std::vector<std::string>& options) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return false;
    caller_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    int pair[2];
    if (caller_ < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      return false;
    const std::string dropFile =
        dir.writeDropFile("DOOR32.SYS", tav::testing::sampleDoor32(kSocketHandle));
    started_ = SteadyClock::now();
    door_ = ::fork();
    if (door_ == 0) {
      ::setsid();
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(pair[1], kSocketHandle);
      ::fcntl(kSocketHandle, F_SETFD, 0);
      ::setenv("TAVREL_SEED", "1", 1);
      ::unsetenv("TAVREL_CHARSET");
      ::unsetenv("TAVREL_LINE");
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      std::vector<std::string> arguments{"tavrel"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back(dropFile);
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(TAV_BINARY_DIR "/tavrel", argv.data());
      ::_exit(127);
    }
    ::close(pair[1]);
    doorLine_ = pair[0];
    return door_ > 0;
  }

  /// Relays what either side sent within `slice`; false when nothing came.
  bool relay(std::chrono::milliseconds slice) {
    if (caller_ < 0 || doorLine_ < 0) return false;
    pollfd p[2] = {{caller_, POLLIN, 0}, {doorLine_, POLLIN, 0}};
    if (::poll(p, 2, static_cast<int>(slice.count())) <= 0) return false;
    bool any = false;
    char chunk[8192];
    if (p[1].revents) {
      const ssize_t n = ::read(doorLine_, chunk, sizeof chunk);
      if (n > 0) {
        sent_.append(chunk, static_cast<std::size_t>(n));
        note(false, std::string_view(chunk, static_cast<std::size_t>(n)));
        writeAll(caller_, std::string_view(chunk, static_cast<std::size_t>(n)));
        any = true;
      } else {
        ::shutdown(caller_, SHUT_WR);  // the door has ended: the board lets the caller go
        ::close(doorLine_);
        doorLine_ = -1;
      }
    }
    if (p[0].revents && doorLine_ >= 0) {
      const ssize_t n = ::read(caller_, chunk, sizeof chunk);
      if (n > 0) {
        note(true, std::string_view(chunk, static_cast<std::size_t>(n)));
        writeAll(doorLine_, std::string_view(chunk, static_cast<std::size_t>(n)));
        any = true;
      } else {
        ::shutdown(doorLine_, SHUT_WR);
      }
    }
    return any;
  }

  /// True once the door has ended by itself (status in *status).
  bool doorEnded(int* status) {
    if (door_ <= 0) return true;
    if (::waitpid(door_, status, WNOHANG) != door_) return false;
    door_ = -1;
    return true;
  }

 private:
  static void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void note(bool fromCaller, std::string_view bytes) {
    relayed_.push_back(
        {std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started_),
         fromCaller, std::string(bytes)});
  }

  struct Piece {
    std::chrono::milliseconds at;
    bool fromCaller;
    std::string bytes;
  };
  int listener_ = -1, caller_ = -1, doorLine_ = -1;
  int port_ = 0;
  pid_t door_ = -1;
  std::string sent_;
  SteadyClock::time_point started_ = SteadyClock::now();
  std::vector<Piece> relayed_;
};

// ---------------------------------------------------------------------------

/// A private tmux server (its own socket name) with one pane of 80 x rows
/// running the caller's terminal program.
class TmuxPane {
 public:
  TmuxPane(const std::string& command, int rows, bool utf8)
      : server_("tavrel-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_)) {
    run(tmux() + (utf8 ? " -u" : "") + " -f /dev/null new-session -d -x 80 -y " +
        std::to_string(rows) + " -s caller " + quoted(command) + " 2>&1");
    run(tmux() + " set-option -g remain-on-exit on 2>&1");
  }
  ~TmuxPane() { run(tmux() + " kill-server 2>/dev/null"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  /// Types `keys` as the caller, one byte after another as written.
  void type(const std::string& keys) {
    for (const char key : keys) {
      if (key == '\r')
        run(tmux() + " send-keys -t caller Enter");
      else
        run(tmux() + " send-keys -t caller -l " + quoted(std::string(1, key)));
    }
  }

  /// The pane as the caller sees it: its first `rows` rows.
  ShownScreen capture(int rows) const {
    ShownScreen out;
    out.rows = rows;
    const std::string text = run(tmux() + " capture-pane -e -p -N -t caller");
    parse(text, out);
    const std::string cursor =
        run(tmux() + " display-message -p -t caller '#{cursor_x} #{cursor_y}'");
    int x = 0, y = 0;
    if (std::sscanf(cursor.c_str(), "%d %d", &x, &y) == 2) {
      out.cursorColumn = x + 1;
      out.cursorRow = y + 1;
    }
    return out;
  }

 private:
  std::string tmux() const { return "tmux -L " + server_; }

  // The SGR of capture-pane -e and UTF-8 text, row by row.
  static void parse(const std::string& text, ShownScreen& out) {
    int row = 1, column = 1, foreground = 7, background = 0;
    bool bold = false, reverse = false;
    const auto colour = [&] { return foreground < 8 && bold ? foreground + 8 : foreground; };
    for (std::size_t i = 0; i < text.size() && row <= out.rows;) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == '\n') {
        ++row;
        column = 1;
        ++i;
        continue;
      }
      if (byte == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) ++end;
        if (end < text.size() && text[end] == 'm')
          sgr(text.substr(i + 2, end - i - 2), foreground, background, bold, reverse);
        i = end + 1;
        continue;
      }
      char32_t c = byte;
      int length = 1;
      if (byte >= 0xF0)
        c = byte & 0x07, length = 4;
      else if (byte >= 0xE0)
        c = byte & 0x0F, length = 3;
      else if (byte >= 0xC0)
        c = byte & 0x1F, length = 2;
      for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
      i += static_cast<std::size_t>(length);
      ShownCell cell{c, colour(), background};
      if (reverse) std::swap(cell.foreground, cell.background);
      if (column <= 80) out.at(row, column) = cell;
      ++column;
    }
  }

  static void sgr(const std::string& parameters, int& foreground, int& background, bool& bold,
                  bool& reverse) {
    std::vector<int> values;
    std::string number;
    for (const char c : parameters + ";") {
      if (c == ';' || c == ':') {
        values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        number.clear();
      } else {
        number += c;
      }
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int v = values[k];
      if (v == 0) foreground = 7, background = 0, bold = reverse = false;
      if (v == 1) bold = true;
      if (v == 22) bold = false;
      if (v == 7) reverse = true;
      if (v == 27) reverse = false;
      if (v >= 30 && v <= 37) foreground = kAnsiToPc[v - 30];
      if (v == 39) foreground = 7;
      if (v >= 40 && v <= 47) background = kAnsiToPc[v - 40];
      if (v == 49) background = 0;
      if (v >= 90 && v <= 97) foreground = kAnsiToPc[v - 90] + 8;
      if (v >= 100 && v <= 107) background = kAnsiToPc[v - 100];
      if ((v == 38 || v == 48) && k + 2 < values.size() && values[k + 1] == 5) {
        const int index = values[k + 2];
        const int pc = index < 16 ? kAnsiToPc[index & 7] + (index & 8) : 7;
        (v == 38 ? foreground : background) = v == 38 ? pc : pc & 7;
        k += 2;
      }
    }
  }

  static inline int serial_ = 0;
  std::string server_;
};

// ---------------------------------------------------------------------------

/// How a caller reaches the board: the terminal program, its height, and
/// what the door is told about its character set.
struct Route {
  const char* name;
  /// The pane's command for the board's port.
  std::function<std::string(int port)> command;
  int paneRows;    // the tmux pane
  int callerRows;  // what the caller's terminal gives the board
  std::vector<std::string> doorOptions;
  bool utf8Door;  // the door sends UTF-8 (else CP437 for a BBS font)
};

class CallerSession {
 public:
  CallerSession(const Route& route, SmallBoard& board, TmuxPane& pane)
      : route_(route),
        board_(board),
        pane_(pane),
        reference_(route.callerRows),
        modelled_(!route.utf8Door && std::find(route.doorOptions.begin(), route.doorOptions.end(),
                                               "--redraw=compact") != route.doorOptions.end()) {
    meant_.reset(route.callerRows, false);
    meant_.setFormFeedKeepsColour(true);  // as ANSI-BBS terminals clear
  }

  /// The reference screen after every byte relayed so far.
  ShownScreen want() {
    const std::string fresh = board_.sent().substr(fed_);
    fed_ = board_.sent().size();
    const std::string data = telnet_.data(fresh);
    reference_.feed(route_.utf8Door ? data : bbsFeed_(data));
    if (modelled_) meant_.feed(data);
    return reference_.screen();
  }

  /// What a door that redraws compactly meant the caller to see: the
  /// screen of its own model of the caller's terminal, fed the same bytes
  /// (it plans every update by that model, and never lets the caller
  /// scroll).
  ShownScreen meant() const {
    ShownScreen out;
    out.rows = route_.callerRows;
    for (int r = 1; r <= out.rows; ++r)
      for (int c = 1; c <= 80; ++c) {
        const tav::Cell& cell = meant_.screen().at(r, c);
        out.at(r, c) = {kCp437[cell.character], cell.attribute & 0x0F, (cell.attribute >> 4) & 7};
      }
    out.cursorRow = meant_.row();
    out.cursorColumn = meant_.column();
    return out;
  }

  /// Relays until the reference shows `text` (or, with `shown` false, no
  /// longer shows it).
  bool waitFor(const std::string& text, bool shown = true) {
    for (const auto end = SteadyClock::now() + kScreenWait; SteadyClock::now() < end;) {
      const ShownScreen screen = want();
      bool found = false;
      for (int r = 1; r <= screen.rows; ++r)
        found = found || screen.text(r).find(text) != std::string::npos;
      if (found == shown) return true;
      board_.relay(50ms);
    }
    return false;
  }

  /// Relays until the pane shows what the reference does; the differences
  /// of the last look when it never did.
  std::string compare(const std::string& where) {
    std::string last;
    for (const auto end = SteadyClock::now() + kScreenWait; SteadyClock::now() < end;) {
      while (board_.relay(100ms)) {
      }
      const ShownScreen wanted = want();
      const ShownScreen shown = pane_.capture(route_.callerRows);
      last = differences(shown, wanted);
      if (last.empty() && modelled_) {
        const ShownScreen door = meant();
        last = differences(shown, door);
        if (!last.empty())
          last = "against what the door meant:\n" + last + "meant:\n" + door.dump();
      }
      if (last.empty()) return {};
      last += "shown:\n" + shown.dump() + "want:\n" + wanted.dump();
    }
    return where + ":\n" + last;
  }

  /// The pane's row holding `text`, checked to hold nothing else.
  std::string promptAlone(const std::string& text) {
    const ShownScreen shown = pane_.capture(route_.callerRows);
    for (int r = 1; r <= shown.rows; ++r) {
      std::string row = shown.text(r);
      if (row.find(text) == std::string::npos) continue;
      row.erase(0, row.find_first_not_of(' '));
      if (row != text) return "the row of \"" + text + "\" holds more: [" + row + "]";
      for (int below = r + 1; below <= shown.rows; ++below)
        if (!shown.text(below).empty()) return "text under \"" + text + "\"\n" + shown.dump();
      return {};
    }
    return "no \"" + text + "\" shown\n" + shown.dump();
  }

  void type(const std::string& keys) { pane_.type(keys); }

 private:
  const Route& route_;
  SmallBoard& board_;
  TmuxPane& pane_;
  Reference reference_;
  TelnetReader telnet_;
  BbsTerminalFeed bbsFeed_;
  bool modelled_;  // a CP437 caller redrawn compactly: the door's model is checked too
  tav::Emulator meant_;
  std::size_t fed_ = 0;
};

std::string syncterm() {
  const char* path = std::getenv("TAVREL_SYNCTERM");
  return path ? path : "";
}

// Title and Control Room, the three pages of the instructions to their end,
// a game at level 1 and one at level 4 with commands, quick help and R, the
// top ten, and the way out.
void playTheSession(const Route& route) {
  DoorDirectory dir;
  SmallBoard board;
  ASSERT_NE(board.port(), 0);
  TmuxPane pane(route.command(board.port()), route.paneRows, route.utf8Door);
  ASSERT_TRUE(board.answer(dir, route.doorOptions)) << "the caller never came";
  CallerSession s(route, board, pane);
  const auto step = [&](const std::string& where, const std::string& keys,
                        const std::string& wait) {
    if (!keys.empty()) s.type(keys);
    ASSERT_TRUE(s.waitFor(wait)) << where << ": no \"" << wait << "\"\n"
                                 << s.want().dump() << "relayed last:\n"
                                 << board.lastRelayed(kPiecesShown);
    EXPECT_EQ(s.compare(where), "") << "relayed last:\n" << board.lastRelayed(kPiecesShown);
  };

  step("the title and the Control Room", "", "uit to");
  step("the instructions, page 1", "I", "More Y/n?");
  EXPECT_EQ(s.promptAlone("More Y/n?"), "");
  step("the instructions, page 2", "\r", "GAME OVER");
  step("the instructions, page 3", "\r", kPressAnyKey);
  EXPECT_EQ(s.promptAlone(kPressAnyKey), "") << "the end of the instructions";
  step("back at the Control Room", " ", "uit to");

  step("the level table", "P", "At which level would you like to play");
  step("level 1: the preview", "1", "Press X to Start Game.");
  // X starts the clock and takes the preview away; a key typed before that
  // is dropped with the typed-ahead input.
  const auto startTheClock = [&] {
    s.type("X");
    ASSERT_TRUE(s.waitFor("Press X to Start Game.", false)) << s.want().dump();
  };
  startTheClock();
  step("level 1: the speed asked", "S", "Enter new speed setting.");
  // Each pass of the command loop first drops the keys typed ahead: H goes
  // in once the speed prompt has gone, as a caller would type it.
  s.type("2");
  ASSERT_TRUE(s.waitFor("Enter new speed setting.", false)) << s.want().dump();
  EXPECT_EQ(s.compare("level 1: the speed taken"), "");
  step("level 1: quick help", "H", "QUICK HELP");
  s.type(" ");
  ASSERT_TRUE(s.waitFor("QUICK HELP", false)) << s.want().dump();
  step("level 1: back from quick help", "", "o On Strike");
  step("level 1: redrawn", "R", "o On Strike");
  step("level 1: on strike, the title again", "G", "uit to");

  step("level 4: the preview", "P4", "Press X to Start Game.");
  startTheClock();
  step("level 4: which aircraft to turn", "T", "Which aircraft do you wish to turn");
  s.type("1");
  s.type("8");
  ASSERT_TRUE(s.waitFor("Which aircraft do you wish to turn", false)) << s.want().dump();
  step("level 4: turned", "", "o On Strike");
  step("level 4: on strike, the title again", "G", "uit to");

  step("the top ten", "T", kPressAnyKey);
  EXPECT_EQ(s.promptAlone(kPressAnyKey), "") << "the top ten";
  step("back at the Control Room", " ", "uit to");
  step("the top ten on the way out", "Q", kPressAnyKey);
  s.type(" ");
  int status = -1;
  const auto end = SteadyClock::now() + kScreenWait;
  while (!board.doorEnded(&status) && SteadyClock::now() < end) board.relay(50ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // A box line, as UTF-8 (U+2502) or as the CP437 byte: the character set
  // the door chose (auto: from the terminal's answer) is the one wanted.
  const bool utf8Sent = board.sent().find("\xe2\x94\x82") != std::string::npos;
  EXPECT_EQ(utf8Sent, route.utf8Door) << "the door spoke the wrong character set";
  EXPECT_EQ(board.sent().find('\xb3') == std::string::npos, route.utf8Door);
  // SyncTERM offers BINARY both ways; the door takes it.
  if (std::string(route.name).rfind("SyncTERM", 0) == 0) {
    EXPECT_NE(board.sent().find("\xff\xfb\x00"), std::string::npos) << "IAC WILL BINARY";
    EXPECT_NE(board.sent().find("\xff\xfd\x00"), std::string::npos) << "IAC DO BINARY";
  }
}

std::string synctermCommand(int port, bool statusLine) {
  // A home of its own: no dialling directory or settings of the user's.
  static const tav::testing::TempDir home("tavrel-syncterm-home-");
  return "HOME=" + quoted(home.path().string()) + " " + quoted(syncterm()) + " -iC -q" +
         (statusLine ? "" : " -c") + " telnet://127.0.0.1:" + std::to_string(port);
}

std::string telnetCommand(int port) {
  return "LANG=C.UTF-8 LC_ALL=C.UTF-8 telnet 127.0.0.1 " + std::to_string(port);
}

// gtest names the route, not its bytes.
void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

class CallersTerminal : public ::testing::TestWithParam<Route> {};

TEST_P(CallersTerminal, ShowsWhatTheDoorSent) {
  const Route& route = GetParam();
  if (std::string(route.name).rfind("SyncTERM", 0) == 0 && syncterm().empty())
    GTEST_SKIP() << "TAVREL_SYNCTERM names no SyncTERM (make test-terminal builds one)";
  playTheSession(route);
}

const Route kRoutes[] = {
    {"SyncTERM25", [](int port) { return synctermCommand(port, false); }, 25, 25, {}, false},
    {"SyncTERM24StatusLine",
     [](int port) { return synctermCommand(port, true); },
     25,
     24,
     {},
     false},
    {"TelnetUtf8_25", telnetCommand, 25, 25, {"--charset=utf8"}, true},
    {"TelnetUtf8_24", telnetCommand, 24, 24, {"--charset=utf8"}, true},
    {"SyncTERMAuto",
     [](int port) { return synctermCommand(port, false); },
     25,
     25,
     {"--charset=auto"},
     false},
    // Only the cells that changed, at the drop file's 38400 bit/s, paced.
    {"SyncTERM25Compact",
     [](int port) { return synctermCommand(port, false); },
     25,
     25,
     {"--redraw=compact"},
     false},
    {"SyncTERM24StatusLineCompact",
     [](int port) { return synctermCommand(port, true); },
     25,
     24,
     {"--redraw=compact"},
     false},
    {"TelnetAuto25", telnetCommand, 25, 25, {"--charset=auto"}, true},
    {"TelnetAuto24", telnetCommand, 24, 24, {"--charset=auto"}, true},
};

INSTANTIATE_TEST_SUITE_P(Routes, CallersTerminal, ::testing::ValuesIn(kRoutes),
                         [](const auto& route) { return std::string(route.param.name); });

}  // namespace
