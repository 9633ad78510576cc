// Display files and prompts: one engine (doorDisplay) behind art screens,
// paged text files and single-key prompts, with pause and stop keys.

#include <cstdint>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "platform/file_lookup.h"
#include "platform/files.h"
#include "text/text_helpers.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

// Characters sent between two looks at the keyboard; a larger block would make files slower to
// react to the pause and stop keys.
constexpr std::size_t kBlock = 12;

// A DOS text file: CR LF (or a bare LF) ends a line, ^Z ends the file.
std::vector<std::string> textLines(std::string content) {
  if (auto eof = content.find('\x1a'); eof != std::string::npos) content.resize(eof);
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A newline at the very end adds no empty line, but one in the middle does: "a\n\nb" gives "a",
  // "" and "b".
  while (from < content.size()) {
    std::size_t end = content.find('\n', from);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

bool pauseKeyActs(DisplayMode m) {
  return m == DisplayMode::kFileStopOrPause || m == DisplayMode::kFilePauseOnly ||
         m == DisplayMode::kPagedStopOrPause || m == DisplayMode::kPagedPauseOnly;
}

bool stopKeyActs(DisplayMode m) {
  return m == DisplayMode::kFileStopOrPause || m == DisplayMode::kPagedStopOrPause;
}

// keySet refers to the string given to doorDisplay: it holds the accepted keys at first, and only
// the pressed one after a match.
struct Showing {
  DisplayMode mode;
  std::string& keySet;
  bool stopped = false;
};

// Waits until a key waits on either side or the longest pause has passed.
void pauseDisplay(Door& door) {
  doorPurge(door);
  const std::int32_t start = detail::secondsNow(door);
  for (;;) {
    if (doorKeyWaiting(door) != 0) break;
    if (detail::secondsSince(door, start) >= settings(door).longestPauseSeconds) break;
    detail::waitSlice(door);
  }
  doorPurge(door);  // the key that ended the pause is dropped
}

void handleKey(Door& door, Showing& show) {
  const std::string key = upperCase(doorGetKey(door));
  const DisplayMode m = show.mode;
  if (key == upperCase(texts(door).pauseKey) && pauseKeyActs(m)) {
    pauseDisplay(door);
  } else if (key == upperCase(texts(door).stopKey) && stopKeyActs(m)) {
    show.stopped = true;
  } else if (!pauseKeyActs(m) && key.size() == 1 && show.keySet.find(key) != std::string::npos) {
    show.stopped = true;
    show.keySet = key;
  }
}

void keyWhileShowing(Door& door, Showing& show) {
  if (door.state().pauseKeysAllowed && doorKeyWaiting(door) != 0) handleKey(door, show);
}

void endWait(Door& door, Showing& show) {
  while (!show.stopped) {
    doorWaitKey(door);
    handleKey(door, show);
  }
}

void fileNotFound(Door& door) {
  doorPrintLine(door, texts(door).fileNotFound);
  detail::pauseTicks(door, settings(door).fileNotFoundPauseTicks);
}

void showBlocks(Door& door, std::string_view source, Showing& show) {
  const std::string content = readFile(source);
  for (std::size_t at = 0; at < content.size() && !show.stopped; at += kBlock) {
    doorPrint(door, std::string_view(content).substr(at, kBlock));
    keyWhileShowing(door, show);
  }
  if (show.mode == DisplayMode::kFileThenKey && !show.stopped) endWait(door, show);
}

// Returns false when the caller answered No.
bool morePrompt(Door& door) {
  std::string answer;
  doorPrompt(door, texts(door).morePrompt, texts(door).moreYesKey + texts(door).moreNoKey + "\r",
             answer, AfterShowing::kWaitForKey);
  if (answer != "\r") doorPrint(door, upperCase(answer));
  doorPrint(door, texts(door).moreErase);
  return answer != upperCase(texts(door).moreNoKey);
}

void showPaged(Door& door, std::string_view source, Showing& show) {
  const std::vector<std::string> lines = textLines(readFile(source));
  int count = 2;
  for (const std::string& line : lines) {
    if (show.stopped) break;
    if (++count == door.state().windowRows) {
      count = 1;
      if (!morePrompt(door)) return;
    }
    doorPrintLine(door, line);
    keyWhileShowing(door, show);
  }
}

void showText(Door& door, std::string_view text, Showing& show) {
  for (std::size_t at = 0; at < text.size(); at += kBlock) doorPrint(door, text.substr(at, kBlock));
  if (show.mode == DisplayMode::kTextThenKey) endWait(door, show);
}

void showFile(Door& door, std::string_view source, Showing& show) {
  if (!regularFileExists(source)) {
    fileNotFound(door);
    return;
  }
  const DisplayMode m = show.mode;
  if (stopKeyActs(m))
    doorPrintLine(door, texts(door).stopOrPauseHint);
  else if (pauseKeyActs(m))
    doorPrintLine(door, texts(door).pauseHint);
  if (m == DisplayMode::kPagedStopOrPause || m == DisplayMode::kPagedPauseOnly)
    showPaged(door, source, show);
  else
    showBlocks(door, source, show);
}

// An AVATAR terminal has no scroll region: once a file has scrolled the
// door's window, the caller's taller screen (24 or 25 rows) is a row or two
// out of step with it, and a prompt placed after the file would land on its
// text. The caller's window is drawn anew from the local screen instead,
// ending in the local colour and cursor. (An ANSI caller's scrolling is held
// to the window for the whole call; compact redraws never scroll.)
void bringAvatarCallerInStep(Door& door, std::uint64_t scrollsBefore) {
  const detail::DoorState& s = door.state();
  if (s.graphics != GraphicsLevel::kAvatar || s.compact || s.local ||
      s.emulator.textScrolls() == scrollsBefore)
    return;
  CallerScreenSync sync;
  sync.reset(s.windowRows, CallerCodes::avatar);
  std::string bytes;
  sync.update(s.emulator.screen(), bytes);
  bytes += {'\x16', '\x01', static_cast<char>(s.emulator.attribute())};
  detail::sendRawToCaller(door, bytes);
}

}  // namespace

void doorDisplay(Door& door, std::string_view source, DisplayMode mode, std::string& keySet) {
  keySet = upperCase(keySet);
  doorTimeCheck(door);
  Showing show{mode, keySet};
  if (mode == DisplayMode::kText || mode == DisplayMode::kTextThenKey) {
    showText(door, source, show);
    return;
  }
  const std::uint64_t scrollsBefore = door.state().emulator.textScrolls();
  showFile(door, source, show);
  bringAvatarCallerInStep(door, scrollsBefore);
}

void doorShowArt(Door& door, std::string_view baseName, std::string_view keySet,
                 std::string& result, AfterShowing after) {
  const std::string base(baseName);
  std::string name;
  if (door.state().graphics != GraphicsLevel::kAscii && regularFileExists(base + ".ANS"))
    name = base + ".ANS";
  else if (regularFileExists(base + ".ASC"))
    name = base + ".ASC";
  if (name.empty()) {
    fileNotFound(door);
    return;
  }
  std::string keys(keySet);
  doorDisplay(door, name,
              after == AfterShowing::kWaitForKey ? DisplayMode::kFileThenKey : DisplayMode::kFile,
              keys);
  result = keys;
}

void doorShowFile(Door& door, std::string_view fileName, PagingKeys keys) {
  std::string keySet;
  doorDisplay(door, fileName,
              keys == PagingKeys::kPauseOnly ? DisplayMode::kPagedPauseOnly
                                             : DisplayMode::kPagedStopOrPause,
              keySet);
}

void doorPrompt(Door& door, std::string_view text, std::string_view keySet, std::string& result,
                AfterShowing after) {
  std::string keys(keySet);
  doorDisplay(door, text,
              after == AfterShowing::kWaitForKey ? DisplayMode::kTextThenKey : DisplayMode::kText,
              keys);
  result = keys;
}

}  // namespace tav
