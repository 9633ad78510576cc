#include "door/line/line_signals.h"

#include <csignal>

namespace tav {

namespace {

volatile std::sig_atomic_t hangUp = 0;

void onHangUp(int) { hangUp = 1; }

}  // namespace

void watchLineSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = onHangUp;
  sigaction(SIGHUP, &action, nullptr);
}

bool hangUpSignalled() { return hangUp != 0; }

}  // namespace tav
