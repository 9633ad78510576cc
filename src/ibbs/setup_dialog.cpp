#include <string>

#include "ibbs/banners.h"
#include "ibbs/console.h"
#include "ibbs/dialog_input.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/run_context.h"
#include "ibbs/setup_commands.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "tav_version.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

void askIdentity(Console& console, InterBbsConfig& config) {
  config.gameId = askField(console, "Your Game ID ( ex. TAVREL002  Get From Hub )...> ");
  config.ownAddress = askField(console, "Your Network address ( ex. 1:3750/42 )..........> ");
}

void askHub(Console& console, InterBbsConfig& config) {
  // The Game ID just entered decides whether the hub is asked for at all, so askIdentity has to
  // run before this.
  if (boardCodeOf(config.gameId) == "001") {
    // The coordinator has no hub; these values are never used to send mail.
    config.hubGameId = "000";
    config.hubAddress = "1:150/1";
    config.packetStatus = "AHOLD";
    return;
  }
  config.hubGameId = askField(console, "Hub's Game ID ( ex. TAVREL001 ).................> ");
  config.hubAddress = askField(console, "Hub's network address ( ex. 1:205/333 ).........> ");
  config.packetStatus =
      askPacketStatus(console, "Status of packets? (N)ormal, (H)old or (C)rash..> ");
}

// The mailer's directory: the net directory of a netmail board, or the
// outbound of a board whose mailer reads flow files (SETUP FLOW), asked in its
// place so the rest of the dialogue is the same for both.
std::string askMailerDirectory(Console& console, MailerLink link) {
  if (link == MailerLink::kFlowFiles)
    return askField(console, "Mailer's outbound ( ex. /var/spool/ftn/out )....> ");
  return askField(console, "Mailer's net directory ( ex. c:\\fd\\net )........> ");
}

void askMailer(Console& console, InterBbsConfig& config, MailerLink link) {
  config.mailerLink = link;
  config.netDirectory = askMailerDirectory(console, link);
  config.inboundDirectory =
      askField(console, "Incoming Files directory ( ex. c:\\fd\\files )....> ");
  const std::string city = askField(console, "Your City  ( ex. Riverton )....................> ");
  const std::string state = askField(console, "Your State Abbreviation ( ex. OH )..............> ");
  console.printLine("Does your mailer support the Kill-File-Sent flag.");
  const std::string kfs =
      askField(console, "If unsure, choose Y, but read the INTERBBS.DOC!.....(Y/n) ");
  config.killFileSent = kfs == "n" || kfs == "N" ? "N" : "Y";
  config.location = properCase(city) + " " + upperCase(state);
}

bool confirmed(Console& console) {
  console.printLine();
  console.setColour(kYellow);
  return isYes(askField(console, "Is the above information correct? (Y)es, (N)o > "));
}

void writeConfig(RunContext& run, const InterBbsConfig& config) {
  replaceFile(run.ibbsConfigFile, interBbsConfigText(config));
  // The configuration is already on disk at this point, so a failure to make the directory does
  // not undo or fail the setup.
  try {
    makeDirectory(run.path("ibbs"));
  } catch (const Failure&) {
    // An ibbs directory that cannot be made shows up in the next exchange run.
  }
}

}  // namespace

void runSetup(RunContext& run, MailerLink link) {
  Console& console = run.console;
  showTitle(console, std::string(26, ' ') + "TAVREL InterBBS Utility v" TAV_VERSION,
            std::string(33, ' ') + "InterBBS Set-UP");
  console.printLine(kLightBlue, " ");
  InterBbsConfig config;
  try {
    askIdentity(console, config);
    askHub(console, config);
    askMailer(console, config, link);
    if (!confirmed(console)) return;
  } catch (const EndOfAnswers&) {
    sayEndOfAnswers(console);
    return;
  }
  writeConfig(run, config);
}

}  // namespace tav
