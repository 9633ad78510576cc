/*
 * Replays bytes sent to a caller through a freshly reset emulator, whole or cut just after a given
 * text, and searches such bytes for cursor moves that contradict each other.
 */
#include "support/avatar_caller.h"

#include "door/screen/emulator.h"

namespace tav::testing {

Screen avatarCallerScreen(std::string_view bytes) {
  Emulator terminal;
  terminal.reset(23, true);
  terminal.feed(bytes);
  return terminal.screen();
}

Screen avatarScreenWhenSent(std::string_view bytes, std::string_view text) {
  const auto at = bytes.find(text);
  if (at == std::string_view::npos) return Screen{};
  return avatarCallerScreen(bytes.substr(0, at + text.size()));
}

std::string centringsOffTheirRow(std::string_view bytes) {
  constexpr std::string_view kGoto{"\x16\x08", 2};
  std::string report;
  for (auto at = bytes.find(kGoto); at != std::string_view::npos && at + 8 <= bytes.size();
       at = bytes.find(kGoto, at + 1)) {
    // A move is four bytes: the two of kGoto, the row, the column. Eight bytes therefore hold two
    // adjacent moves, and a second one to the same row is fine.
    const std::string_view first = bytes.substr(at, 4), second = bytes.substr(at + 4, 4);
    if (first[3] != 1 || !second.starts_with(kGoto) || second[2] == first[2]) continue;
    report += "a move to row " + std::to_string(first[2]) + " then to row " +
              std::to_string(second[2]) + " before \"" + std::string(bytes.substr(at + 8, 30)) +
              "\"\n";
  }
  return report;
}

}  // namespace tav::testing
