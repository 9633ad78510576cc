#pragma once
// The league configuration of a board: ibbs.cfg (nine plain lines, one value
// each) and the downlink table ibbshub.cfg (one quoted record per downlink),
// both in the program directory.

#include <string>
#include <string_view>
#include <vector>

namespace tav {

struct RunContext;

/// How the mailer is told which files to send.
enum class MailerLink {
  kStoredNetmail,  // a file-attach *.msg in the net directory, for a tosser
  kFlowFiles,      // a line in the flow file of a BinkleyTerm-style outbound
};

/// The lines of ibbs.cfg, in file order: nine, and a tenth "FLOW" for a
/// board whose mailer reads flow files (a file without it is a netmail board).
struct InterBbsConfig {
  std::string gameId;            // e.g. TAVREL002; the last three characters are the board code
  std::string ownAddress;        // zone:net/node
  std::string hubGameId;         // "000" on the coordinator
  std::string hubAddress;        // zone:net/node; "1:150/1" on the coordinator
  std::string packetStatus;      // "ANORM", "AHOLD" or "ACRASH"
  std::string netDirectory;      // the stored-message directory, or the outbound with flow files
  std::string inboundDirectory;  // where the mailer puts received files
  std::string location;          // "City ST"
  std::string killFileSent;      // "Y" or "N", upper-cased when read
  MailerLink mailerLink = MailerLink::kStoredNetmail;
};

/// One record of ibbshub.cfg: a board that sends its mail through this one.
struct Downlink {
  std::string code;          // three-digit board code
  std::string address;       // zone:net/node
  std::string bbsName;       // shown by the editor only
  std::string packetStatus;  // "ANORM", "AHOLD" or "ACRASH"
};

/// Reads ibbs.cfg at `path`, one field per line, and upper-cases the
/// Kill-File-Sent flag. Missing file 53, fewer than nine fields 62, a tenth
/// line other than FLOW or NETMAIL (either case; empty is NETMAIL) 5.
InterBbsConfig readInterBbsConfig(std::string_view path);

/// The bytes of ibbs.cfg: the nine values, each followed by CR LF, then
/// "FLOW" and CR LF for a flow-file board.
std::string interBbsConfigText(const InterBbsConfig& config);

/// Every record of the downlink table at `path`, in file order; an empty file
/// gives none. Missing file 53, a record with fewer than four fields 62.
std::vector<Downlink> readDownlinks(std::string_view path);

/// One downlink record as its quoted line, ending in CR LF.
std::string downlinkRecord(const Downlink& downlink);

/// The board code of a Game ID: its last three characters (the whole text
/// when it is shorter).
std::string boardCodeOf(std::string_view gameId);

/// True when the board's downlink table exists (tested afresh at each call):
/// the board is a hub, even when the table is empty.
bool isHub(const RunContext& run);

/// True when the board code is "001".
bool isCoordinator(const RunContext& run);

}  // namespace tav
