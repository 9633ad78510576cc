#pragma once
// What the sysop's node list says: the node numbers `tavrel --nodes --json`
// lists in a door directory.

#include <set>
#include <string>

namespace tav::testing {

/// Runs `program --nodes --json` in `doorDirectory` and returns the node
/// numbers it lists (none when it cannot be run).
std::set<int> listedNodes(const std::string& program, const std::string& doorDirectory);

}  // namespace tav::testing
