#pragma once
// The door state: everything a Door keeps from doorInit to the end of the
// call, and the small services the runtime's files share (raw output, the
// local keyboard, waits). Only the runtime's own files see it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_runtime.h"
#include "door/door_settings.h"
#include "door/dropfile/context.h"
#include "door/line/line_charset.h"
#include "door/screen/caller_sync.h"
#include "door/screen/emulator.h"

namespace tav::detail {

inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kResetText = "\x1b[0m";
/// The BIOS minute, and the ticks the clock counts in a day: it derives them
/// from the wall clock at 18.2 a second, so a day has 86400 x 18.2 of them
/// (a little less than the BIOS wrap value).
inline constexpr std::int32_t kTicksPerMinute = 1092;
/// The most minutes a call is given (more than three years): what a 32-bit
/// tick count holds, so the seconds and minutes shown stay in an int.
inline constexpr std::int32_t kMostCallMinutes = INT32_MAX / kTicksPerMinute;
inline constexpr std::int32_t kTickDay = 1572480;
/// The slice a wait for input blocks for: short enough for the game's
/// one-second clock, long enough that a waiting door costs no CPU.
inline constexpr std::chrono::microseconds kWaitSlice{50000};
/// Local keys the door holds at most; the rest wait in the terminal.
inline constexpr std::size_t kLocalKeyBound = 64;

struct DoorState {
  DoorPlatform platform;
  DoorContext call;
  DoorTexts texts;
  DoorSettings settings;
  GraphicsLevel graphics = GraphicsLevel::kAnsi;
  int port = 0;
  bool local = true;
  int windowRows = 23;
  bool avatar = true;
  bool pauseKeysAllowed = true;
  bool inShell = false;
  bool lowTimeWarned = false;
  bool ended = false;
  bool initialized = false;
  // Call clock, in BIOS ticks: callClock counts every tick seen since
  // doorInit (from the tick count then), callStart is where the call began
  // on it (the sysop's time keys and the chat move it), callLimit the ticks
  // the caller has. 64 bits: minutes times 1092 outgrow 32.
  std::int64_t callStart = 0;
  std::int64_t callLimit = 0;
  std::int64_t callClock = 0;
  std::int32_t lastTicks = 0;
  // Inactivity clock, in seconds of the day.
  std::int32_t inactivityStart = 0;
  // What the node monitor shows: where the caller is and when a key last
  // came (seconds of the day).
  std::string activity;
  std::int32_t lastKeyAt = 0;
  Emulator emulator;
  std::function<void(const std::string&)> hotKeys;
  std::vector<std::string> activeHotKeys;  // keys whose handler is running
  // doorInit holds the hot keys it reads: the game has nowhere to resume a
  // chat until the door is up. They run at the first read after it.
  bool holdHotKeys = false;
  std::vector<std::string> heldHotKeys;
  std::deque<LocalKey> localKeys;  // read from the sysop's keyboard, not yet used
  // The caller's side: bytes read from the line (CP437, after translation)
  // and not yet used, the key decoded from their front, and the line's
  // character set.
  bool utf8Line = false;
  Utf8KeyReader utf8Keys;
  std::string callerBytes;
  std::string callerKey;
  bool reportTailDue = false;  // the rest of a cut-off cursor report may come
  std::string callerWire;      // output translated for a UTF-8 caller
  // Compact redraws: what the game prints goes to the local screen only,
  // and each flush sends the caller the cells that changed.
  bool compact = false;
  bool callerHeld = false;  // the local screen is not the caller's (the shell)
  CallerScreenSync callerSync;
  std::string callerUpdate;
};

/// The platform's clock (the wall clock when none was handed over).
Clock& clock(Door& door);

/// The texts and settings the program handed over.
inline const DoorTexts& texts(Door& door) { return door.state().texts; }
inline const DoorSettings& settings(Door& door) { return door.state().settings; }

/// Queues bytes for the caller (nothing in local play or after the end);
/// with compact redraws the screen's bytes wait for the next update.
void sendToCaller(Door& door, std::string_view bytes);
/// Queues bytes that are no part of the screen (the bell) for the caller
/// now, after the update they follow.
void sendRawToCaller(Door& door, std::string_view bytes);
/// With compact redraws: queues the cells that changed since the last
/// update for the caller; `paced`: only what the line's rate lets through
/// now (CallerScreenSync::update).
void updateCaller(Door& door, bool paced = false);
/// For an ANSI caller whose bytes go out as printed: confines (on) or frees
/// (off) the terminal's scrolling to the door's window, the cursor kept.
void holdCallerScrollToWindow(Door& door, bool on);
/// Sends to the caller and draws locally, without the clock check.
void printUnchecked(Door& door, std::string_view bytes);
/// Writes what is queued to the line and shows the local screen; `paced`
/// as for updateCaller.
void flushOutput(Door& door, bool paced = false);
/// Flushes, then sleeps n ticks on the clock.
void pauseTicks(Door& door, int n);
/// Flushes, then blocks until input may have arrived or the slice passed;
/// returns at once while caller bytes or sysop's keys the door has read wait
/// to be used.
void waitSlice(Door& door, std::chrono::microseconds slice = kWaitSlice);
/// Blocks until input may have arrived or the slice passed (no flush).
void blockForInput(Door& door, std::chrono::microseconds slice);

/// True when a key of the caller's waits. Reads the line up to the first
/// whole key, dropping the sequences that name no key of the door's on the
/// way; for an ESC it waits a moment for the rest of a sequence.
bool callerKeyWaiting(Door& door);
/// The caller's next key (as doorPollKey gives it); empty when none.
std::string takeCallerKey(Door& door);
/// Bytes from the caller the door holds (read, not yet used as keys).
int callerBytesHeld(Door& door);
/// Drops what the door holds of the caller's input and what the line has.
void dropCallerInput(Door& door);
/// Settles the caller's character set at the start of the call: the
/// sysop's choice, or for `automatic` the answer of the caller's terminal
/// to a question about its cursor (ANSI callers only; at most a second).
void chooseCallerCharset(Door& door);

/// From now to just past the clock's next whole second: a wait for a key
/// wakes no more often than what it watches can change (the inactivity
/// count and the status clock go by whole seconds; input ends it at once).
std::chrono::microseconds untilNextSecond(Door& door);

/// Whole seconds (at least 1) until what the call clock shows or decides
/// next changes: the status clock's minutes, the low-time warning, the time
/// limit.
int secondsUntilClockChanges(Door& door);

/// The BIOS tick count now.
std::int32_t ticksNow(Door& door);
/// Ticks the call has used so far (midnights counted, a clock set back
/// counted as no time).
std::int64_t callElapsed(Door& door);
/// Whole seconds of the time of day now.
std::int32_t secondsNow(Door& door);
/// Seconds from `start` (a secondsNow value) to now, by elapsedOnDayCount.
std::int32_t secondsSince(Door& door, std::int32_t start);
/// The caller's minutes from the drop file, held to
/// -kMostCallMinutes..kMostCallMinutes.
std::int32_t callMinutes(Door& door);
/// Restarts the inactivity count now.
void restartInactivity(Door& door);
/// Notes that a key came from either side (for the node monitor).
void noteKey(Door& door);

/// Reads every key waiting on the sysop's keyboard into the local buffer,
/// handing F1, F2 and F10 to the game's hot-key handler on the way.
void pumpLocalKeys(Door& door);
/// True when an ordinary (not Alt) local key waits.
bool localKeyWaiting(Door& door);
/// The next ordinary local key; empty when none.
std::string takeLocalKey(Door& door);
/// The next Alt key; empty key when none.
LocalKey takeAltKey(Door& door);
/// Drops every buffered local key.
void dropLocalKeys(Door& door);

/// Writes text straight into the local screen at row, column in the
/// attribute (cut at column 80); the emulator is not involved.
void writeLocal(Door& door, int row, int column, std::string_view text, std::uint8_t attribute);
/// Clears all 25 local rows in attribute 7 and homes the cursor.
void clearLocalScreen(Door& door);

/// Acts on one sysop (Alt) key.
void sysopKey(Door& door, const LocalKey& key);

}  // namespace tav::detail
