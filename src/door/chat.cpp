// The runtime's built-in chat (Alt-C, unless the door bars it): the sysop
// and the caller type on one shared line with word wrap, and the time the
// chat takes is not charged to the caller.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::message;
using detail::option;
using detail::state;

namespace {

enum Writer { kNobody, kSysop, kCaller };

struct ChatLine {
  std::string text;
  Writer lastWriter = kNobody;
};

std::string callerByte() {
  detail::DoorState& s = state();
  if (s.local || !s.platform.line || s.platform.line->bytesWaiting() <= 0) return {};
  return std::string(1, static_cast<char>(s.platform.line->readByte()));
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
    doorPrint(message(writer == kSysop ? 4 : 5));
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
  const std::int32_t usedBefore = detail::callElapsed();
  s.options[9] = 0;
  s.options[16] = 1;
  doorPrintLine(message(1));
  doorLocalPrint(message(2));
  doorPrintLine(message(3));
  doorPurge();
  chatLoop();
  doorPrintLine(message(6));
  s.options[15] = 1;
  s.options[16] = 0;
  s.callStart += detail::callElapsed() - usedBefore;  // the chat is free
  s.options[9] = 1;
  detail::restartInactivity();
}

}  // namespace tav
