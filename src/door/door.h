#pragma once
// The door as the game's code calls it: each operation of the door runtime
// (door/door_runtime.h) on the door in use, so the game reads as a door game
// ("doorPrint", "doorGetKey") without handing the door to every function.
// The program makes its door the one in use for the whole call (DoorInUse);
// nothing of the door lives here, only which door that is.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_runtime.h"
#include "platform/file_lookup.h"
#include "text/text_helpers.h"

namespace tav {

/// The door in use on this thread. Throws std::logic_error when there is
/// none: door code run outside a call is a program fault.
Door& doorInUse();

/// True when a door is in use on this thread.
bool aDoorIsInUse();

/// Makes a door the one in use on this thread for the guard's lifetime; the
/// door in use before comes back at its end.
class DoorInUse {
 public:
  explicit DoorInUse(Door& door);
  ~DoorInUse();
  DoorInUse(const DoorInUse&) = delete;
  DoorInUse& operator=(const DoorInUse&) = delete;

 private:
  Door* before_;
};

// The door kit's names for the shared file and text helpers, as the game's
// code calls them.
inline bool FEXIST(std::string_view name) { return regularFileExists(name); }
inline std::string doorProgramDir() { return programDir(); }
inline std::string doorProperCase(std::string_view text) { return properCase(text); }
inline std::string doorNumText(std::int16_t n) { return numberText(n); }

// clang-format off
inline LocalTime doorTimeNow() { return doorTimeNow(doorInUse()); }
inline std::string doorDateText() { return doorDateText(doorInUse()); }
inline std::string doorTimeText() { return doorTimeText(doorInUse()); }
inline void doorPause(int ticks) { doorPause(doorInUse(), ticks); }
inline void doorInit(const DoorContext& call, const DoorTexts& texts, const DoorSettings& settings) { doorInit(doorInUse(), call, texts, settings); }
inline DoorTexts& doorTexts() { return doorTexts(doorInUse()); }
inline DoorSettings& doorSettings() { return doorSettings(doorInUse()); }
inline const DoorContext& doorCall() { return doorCall(doorInUse()); }
inline GraphicsLevel doorGraphicsLevel() { return doorGraphicsLevel(doorInUse()); }
inline int doorWindowRows() { return doorWindowRows(doorInUse()); }
inline void doorSetHotKeyHandler(std::function<void(const std::string& key)> handler) { doorSetHotKeyHandler(doorInUse(), std::move(handler)); }
inline void doorPrint(std::string_view text) { doorPrint(doorInUse(), text); }
inline void doorPrintLine(std::string_view text) { doorPrintLine(doorInUse(), text); }
inline void doorNewLines(int n) { doorNewLines(doorInUse(), n); }
inline void doorBackspaces(int n) { doorBackspaces(doorInUse(), n); }
inline void doorRemotePrint(std::string_view text) { doorRemotePrint(doorInUse(), text); }
inline void doorLocalPrint(std::string_view text) { doorLocalPrint(doorInUse(), text); }
inline void doorBeep() { doorBeep(doorInUse()); }
inline void doorColor(int foreground, int background) { doorColor(doorInUse(), foreground, background); }
inline void doorLocate(int row, int column) { doorLocate(doorInUse(), row, column); }
inline void doorPrintAt(int row, int column, std::string_view text) { doorPrintAt(doorInUse(), row, column, text); }
inline void doorCls() { doorCls(doorInUse()); }
inline std::string doorCenter(std::string_view text) { return doorCenter(doorInUse(), text); }
inline void doorPrintCentred(int row, std::string_view text) { doorPrintCentred(doorInUse(), row, text); }
inline std::string doorPollKey() { return doorPollKey(doorInUse()); }
inline std::string doorReadKey() { return doorReadKey(doorInUse()); }
inline int doorKeyWaiting() { return doorKeyWaiting(doorInUse()); }
inline void doorWaitKey() { doorWaitKey(doorInUse()); }
inline std::string doorGetKey() { return doorGetKey(doorInUse()); }
inline void doorInputLine(std::string_view prompt, std::string& result, int foreground, int background, int& maxLength) { doorInputLine(doorInUse(), prompt, result, foreground, background, maxLength); }
inline void doorPurge() { doorPurge(doorInUse()); }
inline void doorIdle() { doorIdle(doorInUse()); }
inline void doorTimeCheck() { doorTimeCheck(doorInUse()); }
inline int doorMinutesLeft() { return doorMinutesLeft(doorInUse()); }
inline void doorHangUp() { doorHangUp(doorInUse()); }
[[noreturn]] inline void doorReturnToBbs() { doorReturnToBbs(doorInUse()); }
inline void doorWaitForInput(std::chrono::microseconds slice) { doorWaitForInput(doorInUse(), slice); }
inline void doorStatusLine() { doorStatusLine(doorInUse()); }
inline void doorStatusMessage(std::string_view text) { doorStatusMessage(doorInUse(), text); }
inline void doorShell() { doorShell(doorInUse()); }
inline void doorChat() { doorChat(doorInUse()); }
inline void doorSetActivity(std::string_view activity) { doorSetActivity(doorInUse(), activity); }
inline const std::string& doorActivity() { return doorActivity(doorInUse()); }
inline int doorIdleSeconds() { return doorIdleSeconds(doorInUse()); }
inline void doorDisplay(std::string_view source, DisplayMode mode, std::string& keySet) { doorDisplay(doorInUse(), source, mode, keySet); }
inline void doorShowArt(std::string_view baseName, std::string_view keySet, std::string& result, AfterShowing after) { doorShowArt(doorInUse(), baseName, keySet, result, after); }
inline void doorShowFile(std::string_view fileName, PagingKeys keys) { doorShowFile(doorInUse(), fileName, keys); }
inline void doorPrompt(std::string_view text, std::string_view keySet, std::string& result, AfterShowing after) { doorPrompt(doorInUse(), text, keySet, result, after); }
inline void doorBox(int left, int top, int right, int bottom, int style, int shadow) { doorBox(doorInUse(), left, top, right, bottom, style, shadow); }
inline int doorMenu(std::string_view title, const std::vector<std::string>& items, int itemForeground, int hotForeground, int background, int topRow, int boxStyle, int shadow) { return doorMenu(doorInUse(), title, items, itemForeground, hotForeground, background, topRow, boxStyle, shadow); }
// clang-format on

}  // namespace tav
