// The caller's character set, settled before the first screen. For `auto`
// the door asks the caller's terminal where its cursor is after a character
// whose width tells UTF-8 from CP437; a terminal that does not answer within
// a second, or answers oddly, gets CP437, as every BBS terminal wants.

#include <algorithm>
#include <chrono>
#include <utility>

#include "door/door_state.h"

namespace tav::detail {

namespace {

constexpr std::chrono::microseconds kProbeWait{1000000};
// Bytes the probe reads at most while it waits (keys typed meanwhile are
// kept for the game).
constexpr std::size_t kProbeByteBound = 256;

std::chrono::microseconds sinceMidnight(const LocalTime& t) {
  return std::chrono::microseconds(((t.hour * 60LL + t.minute) * 60 + t.second) * 1000000 +
                                   t.microsecond);
}

// Time since `start` (a sinceMidnight value), across a midnight.
std::chrono::microseconds waitedSince(Door& door, std::chrono::microseconds start) {
  auto waited = sinceMidnight(clock(door).now()) - start;
  if (waited.count() < 0) waited += std::chrono::hours(24);
  return waited;
}

void readProbeBytes(Line& line, std::string& held) {
  while (held.size() < kProbeByteBound && line.bytesWaiting() > 0)
    held += static_cast<char>(line.readByte());
}

// Sends the probe and reads the answer. Whatever of an answer came is taken
// out of the held bytes: not even its start may reach the game as keys.
Charset askCallerTerminal(Door& door) {
  DoorState& s = door.state();
  Line& line = *s.platform.line;
  line.send(kCharsetProbe);
  line.flush();
  const auto start = sinceMidnight(clock(door).now());
  std::optional<CursorReport> report;
  for (;;) {
    readProbeBytes(line, s.callerBytes);
    if ((report = findCursorReport(s.callerBytes)) || line.carrierLost()) break;
    const auto waited = waitedSince(door, start);
    if (waited >= kProbeWait) break;
    blockForInput(door, std::min(kWaitSlice, kProbeWait - waited));
  }
  line.send(kCharsetProbeWipe);
  if (report) {
    s.callerBytes.erase(report->at, report->length);
    return charsetFromReport(*report);
  }
  const std::size_t cut = unfinishedReportLength(s.callerBytes);
  s.callerBytes.resize(s.callerBytes.size() - cut);
  s.reportTailDue = cut > 0;
  return Charset::cp437;
}

}  // namespace

void chooseCallerCharset(Door& door) {
  DoorState& s = door.state();
  s.utf8Line = false;
  // AVATAR is spoken only by BBS terminals, and its codes carry binary
  // parameters that a translation would change.
  if (s.local || !s.platform.line || s.graphics == GraphicsLevel::kAvatar) return;
  Charset charset = s.platform.charset;
  if (charset == Charset::automatic)
    charset = s.graphics == GraphicsLevel::kAnsi ? askCallerTerminal(door) : Charset::cp437;
  if (charset != Charset::utf8) return;
  s.utf8Line = true;
  // Keys typed while the probe waited were read as they came.
  const std::string typed = std::exchange(s.callerBytes, std::string{});
  for (const char byte : typed) s.utf8Keys.feed(byte, s.callerBytes);
}

}  // namespace tav::detail
