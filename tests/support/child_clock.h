#pragma once
// A clock of the test's choosing for a program the test starts, so that what
// the program does with the date is the same on every day the suite runs.
// Debian's faketime (libfaketime) sets it for the whole process; the programs
// need no switch of their own for it.

#include <unistd.h>

#include <string>
#include <string_view>

namespace tav::testing {

/// The shell command prefix that starts a program with its clock at `when`
/// ("2026-12-01 12:00:00", local time) and running on from there; empty when
/// faketime is not installed (make test installs it). A program built with
/// AddressSanitizer is told to accept the library preloaded before its own.
inline std::string clockStartingAt(std::string_view when) {
  for (const char* path : {"/usr/bin/faketime", "/usr/local/bin/faketime"})
    if (::access(path, X_OK) == 0)
      return "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} " +
             std::string(path) + " -f '@" + std::string(when) + "' ";
  return {};
}

}  // namespace tav::testing
