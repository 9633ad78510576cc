#pragma once
// The drop files the end-to-end tests and the benchmarks start the built game
// with, as a board writes them: a DOOR.SYS for a caller the board hands over
// on a port (the door then speaks on stdio) and a DOOR32.SYS for a telnet
// caller on a socket.

#include <string>
#include <vector>

namespace tav::testing {

/// A DOOR.SYS of 31 lines: `caller` from Springfield on COM1 at 38400 baud,
/// node 1, security 100, 60 minutes left, ANSI graphics, 23 rows.
inline std::vector<std::string> sampleDoorSys(const std::string& caller = "Jane Caller") {
  // clang-format off
  return {"COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", caller, "Springfield",
          "555-0100", "555-0101", "secret", "100", "5", "12-01-2026", "3600", "60", "GR", "23", "Y",
          "", "", "", "", "", "", "", "", ""};
  // clang-format on
}

/// A DOOR32.SYS of a telnet caller (comm type 2) on socket `handle`: real
/// name `caller`, user name `alias`, security 100, 60 minutes left, ANSI,
/// node `node`.
inline std::vector<std::string> sampleDoor32(int handle, const std::string& caller = "Tess Telnet",
                                             const std::string& alias = "tess",
                                             const std::string& node = "1") {
  return {
      "2", std::to_string(handle), "38400", "Some BBS 1.0", "1", caller, alias, "100", "60", "1",
      node};
}

}  // namespace tav::testing
