#include "ibbs/dialog_input.h"

#include "ibbs/console.h"

namespace tav {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string askField(Console& console, std::string_view prompt) {
  for (;;) {
    const auto answer = console.readAnswer(prompt);
    if (!answer) throw EndOfAnswers{};
    if (answer->find(',') == std::string::npos) return std::string(trimmed(*answer));
  }
}

std::string askPacketStatus(Console& console, std::string_view prompt) {
  for (;;) {
    const std::string answer = askField(console, prompt);
    if (answer == "n" || answer == "N") return "ANORM";
    if (answer == "h" || answer == "H") return "AHOLD";
    if (answer == "c" || answer == "C") return "ACRASH";
  }
}

bool isYes(std::string_view answer) { return answer == "y" || answer == "Y"; }

void sayEndOfAnswers(Console& console) {
  console.printLine();
  console.printLine(kGrey, "End of input: nothing was written.");
}

}  // namespace tav
