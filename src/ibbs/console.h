#pragma once
// The utility's local console. On a terminal it prints in the PC text colours
// (as ANSI SGR sequences) and clears the screen; when standard output is not a
// terminal (the mailer's event script logs it) it prints the same text with no
// escape sequence at all. Answers are read as whole lines; the end of input is
// reported, never taken as an answer.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "text/pc_colours.h"

namespace tav {

class Clock;

class Console {
 public:
  /// A console on the given streams; `colour` chooses escape sequences or
  /// plain text. Pauses run on `clock`.
  Console(std::ostream& out, std::istream& in, Clock& clock, bool colour);

  /// Sets the colour of the text that follows (nothing in plain mode).
  void setColour(int foreground, int background = kBlack);
  /// Gives the terminal back its own colours (nothing in plain mode).
  void resetColour();
  /// Prints text as it stands, without a line end.
  void print(std::string_view text);
  /// Prints text and a line end.
  void printLine(std::string_view text = {});
  /// Sets the colour, then prints the line.
  void printLine(int foreground, std::string_view text);
  /// Clears the screen and homes the cursor (nothing in plain mode).
  void clearScreen();
  /// A progress message: the line in `foreground`, then a pause of `ticks`.
  void progress(std::string_view text, int ticks, int foreground = kLightCyan);
  /// Pauses for n ticks of 1/18.2 second on the run's clock.
  void pauseTicks(int n);

  /// Prints the prompt (no line end) and reads one answer line, without its
  /// line end; at most 255 characters are kept. nullopt at the end of input.
  std::optional<std::string> readAnswer(std::string_view prompt);

 private:
  std::ostream& out_;
  std::istream& in_;
  Clock& clock_;
  bool colour_;
};

/// True when the file descriptor is a terminal (isatty).
bool isTerminal(int fd);

}  // namespace tav
