#pragma once
// The sysop's commands over the nodes of a door directory: the list of the
// live nodes, and watching one of them at this terminal.

#include <string>

namespace tav::monitor {

/// The key that leaves a watched node playing: Ctrl-].
inline constexpr char kDetachKey = '\x1d';

/// Writes one line per live node of the nodes folder `folder` to `outFd`
/// (a table, its heading bold when `outFd` is a terminal), or a JSON array
/// with `json`. Nodes that do not answer are left out. Returns the exit
/// status: 0, or 1 (with a message on standard error) when the folder
/// cannot be read.
int listNodes(const std::string& folder, bool json, int outFd);

/// Shows node `node`'s local screen live on the terminal of standard input
/// and output and passes the sysop's keys to it, until the sysop detaches
/// or the call ends. Returns the exit status: 0 for a detach or the end of
/// the call, 1 (with a one-line message on standard error, the terminal as
/// it was) when the node is not running, refuses the connection or no
/// terminal is there.
int watchNode(const std::string& folder, int node);

}  // namespace tav::monitor
