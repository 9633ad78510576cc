#pragma once
// A door in a child process on a real line, as a telnet board runs it: the
// caller's end of a socket pair in the parent, the door's end handed over as
// a DOOR32.SYS socket handle and opened by the real platform (wall clock,
// socket line, poll(2) wait). The child reports its figures on a pipe.
// Run one at a time: a second child would inherit the first one's caller
// end, and closing it in the parent would no longer hang up.

#include <sys/types.h>

#include <functional>
#include <string>
#include <thread>

namespace tav::bench {

struct DoorProcessOptions {
  /// true: the child runs at a pseudo-terminal, so the sysop's terminal is
  /// open and shown the local screen; false: a headless board (stdin and
  /// stdout are /dev/null).
  bool sysopTerminal = false;
  /// true: the node's monitor endpoint listens in a nodes folder of its own
  /// (in a temporary directory), as on a board whose door directory has one.
  bool monitored = false;
};

class DoorProcess {
 public:
  /// Forks the door. In the child: the game's start sequence with the real
  /// platform, the door's output flushed, "ready" on the report pipe, then
  /// `body(reportFd)`; the child ends when body returns or the call ends.
  /// Throws std::runtime_error when a descriptor or the fork fails.
  DoorProcess(DoorProcessOptions options, std::function<void(int reportFd)> body);
  /// Hangs up the caller's end and reaps the child.
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  /// The caller's end of the line.
  int caller() const { return caller_; }
  /// The door's process.
  pid_t pid() const { return pid_; }
  /// Waits for the child's "ready" line; false when the child ended first.
  bool waitReady();
  /// Reads and drops what the door has sent until it is quiet for `quietMs`.
  void drain(int quietMs);
  /// Everything the child reports until it closes the pipe.
  std::string readReport();
  /// Hangs up and reaps the child; returns its exit status (-1 when it did
  /// not exit normally).
  int finish();

 private:
  int caller_ = -1;
  int report_ = -1;
  int ptyMaster_ = -1;
  pid_t pid_ = -1;
  std::thread ptyReader_;
};

/// Seconds of processor time (user + system) this process has used.
double processCpuSeconds();

}  // namespace tav::bench
