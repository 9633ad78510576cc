// The sysop's terminal. While the door runs it is in raw mode on the
// alternate screen; whatever ends the door (a return to the board, exit, or
// a fatal signal) puts it back as it was found.

#include "door/terminal/terminal_sysop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "door/line/raw_mode.h"
#include "door/screen/emulator.h"
#include "platform/write_all.h"

namespace tav {

namespace {

constexpr std::string_view kEnterScreen = "\x1b[?1049h";  // the first frame clears it
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";
// How long the rest of a key sequence may take to follow its ESC.
constexpr int kSequenceGapMs = 25;

// What the signal handlers need to put the terminal back: plain data, as a
// handler may use nothing else.
struct SignalRestore {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t continued = 0;
  int inFd = -1, outFd = -1;
  termios saved{}, raw{};
} restoreState;

// The modes first; the screen only when the terminal takes bytes, so a
// stalled one cannot keep a dying door alive.
void putBack() {
  if (!restoreState.active) return;
  // A dying door can do nothing about a terminal that refuses its modes.
  ::tcsetattr(restoreState.inFd, TCSANOW, &restoreState.saved);
  pollfd p{restoreState.outFd, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) return;
  [[maybe_unused]] auto n = ::write(restoreState.outFd, kLeaveScreen.data(), kLeaveScreen.size());
}

void onFatalSignal(int signal) {
  putBack();
  restoreState.active = 0;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Stopped and continued from outside: the shell that continued us changed
// the terminal back to cooked mode.
void onContinue(int) {
  if (!restoreState.active) return;
  // Refused, the modes stay cooked until the full redraw this asks for
  // sets them again (enterRaw).
  ::tcsetattr(restoreState.inFd, TCSANOW, &restoreState.raw);
  restoreState.continued = 1;
}

// Only signals that would kill the door as it stands: one the board ignores
// (nohup) or a line already watches (SIGHUP) stays as it is. sigaction fails
// only for a signal that does not exist or cannot be caught (EINVAL), so its
// results here and below are not read.
void installSignalHandlers() {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  struct sigaction action {};
  action.sa_handler = onContinue;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &action, nullptr);
}

// A descriptor of our own for the screen, so that non-blocking writes do
// not change the terminal for the shell that started the door.
int ownScreenDescriptor(int outFd) {
  const char* name = ::ttyname(outFd);
  const int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  return fd >= 0 ? fd : outFd;
}

// A screen no real frame equals, so the first frame after it sends every cell.
Screen unknownScreen() {
  Screen screen;
  screen.cells.fill(Cell{0, 0xff});
  screen.cursorRow = 1;
  return screen;
}

// Runs the shell in a child on the terminal and waits for it, with the
// keyboard's signals ignored here as system(3) does.
void runChildShell(int inFd, int outFd) {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  struct sigaction ignore {
  }, oldInt{}, oldQuit{}, oldStop{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  sigaction(SIGTSTP, &ignore, &oldStop);
  const pid_t child = ::fork();
  if (child == 0) {
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGHUP}) std::signal(signal, SIG_DFL);
    // A shell on the wrong descriptors would read or write the caller's line.
    if (::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0) ::_exit(127);
    ::execl(shell, shell, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
}

// A shell with job control may leave its own process group in front.
void takeForeground(int fd) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  // Refused (a terminal that is no longer ours), the door stays where it is;
  // the next write to the terminal fails and ends the sysop's screen.
  ::tcsetpgrp(fd, ::getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
}

bool namesUtf8(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

WindowSize terminalWindowSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

// A size of 0 is a terminal that keeps its size to itself (a serial console,
// a pseudo-terminal nobody sized): it is trusted to be large enough.
bool windowTooSmall(WindowSize size) {
  return size.rows > 0 && size.columns > 0 &&
         (size.rows < kScreenRows || size.columns < kScreenColumns);
}

std::string smallWindowNotice(WindowSize size) {
  return "\x18\x1b[0m\x1b[H\x1b[2JThis window is " + std::to_string(size.columns) + " x " +
         std::to_string(size.rows) + ";\r\nthe game needs 80 x 25.\r\n\r\nMake the window\r\n" +
         "larger (or the font\r\nsmaller): the game\r\ncomes back by itself.\r\n";
}

LocalGlyphs glyphsForLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (name != nullptr && *name != '\0')
      return namesUtf8(name) ? LocalGlyphs::kUtf8 : LocalGlyphs::kAscii;
  }
  return LocalGlyphs::kAscii;  // no locale at all is the C locale
}

TerminalSysop::TerminalSysop(int inFd, int outFd, const termios& saved, LocalGlyphs glyphs)
    : in_(inFd),
      out_(ownScreenDescriptor(outFd)),
      shellOut_(outFd),
      saved_(saved),
      glyphs_(glyphs),
      last_(unknownScreen()) {
  restoreState.inFd = in_;
  restoreState.outFd = out_;
  restoreState.saved = saved_;
  enterRaw();
  restoreState.active = 1;
  installSignalHandlers();
  writeAll(kEnterScreen);
}

TerminalSysop::~TerminalSysop() {
  TerminalSysop::restore();  // this class's own: no derived part is left to call
  if (out_ != shellOut_) ::close(out_);
}

void TerminalSysop::enterRaw() {
  termios raw = saved_;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  restoreState.raw = raw;
  // A terminal that refuses raw mode cannot give the sysop his keys one by
  // one: it is left alone, and the door plays on without it.
  if (!setTerminalModes(in_, raw)) dead_ = true;
}

void TerminalSysop::restore() {
  if (!active_) return;
  active_ = false;
  restoreState.active = 0;
  writeAll(kLeaveScreen);
  setTerminalModes(in_, saved_);  // refused, the terminal is gone or no longer ours
}

bool TerminalSysop::writeAll(std::string_view bytes) {
  if (dead_) return bytes.empty();
  const WriteResult result = tav::writeAll(out_, bytes, kStallMs);
  // A stalled terminal loses this screen only; a failed one is gone, and the
  // door goes on without it.
  if (result.error != 0 && result.error != ETIMEDOUT) dead_ = true;
  return result.error == 0;
}

void TerminalSysop::fill() {
  char chunk[kPendingBound];
  while (!dead_ && pending_.size() < kPendingBound) {
    pollfd p{in_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t n = ::read(in_, chunk, kPendingBound - pending_.size());
    if (n > 0)
      pending_.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      dead_ = true;
  }
}

void TerminalSysop::decodePending() {
  while (!pending_.empty() && keys_.size() < kKeyBound) {
    DecodedKey decoded = decodeLocalKey(pending_, false);
    if (decoded.consumed == 0) {
      // Escape alone, or the start of a longer key: give the rest a moment.
      pollfd p{in_, POLLIN, 0};
      if (!dead_ && ::poll(&p, 1, kSequenceGapMs) > 0) fill();
      decoded = decodeLocalKey(pending_, true);
    }
    pending_.erase(0, decoded.consumed);
    if (!decoded.key.key.empty()) keys_.push_back(std::move(decoded.key));
  }
}

bool TerminalSysop::keyWaiting() {
  if (!active_) return false;
  if (keys_.empty() && waitNotice_.lookNow()) fill();
  decodePending();
  return !keys_.empty();
}

void TerminalSysop::notePolled(bool readable) { waitNotice_.note(readable); }

LocalKey TerminalSysop::readKey() {
  if (!keyWaiting()) return {};
  LocalKey key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TerminalSysop::present(const Screen& screen) {
  if (!active_) return;
  if (restoreState.continued) {
    restoreState.continued = 0;
    fullRedraw_ = true;
  }
  if (stalled_) {  // while the terminal takes nothing, frames are skipped
    pollfd p{out_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    stalled_ = false;
    fullRedraw_ = true;
  }
  // A window too small would fold the status rows into the radar: it shows
  // what is wrong instead, until it is large enough again.
  const WindowSize size = terminalWindowSize(out_);
  if (windowTooSmall(size)) {
    if (size != smallShown_ && writeAll(smallWindowNotice(size))) smallShown_ = size;
    fullRedraw_ = true;
    return;
  }
  smallShown_ = {};
  if (fullRedraw_) {
    last_ = unknownScreen();
    fullRedraw_ = false;
    footerDrawn_ = false;
    // CAN first: a frame cut short may have left a sequence open.
    if (!writeAll("\x18\x1b[0m\x1b[H\x1b[2J")) return stall();
  }
  std::string bytes;
  if (!footerDrawn_) bytes = footerBytes(screen);
  if (screen == last_ && bytes.empty()) return;
  bytes.insert(0, renderScreenDiff(last_, screen, glyphs_));
  if (!writeAll(bytes)) return stall();
  last_ = screen;
  footerDrawn_ = true;
}

void TerminalSysop::setFooter(std::string text) {
  if (text == footer_) return;
  footer_ = std::move(text);
  footerDrawn_ = false;
}

// The footer, then the cursor back where the screen has it.
std::string TerminalSysop::footerBytes(const Screen& screen) const {
  if (footer_.empty()) return {};
  winsize size{};
  if (::ioctl(out_, TIOCGWINSZ, &size) != 0 || size.ws_row <= kScreenRows)
    return "\x1b]2;" + footer_ + "\x07";
  std::string text = footer_.substr(0, kScreenColumns);
  text.resize(kScreenColumns, ' ');
  return "\x1b[" + std::to_string(kScreenRows + 1) + ";1H\x1b[0;30;47m" + text + "\x1b[0m\x1b[" +
         std::to_string(screen.cursorRow) + ";" + std::to_string(screen.cursorColumn) + "H";
}

void TerminalSysop::stall() {
  stalled_ = true;
  fullRedraw_ = true;
}

void TerminalSysop::runShell() {
  if (!active_) return;
  writeAll("\x1b[0m\r\n");
  setTerminalModes(in_, saved_);  // refused, the shell starts in the door's raw mode
  restoreState.raw = saved_;      // a continue meanwhile must leave the shell's mode alone
  runChildShell(in_, shellOut_);
  takeForeground(in_);
  enterRaw();
  // What the sysop typed belonged to the shell; the screen is the shell's.
  ::tcflush(in_, TCIFLUSH);  // fails only for a descriptor that is no terminal
  pending_.clear();
  keys_.clear();
  fullRedraw_ = true;
}

int TerminalSysop::pollFd() const { return active_ && !dead_ ? in_ : -1; }

std::unique_ptr<SysopTerminal> openSysopTerminal(int inFd, int outFd) {
  termios saved{};
  if (!::isatty(inFd) || !::isatty(outFd) || ::tcgetattr(inFd, &saved) != 0) return nullptr;
  const LocalGlyphs glyphs =
      glyphsForLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (glyphs == LocalGlyphs::kAscii) {
    constexpr std::string_view kNotice =
        "tavrel: the locale is not UTF-8, so the local screen shows ASCII in place of "
        "blocks and lines (set LANG=C.UTF-8 for them)\r\n";
    [[maybe_unused]] auto n = ::write(outFd, kNotice.data(), kNotice.size());
  }
  return std::make_unique<TerminalSysop>(inFd, outFd, saved, glyphs);
}

}  // namespace tav
