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

/// Bounds one blocking write on a descriptor the door may not make
/// non-blocking (the board's own pipe or terminal): while it lives, a write
/// still blocked after `ms` milliseconds is interrupted (SIGALRM, without
/// restart), so it returns early, with the bytes taken so far or EINTR.
class WriteWatchdog {
 public:
  explicit WriteWatchdog(int ms);
  ~WriteWatchdog();
  WriteWatchdog(const WriteWatchdog&) = delete;
  WriteWatchdog& operator=(const WriteWatchdog&) = delete;
  /// True when the time ran out while the watchdog lived.
  bool fired() const;
};

}  // namespace tav
