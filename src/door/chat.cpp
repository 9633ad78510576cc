// The runtime's built-in chat (Alt-C, unless the door bars it): the sysop
// and the caller type on one shared line with word wrap, and the time the
// chat takes is not charged to the caller.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::state;
using detail::texts;

namespace {

enum Writer { kNobody, kSysop, kCaller };

struct ChatLine {
  std::string text;
  Writer lastWriter = kNobody;
};

// The caller's cursor keys have no use in a chat.
std::string callerByte() {
  std::string key = detail::takeCallerKey();
  if (!key.empty()) detail::noteKey();
  return key.size() == 1 ? key : std::string{};
}

void typeCharacter(ChatLine& line, char c) {
  line.text += c;
  if (line.text.size() <= 79) {
    doorPrint(std::string(1, c));
    return;
  }
  const auto blank = line.text.rfind(' ');
  if (blank == std::string::npos) {
    line.text.clear();
    doorPrint(std::string(1, c));
    return;
  }
  const int p = static_cast<int>(blank) + 1;  // 1-based position of the last blank
  doorBackspaces(79 - p);
  doorNewLines(1);
  line.text = line.text.substr(blank + 1);
  doorPrint(line.text);
}

// Returns false when the key ends the chat.
bool chatKey(ChatLine& line, const std::string& key, Writer writer) {
  if (writer != line.lastWriter) {
    doorPrint(writer == kSysop ? texts().chatSysopPrefix : texts().chatCallerPrefix);
    line.lastWriter = writer;
  }
  if (key.size() != 1) return true;  // extended keys do nothing here
  const char c = key[0];
  if (c == '\r') {
    line.text.clear();
    doorNewLines(1);
  } else if (c == '\b') {
    if (!line.text.empty()) {
      line.text.pop_back();
      doorBackspaces(1);
    }
  } else if (c == '\x1b') {
    return writer != kSysop;
  } else {
    typeCharacter(line, c);
  }
  return true;
}

void chatLoop() {
  ChatLine line;
  for (;;) {
    doorIdle();
    const std::string fromCaller = callerByte();
    const std::string fromSysop = detail::localKeyWaiting() ? detail::takeLocalKey() : "";
    if (!fromSysop.empty()) {
      if (!chatKey(line, fromSysop, kSysop)) return;
    } else if (!fromCaller.empty()) {
      chatKey(line, fromCaller, kCaller);
    } else {
      detail::waitSlice();
    }
  }
}

}  // namespace

void doorChat() {
  detail::DoorState& s = state();
  const std::int64_t usedBefore = detail::callElapsed();
  const std::string activityBefore = s.activity;
  s.activity = "chat";
  s.settings.clockRunning = false;
  s.settings.builtInChatBarred = true;
  doorPrintLine(texts().chatOpening);
  doorLocalPrint(texts().chatEndHint);
  doorPrintLine(texts().chatGreeting);
  doorPurge();
  chatLoop();
  doorPrintLine(texts().chatClosing);
  s.settings.builtInChatBarred = false;
  s.callStart += detail::callElapsed() - usedBefore;  // the chat is free
  s.settings.clockRunning = true;
  detail::restartInactivity();
  s.activity = activityBefore;
}

}  // namespace tav
