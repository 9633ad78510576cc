#pragma once
// The steps of OUTBOUND and INBOUND, shared between the files that hold them,
// and the file helpers they all use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ibbs/exchange_records.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/location_code.h"
#include "ibbs/network_address.h"

namespace tav {

struct RunContext;

/// The largest file another board may send; a larger one is refused with
/// Failure 7 "Out of memory" before it is read.
inline constexpr std::size_t kMaxReceivedFileBytes = 64u << 20;

/// The path of a file in the mailer's incoming files directory.
std::string incomingPath(const RunContext& run, std::string_view name);
/// The path of a file in the `ibbs` directory, which is made when missing.
std::string ibbsPath(const RunContext& run, std::string_view name);
/// The content of a file another board sent, at most kMaxReceivedFileBytes.
std::string readReceived(std::string_view path);
/// The received files <prefix><n><suffix> (n 1..99, written without leading
/// zeros, names compared case-insensitively) in the incoming directory, as
/// full paths, highest n first.
std::vector<std::string> numberedReceived(RunContext& run, std::string_view prefix,
                                          std::string_view suffix);
/// The full path of the received file `name` (compared case-insensitively)
/// in the incoming directory, nullopt when there is none. The directory is
/// listed at the first lookup of the run; a file that arrives later in the
/// run waits for the next one.
std::optional<std::string> findReceived(RunContext& run, std::string_view name);
/// The length of an existing file; failures as readFile.
std::uintmax_t fileLength(std::string_view path);
/// The downlink table, read after setting the location code; the caller makes
/// each record's code the current downlink code as it walks them.
std::vector<Downlink> downlinksAt(RunContext& run, LocationCode locationCode);
/// Has the mailer send `attachedFile` to `to` with `packetStatus`: a stored
/// file-attach message named `messageName`, or a line in the flow file, as
/// the configuration says. Failures as writeNetmail and listInFlowFile.
void sendFile(RunContext& run, std::string_view messageName, const NetworkAddress& to,
              std::string_view packetStatus, std::string_view attachedFile);
/// Sends a file to a downlink with its own packet status (sendFile).
void mailDownlink(RunContext& run, const Downlink& downlink, std::string_view subject,
                  std::string_view attachedFile);
/// Files for many downlinks, each sent as mailDownlink sends one, gathered
/// so that they go with one flush to disk: stored messages as a NetmailBatch
/// writes them, flow-file lines one by one. Each is sent with the downlink
/// code it was added under as the current one. Call send() once the attached
/// files are on disk; what was not sent is not sent.
class DownlinkMail {
 public:
  explicit DownlinkMail(RunContext& run) : run_(run) {}
  void add(const Downlink& downlink, std::string_view subject, std::string attachedFile);
  void send();

 private:
  struct Letter {
    Downlink downlink;
    std::string subject;
    std::string attachedFile;
  };
  RunContext& run_;
  std::vector<Letter> letters_;
};

/// The month check of the game's files: the roll-over when the game has not
/// made it yet in the new month, under the lock the game takes for them.
void rollOverIfNewMonth(RunContext& run);

/// The own players' scores into the outbound score file.
void writeOwnScores(RunContext& run);
/// A new month (lasthigh.net present): old copies and candidates dropped,
/// the board's own candidate written on days 1 and 2.
void startNewMonth(RunContext& run);
/// A hub's downlinks' candidates added to its own (days 1 to 3).
void mergeDownlinkCandidates(RunContext& run);
/// A hub's downlinks' scores added to its outbound score file.
void mergeDownlinkScores(RunContext& run);
/// A member's or regional hub's messages to its hub.
void sendToHub(RunContext& run);

/// The coordinator's ranking, distribution and hall-of-fame update.
void runCoordinator(RunContext& run);
/// The coordinator's ranking of its outbound score file into the league
/// score list; false when there was nothing to rank (no file, or an empty
/// one, which is deleted). Failures as the record readers and files.
bool rankLeague(RunContext& run);
/// The first candidate with the highest score above 0; a blank candidate
/// with score 0 when there is none.
ScoreRecord bestCandidate(const std::vector<ScoreRecord>& candidates);

/// INBOUND's bulletins from the sources of the board's role.
void updateBulletins(RunContext& run);
/// A hub's forwarding of what it received to its downlinks.
void runRegionalHub(RunContext& run);

}  // namespace tav
