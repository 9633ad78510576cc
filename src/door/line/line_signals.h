#pragma once
// The signals that concern a caller's line: a write to a connection the
// caller has closed must not kill the door, and SIGHUP means the caller is
// gone.

namespace tav {

/// Ignores SIGPIPE and turns SIGHUP into carrier loss on every line. Safe to
/// call more than once.
void watchLineSignals();
/// True once SIGHUP has arrived after watchLineSignals().
bool hangUpSignalled();

}  // namespace tav
