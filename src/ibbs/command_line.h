#pragma once
// tavibbs's command line: one command word (BOTH, SETUP, ...) read by the
// driver, or an option of its own (--help, --version).

#include <string>
#include <vector>

namespace tav {

/// What the command line asks for, read by readIbbsCommandLine.
struct IbbsCommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  /// For kRun: the arguments joined by blanks, the driver's command tail.
  std::string commandTail;
  /// For kError: the one-line message, naming the program and the option.
  std::string error;
};

/// Reads the arguments after the program name: an argument that starts with
/// "-" is an option; an unknown one gives kError. Never throws.
IbbsCommandLine readIbbsCommandLine(const std::vector<std::string>& arguments);

/// The --help text, ending in a newline.
std::string ibbsHelpText();

/// The --version text, one line ending in a newline.
std::string ibbsVersionText();

}  // namespace tav
