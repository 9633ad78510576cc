/*
 * Sorts the utility's arguments into one of four actions and holds the texts for two of them, help
 * and version. The arguments are read once from left to right, and the first option, known or not,
 * ends the reading. Plain words are joined into the command tail without being checked, so an
 * unknown command word passes through here as kRun.
 */
#include "ibbs/command_line.h"

#include "tav_version.h"

namespace tav {

IbbsCommandLine readIbbsCommandLine(const std::vector<std::string>& arguments) {
  IbbsCommandLine line;
  for (const std::string& argument : arguments) {
    // Options match whole and in lower case only. "BOTH --help" gives kHelp with "BOTH" left in
    // commandTail, so the tail counts only under kRun.
    if (argument == "--help" || argument == "-h") {
      line.action = IbbsCommandLine::Action::kHelp;
      return line;
    }
    if (argument == "--version") {
      line.action = IbbsCommandLine::Action::kVersion;
      return line;
    }
    // No command word starts with "-": such an argument was meant as an option.
    if (argument.size() > 1 && argument[0] == '-') {
      line.action = IbbsCommandLine::Action::kError;
      // Only the option's name is reported: "--dir=/x" shows as '--dir'. Without a "=", find gives
      // npos and substr keeps the whole argument.
      line.error = "tavibbs: unknown option '" + argument.substr(0, argument.find('=')) +
                   "' (see tavibbs --help)";
      return line;
    }
    // The blank goes only between words, so the arguments SETUP and FLOW give "SETUP FLOW", the
    // same as one quoted argument. A lone "-" is too short to count as an option and is joined as
    // a word.
    if (!line.commandTail.empty()) line.commandTail += ' ';
    line.commandTail += argument;
  }
  // With no arguments this is kRun with an empty tail.
  return line;
}

// TAV_VERSION is joined to its neighbours at compile time, so it must be a string literal. The
// commands and exit statuses are repeated here as plain text and have to be kept in step with the
// driver by hand.
std::string ibbsHelpText() {
  return "Usage: tavibbs COMMAND\n"
         "       tavibbs -h | --help | --version\n"
         "The Tavrel InterBBS league utility " TAV_VERSION
         ": carries a board's scores to its league\n"
         "over FidoNet netmail file attaches and writes the league's bulletins.\n"
         "It works in the door directory it was installed in, wherever it is\n"
         "started from.\n"
         "\n"
         "Commands (in any case):\n"
         "  BOTH       OUTBOUND, then INBOUND: what the mailer's event script runs\n"
         "  SETUP      creates or edits the league configuration, ibbs.cfg\n"
         "  SETUP FLOW the same for a mailer that reads flow files (binkd alone)\n"
         "  SETUPHUB   lists the downlinks of a hub or the league coordinator\n"
         "  OUTBOUND   writes the score files for the hub and their netmail\n"
         "  INBOUND    reads the files from the hub, writes RAVAVAZ.ANS and IBBSHOF.ANS\n"
         "  REMOVE     deletes the league's files, to leave the league\n"
         "\n"
         "The mailer carries the files the way the board was set up: after SETUP\n"
         "as netmail file attaches (*.msg in the net directory, for a tosser such\n"
         "as crashmail to read), after SETUP FLOW (the flow-file mode) as flow\n"
         "files in the mailer's BinkleyTerm-style outbound that a binkp mailer\n"
         "such as binkd sends by itself; either run again switches the board.\n"
         "INTERBBS.DOC in the door directory explains the league.\n"
         "\n"
         "Run it as the board's user, never as root (files it makes must stay the\n"
         "door's). Exit status: 0 done (also when the day's exchange ran already),\n"
         "1 an error was logged or a configuration file is missing, 2 no command\n"
         "word or an unknown one (the usage screen), or an unknown option.\n"
         "Errors go to ravavaz.log in the door directory. See tavibbs(8).\n";
}

std::string ibbsVersionText() { return "tavibbs " TAV_VERSION "\n"; }

}  // namespace tav
