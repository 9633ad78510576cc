#pragma once
// Files to send listed in a BinkleyTerm-style outbound, the way binkd and the
// mailers built into Linux boards read it: one flow file per destination
// node, one file path a line, "^" before a path the mailer deletes once it is
// sent. The mailer marks a node it is talking to with a busy flag; whoever
// changes that node's files holds the flag meanwhile.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "ibbs/network_address.h"

namespace tav {

class Clock;
struct RunContext;

/// Where the files for one destination are listed.
struct FlowFilePaths {
  std::string directory;  // the zone's outbound or the node's point directory, ending in "/"
  std::string flowFile;   // <net><node>.flo/.hlo/.clo, or 0000<point>.* in the point directory
  std::string busyFlag;   // the same name with .bsy
  /// Where the busy flag is written whole before it appears under its name:
  /// the outbound itself, whose work files of killed runs the next run
  /// removes; empty for the flag's own directory.
  std::string workDirectory = {};
  bool operator==(const FlowFilePaths&) const = default;
};

/// The flow file and busy flag of `to` below the outbound `outbound` (ending
/// in "/"): net and node in eight lower-case hex digits, ".clo" for
/// "ACRASH", ".hlo" for "AHOLD", ".flo" otherwise; a zone other than
/// `defaultZone` in the sibling directory <outbound>.<zzz> (three hex
/// digits), a point in <net><node>.pnt/. An address no flow file can name (a
/// zone outside 1..4095, a negative net, node or point) throws Failure 5.
FlowFilePaths flowFilePaths(std::string_view outbound, const NetworkAddress& to,
                            std::int16_t defaultZone, std::string_view packetStatus);

/// The flow file line for `path`: "^" first when the mailer is to delete the
/// file once sent, no line end.
std::string flowLine(std::string_view path, bool deleteWhenSent);

/// True when `flowText` lists `path` in a line the mailer has not yet sent
/// ("~" or "!" first marks a done line; "^", "-", "#" or "@" first are how it
/// is to treat the file).
bool listsFile(std::string_view flowText, std::string_view path);

/// How long a writer waits for a busy flag held by someone else.
inline constexpr std::chrono::seconds kBusyFlagWait{60};

/// Adds `line` for `path` to the flow file: holds the busy flag (waiting for
/// one held by another process until `kBusyFlagWait` has gone by on `clock`)
/// and an exclusive lock on the flow file, appends the line unless the file
/// already lists `path`, flushes it to disk and gives the flag back. Returns
/// whether the line was added. The flag is kept locked while it is held; a
/// flag of this utility's own whose lock is free (its run was killed, whatever
/// process has its pid now) is removed and taken. A flag still held after the
/// wait throws Failure 24 "Device timeout"; a flow file that is a symbolic
/// link or no plain file is never followed and throws Failure 75; a file
/// failure throws its Failure. Each names in place() the flag or the flow
/// file it met. A failed append leaves the flow file as it was.
bool appendFlowLine(const FlowFilePaths& paths, std::string_view path, bool deleteWhenSent,
                    Clock& clock);

/// Lists `attachedFile` (made a full path) for `to` in the outbound of the
/// board's configuration (line 6), with the Kill-File-Sent flag's "^". The
/// outbound must exist (Failure 76); the zone and point directories are made
/// when missing. Other failures as flowFilePaths and appendFlowLine; a path
/// holding a line end, which no flow file can list, throws Failure 64. While
/// it works the run's downlink code (the log's Node ID) is the address of
/// `to`, and a failure names the outbound, directory or file it met.
void listInFlowFile(RunContext& run, const NetworkAddress& to, std::string_view packetStatus,
                    std::string_view attachedFile);

}  // namespace tav
