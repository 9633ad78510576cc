/*
 * Counts down the file layer's calls and kills the process just before the armed one.
 */
#include "platform/kill_point.h"

#include <signal.h>
#include <unistd.h>

namespace tav {
namespace {

long callsLeft = 0;

}  // namespace

void armKillPoint(long n) { callsLeft = n; }

void beforeFileSystemCall() {
  if (callsLeft > 0 && --callsLeft == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace tav
