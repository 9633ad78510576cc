#pragma once
// Crash points, the way a kill finds them: the update runs in a child process
// that the file layer kills just before its n-th file-system call, for n = 1,
// 2, ... until a child gets through; after each child the test makes the next
// run and checks what it left.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/kill_point.h"

namespace tav::testing {

/// Calls `setUp`, runs `update` in a child killed before its n-th file-system
/// call and then `check(n, killed)` here, for every n until a child finishes
/// by itself. Returns the number of kill points met (the child that finished
/// not counted).
inline int forEachKillPoint(const std::function<void()>& setUp, const std::function<void()>& update,
                            const std::function<void(int n, bool killed)>& check) {
  for (int n = 1; n < 100000; ++n) {
    setUp();
    const pid_t child = ::fork();
    if (child == 0) {
      armKillPoint(n);
      try {
        update();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "at " << n;
    }
    check(n, killed);
    if (!killed) return n - 1;
  }
  ADD_FAILURE() << "the update never finished";
  return 0;
}

}  // namespace tav::testing
