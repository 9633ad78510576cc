/*
 * Runs each half of an exchange as a fixed sequence of steps that share the run context and the
 * files it names, so their order matters.
 */
#include "ibbs/exchange.h"

#include "ibbs/banners.h"
#include "ibbs/console.h"
#include "ibbs/exchange_steps.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/run_context.h"

namespace tav {

void runOutbound(RunContext& run) {
  showOutboundBanner(run.console);
  run.console.progress("Beginning Outbound Processing...........", 18);
  rollOverIfNewMonth(run);
  run.console.progress("Processing Score Files....................", 32);
  writeOwnScores(run);
  run.console.progress("Checking for Hall of Fame Updates.............", 18);
  startNewMonth(run);
  mergeDownlinkCandidates(run);
  // Adds the downlinks' scores to the outbound score file before the coordinator or hub branch
  // below.
  mergeDownlinkScores(run);
  if (isCoordinator(run)) {
    runCoordinator(run);
  } else {
    sendToHub(run);
  }
}

void runInbound(RunContext& run) {
  showInboundBanner(run.console);
  run.console.progress("Beginning Inbound Processing............ ", 18);
  updateBulletins(run);
}

}  // namespace tav
