#pragma once
// What a door program hands the runtime at start-up: the texts the runtime
// shows (chat, pauses, warnings, the status area) and the settings that shape
// its behaviour. The runtime has no texts of its own; the program owns them.

#include <cstdint>
#include <string>

namespace tav {

/// The runtime's texts, each printed as it stands (line ends included).
struct DoorTexts {
  // The built-in chat.
  std::string chatOpening;      // to both sides when the chat begins
  std::string chatEndHint;      // local screen only, below the opening
  std::string chatGreeting;     // to both sides after the hint
  std::string chatSysopPrefix;  // printed when the sysop takes over the line
  std::string chatCallerPrefix;
  std::string chatClosing;
  // The inactivity limit and the call's time.
  std::string inactivityWarning;  // 30 seconds before the limit
  std::string inactivityHangUp;
  std::string lowTimeWarning;     // when little time is left
  std::string timeExceededTag;    // on the status area when the time is up
  std::string timeLimitExceeded;  // to the caller then
  // Display files and the paging prompt.
  std::string stopOrPauseHint;  // above a file that may be stopped
  std::string pauseHint;        // above a file that may only be paused
  std::string pauseKey;
  std::string stopKey;
  std::string fileNotFound;
  std::string morePrompt;
  std::string moreYesKey;
  std::string moreNoKey;
  std::string moreErase;  // prints over the prompt once answered
  // Status messages on the bottom row.
  std::string hangingUp;
  std::string carrierLost;
  std::string returningToBbs;
  // The sysop's shell.
  std::string shellNotice;    // to the caller
  std::string shellScreen;    // the sysop's screen while the shell runs
  std::string shellReturned;  // to the caller
  // The status area: the banner row above the caller's row.
  std::string statusBanner;  // row 24
  std::string statusCaller;  // row 25 from column 2
  std::string localModeTag;  // in place of the line rate in local play
  std::string pausedTag;     // in place of the minutes while the clock stops
  std::string minutesSuffix;
};

/// The runtime's settings. Tick counts are BIOS ticks (18.2 a second).
struct DoorSettings {
  int hangUpTicks = 0;             // DTR held low for a hang-up
  int longestPauseSeconds = 0;     // a display pause ends by itself after this
  int inactivitySeconds = 0;       // no key for this long hangs up
  int carrierLossPauseTicks = 0;   // the carrier message rests this long
  int fileNotFoundPauseTicks = 0;  // the missing-file message rests this long
  int windowRows = 24;             // the caller's window; above 24 no status area
  bool watchCarrier = false;       // a lost carrier ends the call
  std::uint8_t statusAttribute = 7;
  bool clockRunning = true;        // false: the call's time is not charged (chat)
  int shellCursorRow = 1;          // where the sysop's shell starts typing
  bool sysopMayReturn = false;     // Alt-R and Alt-X return to the board
  int lowTimeWarningSeconds = 0;   // 0: no low-time warning
  bool sysopTimeKeys = false;      // Alt-minus and Alt-= move the call clock
  bool builtInChatBarred = false;  // Alt-C only restarts the inactivity count
  bool statusArea = false;         // the rows below the window show the status
  int lineRateColumn = 1;          // where the line rate starts on row 25
  bool avatar = false;             // AVATAR codes are drawn locally
};

}  // namespace tav
