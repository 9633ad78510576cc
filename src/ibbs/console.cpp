/*
 * Writes coloured or plain text to one stream and reads answers from another. Every escape
 * sequence depends on colour_, so plain mode leaves only the text. Output is flushed before a
 * pause or a read, so the user sees it before the program waits.
 */
#include "ibbs/console.h"

#include <unistd.h>

#include <istream>
#include <ostream>

#include "platform/clock.h"

namespace tav {

namespace {

constexpr std::size_t kMaxAnswer = 255;

}  // namespace

Console::Console(std::ostream& out, std::istream& in, Clock& clock, bool colour)
    : out_(out), in_(in), clock_(clock), colour_(colour) {}

void Console::setColour(int foreground, int background) {
  if (!colour_) return;
  foreground &= 15;
  background &= 7;
  // The leading 0 clears the bold of an earlier bright colour, which would otherwise carry over to
  // a dark one.
  out_ << "\x1b[0;" << (foreground > 7 ? "1;" : "") << 30 + ansiColourOf(foreground) << ';'
       << 40 + ansiColourOf(background) << 'm';
}

void Console::resetColour() {
  if (colour_) out_ << "\x1b[0m";
}

void Console::print(std::string_view text) { out_ << text; }

void Console::printLine(std::string_view text) { out_ << text << '\n'; }

void Console::printLine(int foreground, std::string_view text) {
  setColour(foreground);
  printLine(text);
}

void Console::clearScreen() {
  if (colour_) out_ << "\x1b[2J\x1b[H";
}

void Console::progress(std::string_view text, int ticks, int foreground) {
  printLine(foreground, text);
  pauseTicks(ticks);
}

void Console::pauseTicks(int n) {
  out_.flush();
  clock_.pauseTicks(n);
}

std::optional<std::string> Console::readAnswer(std::string_view prompt) {
  out_ << prompt;
  out_.flush();
  std::string answer;
  bool any = false;
  for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
    // Tells an empty answer from the end of input: Enter alone returns "", while no character at
    // all returns nullopt. A last line without a line end still counts as an answer.
    any = true;
    if (c == '\n') break;
    // Characters past the limit are read and dropped, so they cannot become the answer to the next
    // prompt.
    if (answer.size() < kMaxAnswer) answer += static_cast<char>(c);
  }
  if (!any) {
    out_ << '\n';
    return std::nullopt;
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  // A terminal echoes what is typed; a logged dialogue shows each answer
  // after its prompt.
  if (!colour_) out_ << answer << '\n';
  return answer;
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace tav
