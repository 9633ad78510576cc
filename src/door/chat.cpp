// The runtime's built-in chat (Alt-C, unless the door bars it): the sysop
// and the caller type on one shared line with word wrap, and the time the
// chat takes is not charged to the caller.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

enum Writer { kNobody, kSysop, kCaller };

struct ChatLine {
  std::string text;
  Writer lastWriter = kNobody;
};

// The caller's cursor keys have no use in a chat.
std::string callerByte(Door& door) {
  std::string key = detail::takeCallerKey(door);
  if (!key.empty()) detail::noteKey(door);
  return key.size() == 1 ? key : std::string{};
}

void typeCharacter(Door& door, ChatLine& line, char c) {
  line.text += c;
  if (line.text.size() <= 79) {
    doorPrint(door, std::string(1, c));
    return;
  }
  const auto blank = line.text.rfind(' ');
  if (blank == std::string::npos) {
    line.text.clear();
    doorPrint(door, std::string(1, c));
    return;
  }
  const int p = static_cast<int>(blank) + 1;  // 1-based position of the last blank
  doorBackspaces(door, 79 - p);
  doorNewLines(door, 1);
  line.text = line.text.substr(blank + 1);
  doorPrint(door, line.text);
}

// Returns false when the key ends the chat.
bool chatKey(Door& door, ChatLine& line, const std::string& key, Writer writer) {
  if (writer != line.lastWriter) {
    doorPrint(door, writer == kSysop ? texts(door).chatSysopPrefix : texts(door).chatCallerPrefix);
    line.lastWriter = writer;
  }
  if (key.size() != 1) return true;  // extended keys do nothing here
  const char c = key[0];
  if (c == '\r') {
    line.text.clear();
    doorNewLines(door, 1);
  } else if (c == '\b') {
    if (!line.text.empty()) {
      line.text.pop_back();
      doorBackspaces(door, 1);
    }
  } else if (c == '\x1b') {
    return writer != kSysop;
  } else {
    typeCharacter(door, line, c);
  }
  return true;
}

void chatLoop(Door& door) {
  ChatLine line;
  for (;;) {
    doorIdle(door);
    const std::string fromCaller = callerByte(door);
    const std::string fromSysop = detail::localKeyWaiting(door) ? detail::takeLocalKey(door) : "";
    if (!fromSysop.empty()) {
      if (!chatKey(door, line, fromSysop, kSysop)) return;
    } else if (!fromCaller.empty()) {
      chatKey(door, line, fromCaller, kCaller);
    } else {
      detail::waitSlice(door);
    }
  }
}

}  // namespace

void doorChat(Door& door) {
  detail::DoorState& s = door.state();
  const std::int64_t usedBefore = detail::callElapsed(door);
  const std::string activityBefore = s.activity;
  s.activity = "chat";
  s.settings.clockRunning = false;
  s.settings.builtInChatBarred = true;
  doorPrintLine(door, texts(door).chatOpening);
  doorLocalPrint(door, texts(door).chatEndHint);
  doorPrintLine(door, texts(door).chatGreeting);
  doorPurge(door);
  chatLoop(door);
  doorPrintLine(door, texts(door).chatClosing);
  s.settings.builtInChatBarred = false;
  s.callStart += detail::callElapsed(door) - usedBefore;  // the chat is free
  s.settings.clockRunning = true;
  detail::restartInactivity(door);
  s.activity = activityBefore;
}

}  // namespace tav
