// Display files and prompts: one engine (doorDisplay) behind art screens,
// paged text files and single-key prompts, with pause and stop keys.

#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/helpers.h"
#include "platform/files.h"

namespace tav {

using detail::message;
using detail::option;
using detail::state;

namespace {

constexpr std::size_t kBlock = 12;

// A DOS text file: CR LF (or a bare LF) ends a line, ^Z ends the file.
std::vector<std::string> textLines(std::string content) {
  if (auto eof = content.find('\x1a'); eof != std::string::npos) content.resize(eof);
  std::vector<std::string> lines;
  std::size_t from = 0;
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

struct Showing {
  int mode;
  std::string& keySet;
  bool stopped = false;
};

// Waits until a key waits on either side or the longest pause has passed.
void pauseDisplay() {
  doorPurge();
  const std::int32_t start = detail::secondsNow();
  for (;;) {
    if (doorKeyWaiting() != 0) break;
    if (detail::secondsSince(start) >= option(2)) break;
    detail::waitSlice();
  }
  doorPurge();  // the key that ended the pause is dropped
}

void handleKey(Showing& show) {
  const std::string key = doorUpperCase(doorGetKey());
  const int m = show.mode;
  if (key == doorUpperCase(message(12)) && (m == 3 || m == 6 || m == 7)) {
    pauseDisplay();
  } else if (key == doorUpperCase(message(13)) && (m == 3 || m == 6)) {
    show.stopped = true;
  } else if (m != 6 && m != 7 && key.size() == 1 && show.keySet.find(key) != std::string::npos) {
    show.stopped = true;
    show.keySet = key;
  }
}

void keyWhileShowing(Showing& show) {
  if (state().pauseKeysAllowed && doorKeyWaiting() != 0) handleKey(show);
}

void endWait(Showing& show) {
  while (!show.stopped) {
    doorWaitKey();
    handleKey(show);
  }
}

void fileNotFound() {
  doorPrintLine(message(16));
  detail::pauseTicks(option(5));
}

void showBlocks(std::string_view source, Showing& show) {
  const std::string content = readFile(source);
  for (std::size_t at = 0; at < content.size() && !show.stopped; at += kBlock) {
    doorPrint(std::string_view(content).substr(at, kBlock));
    keyWhileShowing(show);
  }
  if (show.mode == 4 && !show.stopped) endWait(show);
}

// Returns false when the caller answered No.
bool morePrompt() {
  std::string answer;
  doorPrompt(message(20), message(21) + message(22) + "\r", answer, 0);
  if (answer != "\r") doorPrint(doorUpperCase(answer));
  doorPrint(message(23));
  return answer != doorUpperCase(message(22));
}

void showPaged(std::string_view source, Showing& show) {
  const std::vector<std::string> lines = textLines(readFile(source));
  int count = 2;
  for (const std::string& line : lines) {
    if (show.stopped) break;
    if (++count == state().windowRows) {
      count = 1;
      if (!morePrompt()) return;
    }
    doorPrintLine(line);
    keyWhileShowing(show);
  }
}

void showText(std::string_view text, Showing& show) {
  for (std::size_t at = 0; at < text.size(); at += kBlock) doorPrint(text.substr(at, kBlock));
  if (show.mode == 1) endWait(show);
}

void showFile(std::string_view source, int& mode, Showing& show) {
  if (!FEXIST(source)) {
    fileNotFound();
    return;
  }
  if (mode == 6 || mode == 8) doorPrintLine(message(10));
  if (mode == 7 || mode == 9) doorPrintLine(message(11));
  if (mode >= 8) {
    mode -= 2;
    show.mode = mode;
    showPaged(source, show);
  } else {
    showBlocks(source, show);
  }
}

}  // namespace

void doorDisplay(std::string_view source, int& mode, std::string& keySet) {
  keySet = doorUpperCase(keySet);
  doorTimeCheck(0);
  Showing show{mode, keySet};
  if (mode >= 0 && mode <= 3)
    showText(source, show);
  else if (mode >= 4 && mode <= 9)
    showFile(source, mode, show);
}

void doorShowArt(std::string_view baseName, std::string_view keySet, std::string& result,
                 int option) {
  const std::string base(baseName);
  std::string name;
  if (state().graphics > 0 && FEXIST(base + ".ANS"))
    name = base + ".ANS";
  else if (FEXIST(base + ".ASC"))
    name = base + ".ASC";
  if (name.empty()) {
    fileNotFound();
    return;
  }
  int mode = option <= 0 ? 4 : 5;
  std::string keys(keySet);
  doorDisplay(name, mode, keys);
  result = keys;
}

void doorShowFile(std::string_view fileName, int flag) {
  int mode = flag != 0 ? 9 : 8;
  std::string keys;
  doorDisplay(fileName, mode, keys);
}

void doorPrompt(std::string_view text, std::string_view keySet, std::string& result, int option) {
  int mode = option + 1;
  std::string keys(keySet);
  doorDisplay(text, mode, keys);
  result = keys;
}

}  // namespace tav
