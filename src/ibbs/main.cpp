// tavibbs: the league utility, started by the sysop or the mailer's event
// script with one command word.

#include <iostream>

#include "door/helpers.h"
#include "ibbs/console.h"
#include "ibbs/driver.h"
#include "ibbs/error_reporter.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
  tav::doorSetProgramPath(argv[0]);
  tav::RealClock clock;
  tav::Console console(std::cout, std::cin, clock, tav::isTerminal(1));
  tav::RunContext run(clock, console, tav::doorProgramDir());
  const int status = tav::runReported(
      run, [&] { tav::runDriver(run, tav::commandTail(argc, argv), tav::ExchangeCommands{}); });
  console.resetColour();
  std::cout.flush();
  return status;
}
