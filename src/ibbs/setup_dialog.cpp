/*
 * Asks the sysop for a board's league settings and stores them as the configuration file. The
 * answers gather in one local InterBbsConfig that passes through the identity, hub and mailer
 * questions in turn. It reaches the disk only after the final confirmation, so a refusal or the
 * end of input leaves an existing configuration as it was.
 */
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

void askMailer(Console& console, InterBbsConfig& config) {
  console.printLine("A tosser such as crashmail reads netmail; binkd alone reads flow files.");
  config.mailerLink = askMailerLink(console, "Mailer reads (N)etmail *.msg or (F)low files?...> ");
  // Both kinds of mailer share the netDirectory field; mailerLink tells which kind of directory it
  // holds, so the link is asked first.
  config.netDirectory =
      config.mailerLink == MailerLink::kFlowFiles
          ? askField(console, "Mailer's outbound ( ex. /var/spool/ftn/out )....> ")
          : askField(console, "Mailer's net directory ( ex. c:\\fd\\net )........> ");
  config.inboundDirectory =
      askField(console, "Incoming Files directory ( ex. c:\\fd\\files )....> ");
  const std::string city = askField(console, "Your City  ( ex. Riverton )....................> ");
  const std::string state = askField(console, "Your State Abbreviation ( ex. OH )..............> ");
  console.printLine("Does your mailer support the Kill-File-Sent flag.");
  const std::string kfs =
      askField(console, "If unsure, choose Y, but read the INTERBBS.DOC!.....(Y/n) ");
  // Only a lone n or N turns the flag off; an empty answer, or a word such as "no", gives Y.
  config.killFileSent = kfs == "n" || kfs == "N" ? "N" : "Y";
  // City and state are stored as one text with a blank between, such as "Riverton OH".
  config.location = doorProperCase(city) + " " + doorUpperCase(state);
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

void runSetup(RunContext& run) {
  Console& console = run.console;
  showTitle(console, std::string(26, ' ') + "TAVREL InterBBS Utility v" TAV_VERSION,
            std::string(33, ' ') + "InterBBS Set-UP");
  console.printLine(kLightBlue, " ");
  InterBbsConfig config;
  try {
    askIdentity(console, config);
    askHub(console, config);
    askMailer(console, config);
    // A refusal drops the answers and ends the command; the questions are not asked again.
    if (!confirmed(console)) return;
  } catch (const EndOfAnswers&) {
    sayEndOfAnswers(console);
    return;
  }
  writeConfig(run, config);
}

}  // namespace tav
