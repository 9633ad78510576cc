/*
 * Console prompts for the set-up dialogues; askPacketStatus reads through askField and so shares
 * its trimming, comma check and EndOfAnswers exit.
 */
#include "ibbs/dialog_input.h"

#include "ibbs/console.h"
#include "text/text_helpers.h"

namespace tav {

std::string askField(Console& console, std::string_view prompt) {
  for (;;) {
    const auto answer = console.readAnswer(prompt);
    if (!answer) throw EndOfAnswers{};
    // Only a comma is refused; an answer of blanks alone comes back as an empty string.
    if (answer->find(',') == std::string::npos) return std::string(trim(*answer));
  }
}

std::string askPacketStatus(Console& console, std::string_view prompt) {
  for (;;) {
    const std::string answer = askField(console, prompt);
    if (answer == "n" || answer == "N") return "ANORM";
    if (answer == "h" || answer == "H") return "AHOLD";
    // Anything else, an empty answer included, prompts again.
    if (answer == "c" || answer == "C") return "ACRASH";
  }
}

bool isYes(std::string_view answer) { return answer == "y" || answer == "Y"; }

void sayEndOfAnswers(Console& console) {
  console.printLine();
  console.printLine(kGrey, "End of input: nothing was written.");
}

}  // namespace tav
