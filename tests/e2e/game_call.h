#pragma once
// A call to the built tavrel as a board places it: a door directory laid
// out as `make install` leaves it, the door started on a pty, on stdio or
// on a telnet socket, and the caller's side read into two screens - a
// terminal that is not ours (libvterm, with a CP437 font as BBS terminals
// have) and our own emulator fed the very same bytes.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/screen/emulator.h"
#include "support/temp_dir.h"

namespace tav::e2e {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Generous: on a loaded machine the door may take a while to get anywhere.
inline constexpr auto kTextWait = std::chrono::seconds(25);

// ---------------------------------------------------------------------------
// CP437 as a BBS terminal's font shows it: the glyphs of the control range
// too, for the door's art uses them as characters.

inline constexpr std::array<char32_t, 256> kCp437 = [] {
  std::array<char32_t, 256> t{};
  for (std::size_t i = 0x20; i < 0x7f; ++i) t[i] = static_cast<char32_t>(i);
  // clang-format off
  constexpr char32_t low[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  // clang-format on
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (std::size_t i = 0; i < 32; ++i) t[i] = low[i];
  t[0x7f] = 0x2302;
  for (std::size_t i = 0; i < 128; ++i) t[0x80 + i] = high[i];
  return t;
}();

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/// What a CP437 ANSI-BBS terminal makes of the door's bytes, as UTF-8 for
/// a UTF-8 terminal: the controls it acts on pass, FF clears the screen and
/// ESC[2J also homes the cursor (as ANSI.SYS and BBS terminals do), NUL and
/// the AVATAR codes an ANSI caller's terminal drops vanish, every other byte
/// is its glyph. A sequence cut by the end of a read waits for the rest.
class BbsTerminalFeed {
 public:
  /// `homeOnClear` false: ESC[2J as VT terminals (xterm, PuTTY) take it,
  /// clearing without moving the cursor.
  explicit BbsTerminalFeed(bool homeOnClear = true) : homeOnClear_(homeOnClear) {}
  std::string operator()(std::string_view bytes) {
    std::string in = pending_ + std::string(bytes), out;
    pending_.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '\x1b' && i + 1 >= in.size()) {
        pending_ = in.substr(i);
        break;
      }
      if (in[i] == '\x1b' && in[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < in.size() && (in[end] < 0x40 || in[end] > 0x7e)) ++end;
        if (end >= in.size()) {
          pending_ = in.substr(i);
          break;
        }
        const std::string sequence = in.substr(i, end - i + 1);
        out += sequence;
        if (homeOnClear_ && sequence == "\x1b[2J") out += "\x1b[H";
        i = end;
        continue;
      }
      glyph(static_cast<std::uint8_t>(in[i]), out);
    }
    return out;
  }

 private:
  static void glyph(std::uint8_t byte, std::string& out) {
    // One line a case: the switch reads as a table.
    // clang-format off
    switch (byte) {
      case 7: case 8: case 9: case 10: case 13: case 27: out += static_cast<char>(byte); break;
      case 12: out += "\x1b[2J\x1b[H"; break;
      case 0: case 22: case 25: break;
      default: appendUtf8(out, kCp437[byte]);
    }
    // clang-format on
  }
  bool homeOnClear_;
  std::string pending_;
};

/// A row as text: UTF-8, trailing blanks cut.
inline std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

/// Row 1-25 of our emulator's screen, read through the same font.
inline std::string emulatorRow(const Emulator& emulator, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    appendUtf8(text, kCp437[emulator.screen().at(row, column).character]);
  return trimmed(text);
}

// ---------------------------------------------------------------------------

/// An 80 x 25 terminal that is not ours, taking UTF-8 (or, with `utf8`
/// false, single bytes as a plain 8-bit terminal does); `rows` makes it
/// taller.
class Terminal {
 public:
  explicit Terminal(bool utf8 = true, int rows = 25) : vt_(vterm_new(rows, 80)), rows_(rows) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &Terminal::collectReply, this);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  /// The cell at row 1-25, column 1-80.
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  /// What the terminal answered to the queries it was fed (a cursor
  /// position report for ESC[6n), emptied by the call.
  std::string takeReplies() { return std::exchange(replies_, {}); }
  /// Row 1-25 (or the taller terminal's last) as UTF-8, trailing blanks cut.
  std::string row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
      appendUtf8(text, cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ');
    }
    return trimmed(text);
  }
  /// The colours a cell shows as PC colour numbers: foreground 0-15 (bold
  /// read as bright, as BBS terminals show it; the terminal's default as 7),
  /// background 0-7 (default 0); -1 for a colour outside the sixteen.
  std::pair<int, int> pcColours(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const auto pc = [](const VTermColor& colour) {
      if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
      const int index = colour.indexed.idx;
      return index < 16 ? kAnsiToPc[index & 7] + (index & 8) : -1;
    };
    int foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc(cell.fg);
    if (cell.attrs.bold && foreground >= 0 && foreground < 8) foreground += 8;
    const int background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc(cell.bg);
    return {foreground, background};
  }
  /// The character a cell shows (a blank for an empty cell).
  char32_t character(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
  }
  /// The row that holds `text`, or 0.
  int find(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool shows(std::string_view text) const { return find(text) != 0; }
  /// Every row, one a line, for failure messages.
  std::string dump() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += std::to_string(r) + "|" + row(r) + "\n";
    return all;
  }

 private:
  static void collectReply(const char* bytes, std::size_t length, void* self) {
    static_cast<Terminal*>(self)->replies_.append(bytes, length);
  }
  VTerm* vt_;
  int rows_;
  VTermScreen* screen_;
  std::string replies_;
};

/// Takes the telnet commands out of what a door sends on a socket, as a
/// client does: IAC IAC is a data 0xFF, option talk and subnegotiation go.
class TelnetReader {
 public:
  std::string data(std::string_view wire) {
    std::string out;
    for (const char ch : wire) step(static_cast<std::uint8_t>(ch), out);
    return out;
  }

 private:
  enum class State { data, iac, option, sub, subIac };
  void step(std::uint8_t b, std::string& out) {
    // One line a case: the switch reads as a table.
    // clang-format off
    switch (state_) {
      case State::data:
        if (b == 0xFF) state_ = State::iac; else out += static_cast<char>(b);
        return;
      case State::iac:
        if (b == 0xFF) out += '\xff';
        state_ = b >= 0xFB && b <= 0xFE ? State::option : b == 0xFA ? State::sub : State::data;
        return;
      case State::option: state_ = State::data; return;
      case State::sub: if (b == 0xFF) state_ = State::subIac; return;
      case State::subIac: state_ = b == 0xF0 ? State::data : State::sub; return;
    }
    // clang-format on
  }
  State state_ = State::data;
};

// ---------------------------------------------------------------------------

/// A door directory as `make install` prepares it, removed afterwards.
class DoorDirectory {
 public:
  DoorDirectory() {
    for (const auto& entry : fs::directory_iterator(TAV_SOURCE_DIR "/data")) {
      const std::string ext = entry.path().extension().string();
      if (entry.path().filename() == "tavrel.cfg" || ext == ".ans" || ext == ".asc")
        fs::copy(entry.path(), path_ / entry.path().filename());
    }
  }
  DoorDirectory(const DoorDirectory&) = delete;
  DoorDirectory& operator=(const DoorDirectory&) = delete;

  const fs::path& path() const { return path_; }
  /// Writes a drop file, CR LF after each line, and returns its path.
  std::string writeDropFile(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream file(path_ / name, std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
    return (path_ / name).string();
  }
  bool has(const std::string& name) const { return fs::is_regular_file(path_ / name); }
  std::string read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  /// The records of a five-field text file such as tavrel.sco: quoted texts
  /// unquoted, a line end read as a comma.
  std::vector<std::vector<std::string>> records(const std::string& name) const {
    std::vector<std::string> fields;
    const std::string text = read(name);
    std::string field;
    bool quoted = false, any = false;
    for (const char ch : text) {
      if (ch == '"') {
        quoted = !quoted;
        any = true;
        continue;
      }
      if (!quoted && (ch == ',' || ch == '\n')) {
        if (any || ch == ',') fields.push_back(field);
        field.clear();
        any = false;
        continue;
      }
      if (ch != '\r' || quoted) {
        field += ch;
        any = true;
      }
    }
    if (any) fields.push_back(field);
    std::vector<std::vector<std::string>> result;
    for (std::size_t i = 0; i + 5 <= fields.size(); i += 5)
      result.emplace_back(fields.begin() + static_cast<long>(i),
                          fields.begin() + static_cast<long>(i + 5));
    return result;
  }
  /// The score record of `name`, if the score file holds one.
  std::optional<std::vector<std::string>> scoreOf(const std::string& name) const {
    const auto all = records("tavrel.sco");
    for (std::size_t i = 2; i < all.size(); ++i)
      if (all[i][0] == name) return all[i];
    return std::nullopt;
  }

 private:
  const testing::TempDir temp_{"tavrel-call-"};
  const fs::path& path_ = temp_.path();
};

// ---------------------------------------------------------------------------

/// How the board hands the caller to the door.
enum class Transport { localPty, stdio, socket };

/// The caller's terminal and what the board adds to the door's start.
struct CallerSetup {
  /// Arguments in front of the drop file (--charset=utf8, ...).
  std::vector<std::string> options{};
  /// Variables set in the door's environment.
  std::vector<std::pair<std::string, std::string>> environment{};
  /// true: a UTF-8 terminal (xterm, PuTTY) that shows the bytes as UTF-8;
  /// false: a BBS terminal with its CP437 font.
  bool utf8 = false;
  /// The terminal answers a cursor position request, as libvterm counts
  /// the columns for the kind of terminal it is.
  bool answersQueries = false;
};

/// The running door and the caller's side of its line.
class Call {
 public:
  static constexpr int kSocketHandle = 7;  // as a board passes it on

  /// Starts tavrel in `dir` with `dropFile` (empty: local play), the seed
  /// fixed so that the game is the same on every run.
  Call(const DoorDirectory& dir, Transport transport, const std::string& dropFile,
       CallerSetup setup = {})
      : transport_(transport), setup_(std::move(setup)) {
    ::signal(SIGPIPE, SIG_IGN);
    emulator_.reset(25, false);
    // One line a case: the switch reads as a table.
    // clang-format off
    switch (transport) {
      case Transport::localPty: startOnPty(dir, dropFile); break;
      case Transport::stdio: startOnPipes(dir, dropFile); break;
      case Transport::socket: startOnSocket(dir, dropFile); break;
    }
    // clang-format on
  }
  ~Call() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0 && writeFd_ != readFd_) ::close(writeFd_);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  const Terminal& terminal() const { return terminal_; }
  /// The same caller's screen on a VT terminal rather than an ANSI-BBS one.
  const Terminal& vtTerminal() const { return vtTerminal_; }
  const Emulator& emulator() const { return emulator_; }
  /// Every byte the caller received, as it came off the line.
  const std::string& received() const { return received_; }

  /// Types keys as the caller (on a pty: as the sysop at the keyboard).
  void type(std::string_view keys) {
    if (writeFd_ >= 0) (void)!::write(writeFd_, keys.data(), keys.size());
  }

  /// Reads the line until the terminal shows `text`; false after the wait.
  bool waitFor(std::string_view text, SteadyClock::duration wait = kTextWait) {
    return pumpUntil([&] { return terminal_.shows(text); }, wait);
  }
  bool pumpUntil(const std::function<bool()>& done, SteadyClock::duration wait = kTextWait) {
    for (const auto end = SteadyClock::now() + wait; SteadyClock::now() < end;) {
      if (done()) return true;
      if (!pump(std::chrono::milliseconds(50)) && !open_) return done();
    }
    return done();
  }
  /// Reads what the line holds within `slice`; false when nothing came.
  bool pumpFor(std::chrono::milliseconds slice) { return pump(slice); }
  /// The door's process id (-1 once it has ended and been reaped).
  pid_t pid() const { return pid_; }

  /// Reads until the door has sent nothing for a moment, so that a screen
  /// being drawn is complete before it is compared.
  void settle() {
    const auto end = SteadyClock::now() + kTextWait;
    while (SteadyClock::now() < end && pump(std::chrono::milliseconds(400))) {
    }
  }

  /// Rows 1 to 23 on which libvterm and our emulator disagree, each shown
  /// both ways; empty when they agree.
  std::string screenDifferences() const {
    std::string report;
    for (int r = 1; r <= 23; ++r) {
      const std::string theirs = terminal_.row(r), ours = emulatorRow(emulator_, r);
      if (theirs != ours)
        report += "row " + std::to_string(r) + "\n  libvterm: [" + theirs + "]\n  emulator: [" +
                  ours + "]\n";
    }
    return report;
  }

  /// The caller hangs up: their end of the line closes. On stdio only the
  /// door's input ends; its output is still read to the end.
  void hangUp() {
    if (transport_ == Transport::stdio) {
      ::close(writeFd_);
      writeFd_ = -1;
      return;
    }
    if (transport_ == Transport::socket) ::shutdown(readFd_, SHUT_RDWR);
    ::close(readFd_);
    readFd_ = writeFd_ = -1;
    open_ = false;
  }

  /// Waits up to `bound` for the door to end, reading its output meanwhile;
  /// the time it took, or nothing when it was still running (it is killed).
  /// What the door sent last is read too: the line is read to its end after
  /// the door is reaped.
  std::optional<SteadyClock::duration> ends(std::chrono::milliseconds bound,
                                            int* status = nullptr) {
    const auto start = SteadyClock::now();
    int ignored = 0;
    if (!status) status = &ignored;
    while (SteadyClock::now() < start + bound) {
      if (::waitpid(pid_, status, WNOHANG) == pid_) {
        pid_ = -1;
        const auto took = SteadyClock::now() - start;
        readToTheEnd();
        return took;
      }
      if (!pump(std::chrono::milliseconds(10)) && !open_) ::usleep(10000);
    }
    return std::nullopt;
  }

 private:
  // Once the door has ended: reads until the line's end of file (or EIO on
  // a pty), or until it stays quiet while another process still holds it.
  void readToTheEnd() {
    while (open_ && pump(std::chrono::milliseconds(200))) {
    }
  }

  // Reads what is there within `slice`; false when nothing came.
  bool pump(std::chrono::milliseconds slice) {
    if (!open_) return false;
    pollfd p{readFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(slice.count())) <= 0) return false;
    char chunk[8192];
    const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
    if (n <= 0) {
      open_ = false;
      return false;
    }
    const std::string_view wire(chunk, static_cast<std::size_t>(n));
    received_ += wire;
    if (transport_ == Transport::localPty) {
      terminal_.feed(wire);  // the sysop's screen, already UTF-8
      return true;
    }
    const std::string data =
        transport_ == Transport::socket ? telnet_.data(wire) : std::string(wire);
    emulator_.feed(data);
    terminal_.feed(setup_.utf8 ? data : bbsFeed_(data));
    // A terminal that answers sends its replies back down the line.
    if (const std::string replies = terminal_.takeReplies(); setup_.answersQueries) type(replies);
    vtTerminal_.feed(vtFeed_(data));
    return true;
  }

  [[noreturn]] void execDoor(const DoorDirectory& dir, const std::string& dropFile) {
    ::unsetenv("TAVREL_LINE");
    ::unsetenv("TAVREL_CHARSET");
    ::setenv("TAVREL_SEED", "1", 1);
    for (const auto& [name, value] : setup_.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    std::vector<std::string> arguments{"tavrel"};
    arguments.insert(arguments.end(), setup_.options.begin(), setup_.options.end());
    if (!dropFile.empty()) arguments.push_back(dropFile);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(TAV_BINARY_DIR "/tavrel", argv.data());
    ::_exit(127);
  }

  void startOnPty(const DoorDirectory& dir, const std::string& dropFile) {
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_ = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid_ == 0) execDoor(dir, dropFile);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    readFd_ = writeFd_ = master;
  }

  void startOnPipes(const DoorDirectory& dir, const std::string& dropFile) {
    int toDoor[2], fromDoor[2];
    // Close-on-exec: a door started later must not hold this caller's line open.
    if (::pipe2(toDoor, O_CLOEXEC) != 0 || ::pipe2(fromDoor, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toDoor[0], 0);
      ::dup2(fromDoor[1], 1);
      for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]}) ::close(fd);
      execDoor(dir, dropFile);
    }
    ::close(toDoor[0]);
    ::close(fromDoor[1]);
    writeFd_ = toDoor[1];
    readFd_ = fromDoor[0];
  }

  // No sysop terminal: the board runs the door detached, only the socket.
  void startOnSocket(const DoorDirectory& dir, const std::string& dropFile) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(sockets[1], kSocketHandle);
      ::fcntl(kSocketHandle, F_SETFD, 0);  // dup2 onto itself keeps close-on-exec
      for (int fd : {null, sockets[0], sockets[1]})
        if (fd != kSocketHandle) ::close(fd);
      execDoor(dir, dropFile);
    }
    ::close(sockets[1]);
    readFd_ = writeFd_ = sockets[0];
  }

  Transport transport_;
  CallerSetup setup_;
  pid_t pid_ = -1;
  int readFd_ = -1, writeFd_ = -1;
  bool open_ = true;
  Terminal terminal_;
  Emulator emulator_;
  TelnetReader telnet_;
  BbsTerminalFeed bbsFeed_;
  Terminal vtTerminal_;
  BbsTerminalFeed vtFeed_{false};
  std::string received_;
};

}  // namespace tav::e2e
