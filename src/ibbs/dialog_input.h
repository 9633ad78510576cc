#pragma once
// Answers of the set-up dialogues. Each answer is one field of a configuration
// file, so surrounding blanks are dropped and an answer holding a comma is
// refused and asked again. The end of standard input stops a dialogue.

#include <string>
#include <string_view>

namespace tav {

class Console;

/// Thrown when standard input ends during a dialogue; the dialogue catches it,
/// writes nothing and says so.
struct EndOfAnswers {};

/// Prints the prompt and returns the answer without surrounding blanks; asks
/// again while the answer holds a comma. Throws EndOfAnswers at end of input.
std::string askField(Console& console, std::string_view prompt);

/// Asks until the answer is n, h or c (either case) and returns "ANORM",
/// "AHOLD" or "ACRASH".
std::string askPacketStatus(Console& console, std::string_view prompt);

/// True when the answer is "y" or "Y".
bool isYes(std::string_view answer);

/// Tells the sysop that input ended and nothing was written.
void sayEndOfAnswers(Console& console);

}  // namespace tav
