#pragma once
// The commands that set a board up for the league: SETUP writes ibbs.cfg,
// SETUPHUB edits the downlink table ibbshub.cfg, REMOVE deletes both. Answers
// come from the console; when its input ends, the command stops and writes
// nothing. File failures throw (the error reporter logs them).

namespace tav {

struct RunContext;

/// The SETUP dialogue: asks every value, writes ibbs.cfg once they are
/// confirmed, and creates the ibbs directory.
void runSetup(RunContext& run);

/// The SETUPHUB menu: view, add and remove downlink systems until the sysop
/// leaves it.
void runSetupHub(RunContext& run);

/// REMOVE: after a confirmation deletes ibbs.cfg, ibbshub.cfg and RAVAVAZ.ANS.
void runRemove(RunContext& run);

}  // namespace tav
