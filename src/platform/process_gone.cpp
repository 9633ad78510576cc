/*
 * Reads a process id out of text and probes whether that process still exists.
 */
#include "platform/process_gone.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tav {

bool processIsGone(long pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 delivers nothing; another user's process gives EPERM, not ESRCH, so it counts as
  // there.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

long processIdIn(const char* begin, const char* end) {
  if (begin == end || end - begin > 9) return 0;
  long pid = 0;
  for (const char* c = begin; c != end; ++c) {
    if (*c < '0' || *c > '9') return 0;
    pid = pid * 10 + (*c - '0');
  }
  return pid;
}

}  // namespace tav
