#pragma once
// The league exchange, called by the driver after its start-up reads.

namespace tav {

struct RunContext;

/// OUTBOUND: roll-over check, own score file and hall-of-fame candidate, the
/// downlinks' files on a hub, ranking and distribution on the coordinator,
/// the mail to the hub otherwise.
void runOutbound(RunContext& run);

/// INBOUND: the bulletins from the received files, a hub's forwarding, the
/// clean-up of received files.
void runInbound(RunContext& run);

}  // namespace tav
