#include "door/line/line_signals.h"

#include <sys/time.h>

#include <csignal>

namespace tav {

namespace {

volatile std::sig_atomic_t hangUp = 0;

void onHangUp(int) { hangUp = 1; }

volatile std::sig_atomic_t writeTimedOut = 0;

void onWriteTimeout(int) { writeTimedOut = 1; }

void setTimer(int ms) {
  itimerval timer{};
  timer.it_value.tv_sec = ms / 1000;
  timer.it_value.tv_usec = (ms % 1000) * 1000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

// sigaction and setitimer fail only for a signal or timer that does not
// exist (EINVAL); every one named here does, so their results are not read.
void watchLineSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = onHangUp;
  sigaction(SIGHUP, &action, nullptr);
}

bool hangUpSignalled() { return hangUp != 0; }

// No SA_RESTART: the alarm must end the write, not resume it.
WriteWatchdog::WriteWatchdog(int ms) {
  struct sigaction action {};
  action.sa_handler = onWriteTimeout;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  writeTimedOut = 0;
  setTimer(ms);
}

WriteWatchdog::~WriteWatchdog() { setTimer(0); }

bool WriteWatchdog::fired() const { return writeTimedOut != 0; }

}  // namespace tav
