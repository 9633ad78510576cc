// tavibbs: the league utility, started by the sysop or the mailer's event
// script with one command word.

#include <iostream>
#include <string>
#include <vector>

#include "ibbs/command_line.h"
#include "ibbs/console.h"
#include "ibbs/driver.h"
#include "ibbs/error_reporter.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/file_lookup.h"

int main(int argc, char** argv) {
  tav::setProgramPath(argv[0]);
  const tav::IbbsCommandLine line =
      tav::readIbbsCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case tav::IbbsCommandLine::Action::kHelp:
      std::cout << tav::ibbsHelpText();
      return 0;
    case tav::IbbsCommandLine::Action::kVersion:
      std::cout << tav::ibbsVersionText();
      return 0;
    case tav::IbbsCommandLine::Action::kError:
      std::cerr << line.error << '\n';
      return 2;
    case tav::IbbsCommandLine::Action::kRun:
      break;
  }
  tav::RealClock clock;
  tav::Console console(std::cout, std::cin, clock, tav::isTerminal(1));
  tav::RunContext run(clock, console, tav::programDir());
  // Non-zero when the run logged an error, a configuration was missing or
  // the word is no command, so an event script can stop on it.
  int driverStatus = tav::kDriverDone;
  const int status = tav::runReported(
      run, [&] { driverStatus = tav::runDriver(run, line.commandTail, tav::ExchangeCommands{}); });
  console.resetColour();
  std::cout.flush();
  return status != 0 ? status : driverStatus;
}
