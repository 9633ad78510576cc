#pragma once
// The stored netmail message (FidoNet *.msg, 190-byte header and a text of
// kludge lines) that asks the mailer to send a file to another board.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ibbs/network_address.h"

namespace tav {

struct LocalTime;
struct RunContext;

/// The attached file as the tosser or mailer must name it: its full path,
/// spelt as found on disk.
std::string attachedFilePath(std::string_view attachedFile);

/// Message attributes for a packet status: "AHOLD" 0x0391, "ACRASH" 0x0193,
/// anything else 0x0191 (private, file attached, kill/sent, local, and hold
/// or crash).
std::uint16_t netmailAttribute(std::string_view packetStatus);

/// The header's date text "dd Mon yy  hh:mm:ss" (19 characters).
std::string netmailDateText(const LocalTime& time);

/// The whole stored message: the header and the text (INTL line, FLAGS KFS,
/// the FMPT and TOPT lines when a point is not 0, a closing NUL).
std::string storedMessageBytes(std::string_view messageName, std::string_view subject,
                               const NetworkAddress& from, const NetworkAddress& to,
                               std::string_view packetStatus, const LocalTime& written);

/// Writes a file-attach message from the board's own address to `to` into the
/// mailer's net directory of the configuration and returns its number (2 or
/// above; 1.msg is the tosser's highwater slot). `attachedFile` is the full
/// path of the file to send; it is written as found on disk.
/// The message is written under a temporary name and linked to the lowest free
/// <n>.msg, so no scan sees half a message and no existing message is
/// overwritten. Failures (through the error reporter): the net directory
/// missing 76 or unwritable 70, disk full 61; no free number up to 9999 67;
/// an attached path longer than 71 characters or holding a blank or a comma,
/// which the tosser would cut or split, 64. Nothing is written on failure.
int writeNetmail(RunContext& run, std::string_view messageName, const NetworkAddress& to,
                 std::string_view packetStatus, std::string_view attachedFile);

/// Messages written as writeNetmail writes one, many at a time: each is
/// written under its work file as it is added (with the downlink code the
/// run holds then, for the error reporter); send() flushes them all to disk
/// together, gives each its number in the order added and flushes the net
/// directory once, so a thousand messages wait on the disk twice, not two
/// thousand times. What was not sent is removed with the batch. Failures as
/// writeNetmail.
class NetmailBatch {
 public:
  explicit NetmailBatch(RunContext& run) : run_(run) {}
  ~NetmailBatch();
  NetmailBatch(const NetmailBatch&) = delete;
  NetmailBatch& operator=(const NetmailBatch&) = delete;

  void add(std::string_view messageName, const NetworkAddress& to, std::string_view packetStatus,
           std::string_view attachedFile);
  void send();

 private:
  struct Message {
    std::string temporary;
    std::string downlinkCode;
  };
  RunContext& run_;
  std::vector<Message> messages_;
};

/// Deletes the work files of messages and busy flags in the configured net
/// directory (or outbound) whose writer is gone (a run killed while writing
/// one); those of live runs stay. A missing directory is left to the writers
/// to report.
void removeLeftoverMessages(const RunContext& run);

}  // namespace tav
