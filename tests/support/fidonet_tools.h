#pragma once
// Where the tests find the FidoNet tosser and mailer they carry mail
// through. make test unpacks Debian's crashmail and binkd into the build's
// tools/ directory without installing them; a system-wide copy serves when
// that is missing (a build configured by hand).

#include <unistd.h>

#include <string>
#include <string_view>

namespace tav::testing {

/// The path of the program `name` (crashmail, binkd): the build's unpacked
/// copy, else the system's; empty when there is neither (the test skips).
inline std::string fidonetTool(std::string_view name) {
  const std::string unpacked = std::string(TAV_BINARY_DIR) + "/tools/root/usr/";
  for (const std::string& dir : {unpacked + "bin/", unpacked + "sbin/", std::string("/usr/bin/"),
                                 std::string("/usr/sbin/")}) {
    const std::string path = dir + std::string(name);
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

}  // namespace tav::testing
