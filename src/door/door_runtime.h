#pragma once
// The door runtime: what makes a program a BBS door. A Door is one call's
// runtime; every operation takes the door it acts on (as a terminal library
// takes its terminal), so a process may hold several. Every screen write and
// key read of the game goes through these operations; they send to the
// caller's line and draw the local screen, and every print and poll runs the
// call-clock check, so any of them may end the call.
//
// A call ends only through doorReturnToBbs, which throws DoorReturn; main (and
// the test harness) catches it. DoorReturn and ChatResume are not
// std::exception, so no failure handler mistakes them for errors.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_settings.h"
#include "door/dropfile/context.h"
#include "door/line/line.h"
#include "door/line/line_charset.h"
#include "door/redraw_mode.h"
#include "door/screen/emulator.h"
#include "door/terminal/sysop_terminal.h"
#include "platform/clock.h"
#include "platform/file_lookup.h"
#include "text/text_helpers.h"

namespace tav {

/// Thrown by doorReturnToBbs: the call is over.
struct DoorReturn {};
/// Thrown by the game's F10 handler after its chat: resume the loop that
/// catches it (the command loop or the menu).
struct ChatResume {};

/// What the runtime talks to. Tests pass a fake clock, a scripted line and a
/// scripted sysop terminal; main passes the real ones.
struct DoorPlatform {
  Clock* clock = nullptr;
  std::unique_ptr<Line> line;            // nullptr: local play
  std::unique_ptr<SysopTerminal> sysop;  // nullptr: no sysop terminal
  /// Blocks until the line or the sysop's keyboard has input or `slice`
  /// passes. Empty (a real call): waitForLineOrSysop.
  std::function<void(std::chrono::microseconds slice)> waitForInput;
  /// The caller's character set as the sysop chose it; doorInit settles
  /// `automatic` by asking the caller's terminal.
  Charset charset = Charset::cp437;
  /// How the caller's screen is redrawn; doorInit settles `automatic` by the
  /// drop file's line rate. Compact needs ANSI or AVATAR: a plain terminal
  /// always gets every byte.
  RedrawMode redraw = RedrawMode::full;
  /// The caller's line rate in bit/s as the sysop gives it, for choosing and
  /// pacing compact redraws; 0: the drop file's.
  int lineRate = 0;
};

namespace detail {
struct DoorState;
}

/// One call's door runtime: the platform it talks to and all it keeps from
/// doorInit to the end of the call. A new door has no line and a sane local
/// screen, so a failure that prints before the platform is in place shows.
class Door {
 public:
  Door();
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  /// The runtime's own files' view of the door (door/door_state.h).
  detail::DoorState& state() { return *state_; }
  const detail::DoorState& state() const { return *state_; }

 private:
  std::unique_ptr<detail::DoorState> state_;
};

/// Hands the door its platform (and starts its state afresh); call before
/// doorInit.
void doorUsePlatform(Door& door, DoorPlatform platform);
/// The local time now, on the runtime's clock.
LocalTime doorTimeNow(Door& door);
/// The date now as mm-dd-yyyy / the time now as hh:mm:ss, on the runtime's
/// clock.
std::string doorDateText(Door& door);
std::string doorTimeText(Door& door);
/// Sends what is queued for the caller and shows the local screen, then
/// pauses n ticks of 1/18.2 second (nothing for n <= 0): what was printed
/// before stays in view for the whole pause. The only pause there is outside
/// the runtime: its clock is not handed out.
void doorPause(Door& door, int ticks);

// --- start-up (door start-up) ---
/// Copies the call's facts, texts and settings, sets up the local screen,
/// takes over the platform's line (local play when the port is 0 or there is
/// no line; there is no FOSSIL driver to probe, so a line is the "UART"
/// type), starts the call clock, draws the status area and clears the screen.
void doorInit(Door& door, const DoorContext& call, const DoorTexts& texts,
              const DoorSettings& settings);
/// The runtime's copies, changed in place; a change takes effect at the next
/// use (the window size only at doorInit).
DoorTexts& doorTexts(Door& door);
DoorSettings& doorSettings(Door& door);
/// The call's facts as doorInit took them.
const DoorContext& doorCall(Door& door);
/// The caller's terminal as the drop file gave it.
GraphicsLevel doorGraphicsLevel(Door& door);
/// The rows of the caller's window; the rows below it are the status area.
int doorWindowRows(Door& door);
/// The game's hot keys F1, F2 and F10 from the local keyboard: the handler
/// gets the key text (NUL ";", NUL "<", NUL "D") at any point the runtime
/// reads the local keyboard. It may throw (DoorReturn, ChatResume). Keys
/// read inside doorInit are held and handed over at the first read after it.
void doorSetHotKeyHandler(Door& door, std::function<void(const std::string& key)> handler);

// --- output ---
/// Queues text for the caller, draws it locally, then runs the clock check
/// (which may end the call: DoorReturn).
void doorPrint(Door& door, std::string_view text);
/// doorPrint of text and CR LF.
void doorPrintLine(Door& door, std::string_view text);
/// n CR LFs (nothing for n <= 0).
void doorNewLines(Door& door, int n);
/// n times backspace, blank, backspace.
void doorBackspaces(Door& door, int n);
/// To the caller only / to the local screen only; no clock check.
void doorRemotePrint(Door& door, std::string_view text);
void doorLocalPrint(Door& door, std::string_view text);
/// The bell, to the caller only.
void doorBeep(Door& door);
/// Prints the colour codes of the terminal level, only for what differs
/// from the current attribute; nothing at level 0.
void doorColor(Door& door, int foreground, int background);
/// Prints the cursor-position codes of the terminal level; a plain terminal
/// only moves down and right.
void doorLocate(Door& door, int row, int column);
/// doorLocate, then doorPrint of the text there.
void doorPrintAt(Door& door, int row, int column, std::string_view text);
/// Clears the caller's window and redraws the status area.
void doorCls(Door& door);
/// The text preceded by what centres it on the current row (the caller
/// prints the result). An AVATAR centring names the row the cursor is on
/// when doorCenter runs: move there first, or use doorPrintCentred.
std::string doorCenter(Door& door, std::string_view text);
/// Moves to column 1 of `row`, then prints the text centred on that row.
void doorPrintCentred(Door& door, int row, std::string_view text);

// --- input and call limits ---
/// Clock check, then one key without waiting, local keyboard first; empty
/// when none. A caller's byte is a one-character text; a caller's cursor,
/// Home, End or Del key comes as the local key's text, and any other key
/// its terminal sends as a sequence (F1, ESC O P, ESC [ 2 1 ~, ...) is
/// dropped whole. An ESC with nothing after it is a key once a moment has
/// passed (the rest of a sequence would have come).
std::string doorPollKey(Door& door);
/// doorPollKey, keeping only the extended keys the menus use (cursor keys,
/// Home, End, Del); empty for a lone ESC.
std::string doorReadKey(Door& door);
/// Runs doorIdle; 1 when a local key waits, else the caller's byte count.
int doorKeyWaiting(Door& door);
/// Returns when a key waits; after the inactivity limit (warning 30 s
/// before) hangs up and ends the call (DoorReturn).
void doorWaitKey(Door& door);
/// The next raw key from either side, never empty.
std::string doorGetKey(Door& door);
/// A negative maxLength upper-cases every key; maxLength comes back positive.
void doorInputLine(Door& door, std::string_view prompt, std::string& result, int foreground,
                   int background, int& maxLength);
/// Drops every key waiting on both sides.
void doorPurge(Door& door);
/// Acts on the sysop's Alt keys and ends the call on carrier loss.
void doorIdle(Door& door);
/// The clock check: the status clock, the low-time warning and the time
/// limit, which ends the call.
void doorTimeCheck(Door& door);
/// The caller's minutes less the whole minutes used.
int doorMinutesLeft(Door& door);
/// Drops DTR for the hang-up ticks (not in local play).
void doorHangUp(Door& door);
/// Resets the caller's colours, restores the sysop's terminal, flushes and
/// closes the line, and throws DoorReturn.
[[noreturn]] void doorReturnToBbs(Door& door);
/// Waits up to `slice` for input from either side without spinning, never
/// past the next change of the call clock (the game's command loop uses it
/// between its polls).
void doorWaitForInput(Door& door, std::chrono::microseconds slice);

// Local extended keys.
inline const std::string kKeyUp{"\0H", 2}, kKeyDown{"\0P", 2}, kKeyRight{"\0M", 2},
    kKeyLeft{"\0K", 2}, kKeyHome{"\0G", 2}, kKeyEnd{"\0O", 2}, kKeyDel{"\0S", 2}, kKeyF1{"\0;", 2},
    kKeyF2{"\0<", 2}, kKeyF10{"\0D", 2};

// --- sysop functions and status area ---
/// Redraws status rows (window rows + 1) to 25 when the status area is on.
void doorStatusLine(Door& door);
/// Shows text centred on row 25 in the status colour.
void doorStatusMessage(Door& door, std::string_view text);
/// Runs the sysop's command interpreter on the sysop's terminal.
void doorShell(Door& door);
/// The built-in chat until the sysop presses ESC; its time is not charged.
void doorChat(Door& door);

// --- what the sysop's node monitor shows ---
/// Names where the caller is now ("title", "menu", "level 2 game", "chat"),
/// for `tavrel --nodes`; the runtime's own chat names itself.
void doorSetActivity(Door& door, std::string_view activity);
/// The last name doorSetActivity gave; empty before the first.
const std::string& doorActivity(Door& door);
/// Seconds since the last key from the caller or the sysop (or since the
/// door started, before the first).
int doorIdleSeconds(Door& door);

// --- display files and box menu ---
/// What a display shows and which keys act while it does. A key of the set
/// stops a display that has no stop or pause key and comes back as the
/// result; the pause key waits (up to the longest pause) for any key.
enum class DisplayMode {
  kText,              // a text, shown at once
  kTextThenKey,       // a text, then a wait for a key of the set
  kFileThenKey,       // a file; a key of the set stops it; at its end a wait for one
  kFile,              // a file; a key of the set stops it
  kFileStopOrPause,   // a file below the stop-or-pause hint; stop and pause keys act
  kFilePauseOnly,     // a file below the pause hint; the pause key acts
  kPagedStopOrPause,  // kFileStopOrPause a line at a time, with "More" every window
  kPagedPauseOnly,    // kFilePauseOnly a line at a time, with "More" every window
};
/// Whether a display or prompt waits for a key of its set when it is shown.
enum class AfterShowing { kWaitForKey, kReturn };
/// Which keys act while a text file shows page by page.
enum class PagingKeys { kStopOrPause, kPauseOnly };

/// Shows a text or a file; keySet comes back holding the key that ended the
/// display, else upper-cased. A missing file shows the file-not-found text. A
/// file that cannot be read throws Failure.
void doorDisplay(Door& door, std::string_view source, DisplayMode mode, std::string& keySet);
/// Shows baseName.ANS (ANSI and AVATAR callers) or baseName.ASC; result gets
/// the returned key set, and stays as it was when neither file exists.
void doorShowArt(Door& door, std::string_view baseName, std::string_view keySet,
                 std::string& result, AfterShowing after);
/// Shows a text file page by page ("More Y/n? ").
void doorShowFile(Door& door, std::string_view fileName, PagingKeys keys);
/// Shows text; kWaitForKey waits for a key of keySet, which comes back in
/// result.
void doorPrompt(Door& door, std::string_view text, std::string_view keySet, std::string& result,
                AfterShowing after);
/// Draws a box (style 1-4) with an optional shadow; nothing at level 0.
void doorBox(Door& door, int left, int top, int right, int bottom, int style, int shadow);
/// items[0] is item 1. Returns the chosen item number (0 for no items).
/// Items longer than the screen leaves room for (72 characters, 69 with a
/// shadow) are shown cut to that length.
int doorMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
             int itemForeground, int hotForeground, int background, int topRow, int boxStyle,
             int shadow);

}  // namespace tav
