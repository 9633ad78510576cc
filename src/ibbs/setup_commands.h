#pragma once
// The commands that set a board up for the league: SETUP writes ibbs.cfg,
// SETUPHUB edits the downlink table ibbshub.cfg, REMOVE deletes both. Answers
// come from the console; when its input ends, the command stops and writes
// nothing. File failures throw (the error reporter logs them).

#include "ibbs/ibbs_config.h"

namespace tav {

struct RunContext;

/// The SETUP dialogue: asks every value, writes ibbs.cfg once they are
/// confirmed, and creates the ibbs directory. A netmail board (SETUP) gets
/// the nine lines; a board whose mailer reads flow files (SETUP FLOW) is asked
/// for the mailer's outbound in place of the net directory and gets a tenth
/// line FLOW. Running either again switches the board to it.
void runSetup(RunContext& run, MailerLink link = MailerLink::kStoredNetmail);

/// The SETUPHUB menu: view, add and remove downlink systems until the sysop
/// leaves it.
void runSetupHub(RunContext& run);

/// REMOVE: after a confirmation deletes ibbs.cfg, ibbshub.cfg and RAVAVAZ.ANS.
void runRemove(RunContext& run);

}  // namespace tav
