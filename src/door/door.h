#pragma once
// The door runtime: what makes a program a BBS door. Every screen write and
// key read of the game goes through these operations; they send to the
// caller's line and draw the local screen, and every print and poll runs the
// call-clock check, so any of them may end the call.
//
// A call ends only through doorReturnToBbs, which throws DoorReturn; main (and
// the test harness) catches it. DoorReturn and ChatResume are not
// std::exception, so no failure handler mistakes them for errors.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "door/context.h"
#include "door/emulator.h"
#include "door/line/line.h"
#include "door/sysop_terminal.h"
#include "platform/clock.h"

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
  std::unique_ptr<Line> line;               // nullptr: local play
  std::unique_ptr<SysopTerminal> sysop;     // nullptr: no sysop terminal
  /// Blocks until the line or the sysop's keyboard has input or `slice`
  /// passes. Empty: the runtime polls the descriptors itself and sleeps on
  /// the clock when there are none.
  std::function<void(std::chrono::microseconds slice)> waitForInput;
};

/// Hands the runtime its platform; call before doorInit.
void doorUsePlatform(DoorPlatform platform);
/// The runtime's clock.
Clock& doorClock();
/// The local screen (the emulator's record of the caller's screen plus the
/// status rows).
const Screen& doorLocalScreen();

// --- start-up (door start-up) ---
void doorInit(const DoorMessages& messages, const DoorOptions& options, int lineSelect,
              int kitOption, std::string_view kitSettings);
void doorSetOption(int n, int value);
void doorSetMessage(int n, std::string_view text);
int doorOption(int n);
const std::string& doorMessage(int n);
/// 0 ASCII, 1 ANSI, 2 AVATAR.
int doorGraphicsLevel();
bool doorIsLocal();
/// The multitasker the door runs under: 0 (plain DOS) on Linux, where there
/// is nothing to detect.
int doorMultitaskerCode();
/// The six-character status tag of a multitasker code (" (DOS)" for 0 and
/// any unknown code).
std::string doorMultitaskerTag(int code);
/// Gives up the processor for a moment; on Linux the blocking wait for input
/// already does, so this does nothing.
void doorReleaseTimeSlice();
/// The game's hot keys F1, F2 and F10 from the local keyboard: the handler
/// gets the key text (NUL ";", NUL "<", NUL "D") at any point the runtime
/// reads the local keyboard. It may throw (DoorReturn, ChatResume).
void doorSetHotKeyHandler(std::function<void(const std::string& key)> handler);

// --- output ---
void doorPrint(std::string_view text);
void doorPrintLine(std::string_view text);
void doorNewLines(int n);
void doorBackspaces(int n);
void doorRemotePrint(std::string_view text);
void doorLocalPrint(std::string_view text);
void doorBeep();
void doorColor(int foreground, int background);
void doorLocate(int row, int column);
void doorCls();
std::string doorCenter(std::string_view text);
/// Sends what is queued for the caller now (the runtime also does so before
/// every wait and at exit).
void doorFlush();

// --- input and call limits ---
std::string doorPollKey();
std::string doorReadKey();
int doorKeyWaiting();
void doorWaitKey();
std::string doorGetKey();
/// A negative maxLength upper-cases every key; maxLength comes back positive.
void doorInputLine(std::string_view prompt, std::string& result, int foreground, int background,
                   int& maxLength);
void doorPurge();
void doorIdle();
void doorTimeCheck(int mode);
int doorMinutesLeft();
void doorHangUp();
[[noreturn]] void doorReturnToBbs();
/// Waits up to `slice` for input from either side without spinning (the
/// game's command loop uses it between its polls).
void doorWaitForInput(std::chrono::microseconds slice);

// Local extended keys.
inline const std::string kKeyUp{"\0H", 2}, kKeyDown{"\0P", 2}, kKeyRight{"\0M", 2},
    kKeyLeft{"\0K", 2}, kKeyHome{"\0G", 2}, kKeyEnd{"\0O", 2}, kKeyDel{"\0S", 2},
    kKeyF1{"\0;", 2}, kKeyF2{"\0<", 2}, kKeyF10{"\0D", 2};

// --- sysop functions and status area ---
void doorStatusLine();
void doorStatusMessage(std::string_view text);
void doorShell();
void doorChat();

// --- display files and box menu ---
void doorDisplay(std::string_view source, int& mode, std::string& keySet);
void doorShowArt(std::string_view baseName, std::string_view keySet, std::string& result,
                 int option);
void doorShowFile(std::string_view fileName, int flag);
void doorPrompt(std::string_view text, std::string_view keySet, std::string& result, int option);
void doorBox(int left, int top, int right, int bottom, int style, int shadow);
/// items[0] is item 1. Returns the chosen item number.
int doorMenu(std::string_view title, const std::vector<std::string>& items, int itemForeground,
             int hotForeground, int background, int topRow, int boxStyle, int shadow);

}  // namespace tav
