#pragma once
// The sysop's terminal on Linux: the terminal the door was started from, in
// raw mode while the door runs. Its keys are decoded into the door's key
// texts (the PC's BIOS key codes: NUL and a scan code for F1, F10 or Alt
// keys), its screen shows the local screen, and the sysop's shell runs on it.

#include <termios.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "door/screen/emulator.h"
#include "door/screen/screen.h"
#include "door/terminal/sysop_terminal.h"

namespace tav {

struct DecodedKey {
  std::size_t consumed = 0;  // bytes used; 0: the bytes may begin a longer key
  LocalKey key;              // empty with consumed > 0: bytes that are no key
};

/// Decodes the first key of what a terminal sent: xterm, VT and Linux
/// console sequences for F1-F12, the cursor keys, Home, End, Insert, Delete,
/// PgUp and PgDn become NUL plus the BIOS scan code; ESC plus a letter, a
/// digit, "-" or "=" becomes that Alt key (alt set, its scan code); DEL
/// becomes backspace; UTF-8 becomes its CP437 byte (dropped when CP437 has
/// none). With `final` false an incomplete sequence waits for more bytes
/// (consumed 0); with `final` true it is read as far as it goes.
DecodedKey decodeLocalKey(std::string_view bytes, bool final);

/// A terminal window's size in cells; 0 x 0 when the terminal does not say.
struct WindowSize {
  int rows = 0, columns = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The size of the window on terminal `fd`; 0 x 0 when it cannot be read.
WindowSize terminalWindowSize(int fd);

/// True when the window is known and has fewer than 80 columns or 25 rows.
bool windowTooSmall(WindowSize size);

/// What a window too small for the local screen shows in its place: its size,
/// the size wanted and how to get it, in lines short enough for it.
std::string smallWindowNotice(WindowSize size);

/// How the local screen is shown under the locale these variables name
/// (LC_ALL, else LC_CTYPE, else LANG, as setlocale reads them; null or empty
/// when unset): UTF-8 when the codeset is UTF-8, ASCII stand-ins otherwise.
LocalGlyphs glyphsForLocale(const char* lcAll, const char* lcCtype, const char* lang);

class TerminalSysop : public SysopTerminal {
 public:
  /// Bytes read from the terminal and not yet decoded.
  static constexpr std::size_t kPendingBound = 256;
  /// Decoded keys kept before the door reads them.
  static constexpr std::size_t kKeyBound = 64;
  /// How long a frame may wait for a terminal that takes nothing.
  static constexpr int kStallMs = 100;

  /// Takes over the terminal on `inFd`/`outFd`: raw mode, the alternate
  /// screen, and signal handlers that put it back if the door is killed.
  /// The screen is written without blocking, so a sysop's terminal that
  /// stops reading (a stalled remote login) never holds up the caller.
  /// `glyphs` says how CP437 is shown (ASCII stand-ins where the locale is
  /// not UTF-8).
  TerminalSysop(int inFd, int outFd, const termios& saved, LocalGlyphs glyphs = LocalGlyphs::kUtf8);
  ~TerminalSysop() override;
  TerminalSysop(const TerminalSysop&) = delete;
  TerminalSysop& operator=(const TerminalSysop&) = delete;

  bool keyWaiting() override;
  LocalKey readKey() override;
  void present(const Screen& screen) override;
  void runShell() override;
  void restore() override;
  int pollFd() const override;
  /// After a wait's poll: the keyboard is read at the first look for keys
  /// after a wait that found it readable, and left alone by the looks in
  /// between (a game looks at every print). Before any wait has said
  /// anything, every look reads.
  void notePolled(bool readable) override;

  /// A line of the presenter's own below the local screen (row 26), drawn
  /// with the next frame; on a terminal of fewer rows it goes to the
  /// window's title instead. Empty: none.
  void setFooter(std::string text);
  /// True while frames are skipped because the terminal took nothing; the
  /// next present() after it takes bytes again redraws the screen whole.
  bool behind() const { return stalled_; }

 private:
  void enterRaw();
  void fill();
  void decodePending();
  /// False when the terminal took nothing for a moment (the frame is cut).
  bool writeAll(std::string_view bytes);
  void stall();
  std::string footerBytes(const Screen& screen) const;

  WaitNotice waitNotice_;
  int in_;
  int out_;       // our own non-blocking way to the screen, where there is one
  int shellOut_;  // the descriptor as the door got it, for the shell
  bool stalled_ = false;
  termios saved_;
  bool active_ = true;
  bool dead_ = false;
  bool fullRedraw_ = true;
  LocalGlyphs glyphs_;
  WindowSize smallShown_;  // the size the too-small notice was drawn for
  std::string pending_;
  std::deque<LocalKey> keys_;
  Screen last_;
  std::string footer_;
  bool footerDrawn_ = true;
};

/// The sysop's terminal on `inFd`/`outFd` when both are a terminal; nullptr
/// otherwise. Under a locale that is not UTF-8 the screen uses ASCII
/// stand-ins, and one line on the terminal, before the door's screen covers
/// it, says so (it is there again when the door ends).
std::unique_ptr<SysopTerminal> openSysopTerminal(int inFd, int outFd);

}  // namespace tav
