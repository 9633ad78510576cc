// The utility's command line: command words pass through to the driver
// untouched; --help and --version answer; any other option is an error.

#include "ibbs/command_line.h"

#include <gtest/gtest.h>

#include "tav_version.h"

namespace tav {
namespace {

using Action = IbbsCommandLine::Action;

// An option is refused even after a command word, and the error names it only up to its '=', so
// '--frobnicate=1' is reported as '--frobnicate'. Command words are joined by one blank and keep
// their case: SETUP and HUB become the tail 'SETUP HUB'.
TEST(IbbsCommandLine, PassesCommandWordsAndAnswersItsOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string tail;
    std::string error;
  };
  const Case cases[] = {
      {{}, Action::kRun, "", ""},
      {{"both"}, Action::kRun, "both", ""},
      {{"SETUP", "HUB"}, Action::kRun, "SETUP HUB", ""},
      {{"--help"}, Action::kHelp, "", ""},
      {{"-h"}, Action::kHelp, "", ""},
      {{"--version"}, Action::kVersion, "", ""},
      {{"--frobnicate=1"},
       Action::kError,
       "",
       "tavibbs: unknown option '--frobnicate' (see tavibbs --help)"},
      {{"BOTH", "-q"}, Action::kError, "", "tavibbs: unknown option '-q' (see tavibbs --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail + c.error);
    const IbbsCommandLine line = readIbbsCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // What the tail holds after help, version or an error is left open here. The error text is
    // compared for every case, so it must be empty unless the action is kError.
    if (c.action == Action::kRun) {
      EXPECT_EQ(line.commandTail, c.tail);
    }
    EXPECT_EQ(line.error, c.error);
  }
  EXPECT_EQ(ibbsVersionText(), "tavibbs " TAV_VERSION "\n");
  EXPECT_NE(ibbsHelpText().find("SETUPHUB"), std::string::npos);
}

}  // namespace
}  // namespace tav
