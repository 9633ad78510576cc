/*
 * Deletes the board's setup files and the score bulletin once the sysop has confirmed; end of
 * input counts as a refusal.
 */
#include <string>

#include "ibbs/console.h"
#include "ibbs/dialog_input.h"
#include "ibbs/run_context.h"
#include "ibbs/setup_commands.h"
#include "platform/files.h"

namespace tav {

void runRemove(RunContext& run) {
  Console& console = run.console;
  console.clearScreen();
  console.printLine(kYellow, "");
  console.printLine();
  std::string answer;
  try {
    answer =
        askField(console, "Are you sure you wish to remove all InterBBS data files? (Y)es, (N)o ");
  } catch (const EndOfAnswers&) {
    console.printLine();
    console.printLine(kGrey, "End of input: nothing was removed.");
    return;
  }
  if (!isYes(answer)) return;
  // A file that is already absent is passed over, so the command can be repeated after a partial
  // removal.
  for (const std::string& name : {run.ibbsConfigFile, run.hubConfigFile, run.path("RAVAVAZ.ANS")}) {
    deleteFileIfExists(name);
  }
}

}  // namespace tav
