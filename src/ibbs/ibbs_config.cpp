/*
 * Turns the two league configuration files into structures and back into bytes. Each reader has a
 * writer beside it that handles the same fields in the same order, and that order is all that ties
 * a value to its meaning, since neither file names its fields. The role tests at the end rest on
 * different things: a file's presence for a hub, the board code for the coordinator.
 */
#include "ibbs/ibbs_config.h"

#include "ibbs/run_context.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "text/text_helpers.h"

namespace tav {

namespace {

constexpr std::string_view kFlowLine = "FLOW";
constexpr std::string_view kNetmailLine = "NETMAIL";

}  // namespace

InterBbsConfig readInterBbsConfig(std::string_view path) {
  RecordReader reader = RecordReader::fromFile(path);
  InterBbsConfig config;
  // The order here is the line order of the file; interBbsConfigText must list the same fields in
  // the same order, or values change places on the next save.
  for (std::string* field : {&config.gameId, &config.ownAddress, &config.hubGameId,
                             &config.hubAddress, &config.packetStatus, &config.netDirectory,
                             &config.inboundDirectory, &config.location, &config.killFileSent}) {
    *field = reader.readText();
  }
  // listInFlowFile compares this with "N" exactly, so a lower-case "n" must not get through.
  config.killFileSent = upperCase(config.killFileSent);
  // Files written before flow files existed end after line 9 (or in the
  // Ctrl-Z a DOS editor left there).
  std::string link = reader.atEnd() ? std::string() : upperCase(reader.readText());
  // "FLOW\x1a" becomes "FLOW", and a lone Ctrl-Z becomes empty, which leaves the netmail default.
  link = link.substr(0, link.find('\x1a'));
  if (link == kFlowLine) {
    config.mailerLink = MailerLink::kFlowFiles;
  } else if (!link.empty() && link != kNetmailLine) {
    throw Failure(kIllegalFunctionCall, "\"" + link + "\": FLOW or NETMAIL")
        .in(path, reader.recordOfLastField());
  }
  return config;
}

std::string interBbsConfigText(const InterBbsConfig& config) {
  RecordWriter writer;
  for (const std::string* field :
       {&config.gameId, &config.ownAddress, &config.hubGameId, &config.hubAddress,
        &config.packetStatus, &config.netDirectory, &config.inboundDirectory, &config.location,
        &config.killFileSent}) {
    writer.plainLine(*field);
  }
  // A netmail board's file stays the nine lines every earlier version wrote.
  if (config.mailerLink == MailerLink::kFlowFiles) writer.plainLine(kFlowLine);
  return writer.bytes();
}

std::vector<Downlink> readDownlinks(std::string_view path) {
  RecordReader reader = RecordReader::fromFile(path);
  std::vector<Downlink> downlinks;
  while (!reader.atEnd()) {
    Downlink downlink;
    reader.beginRecord();
    downlink.code = reader.readText();
    downlink.address = reader.readText();
    downlink.bbsName = reader.readText();
    downlink.packetStatus = reader.readText();
    downlinks.push_back(std::move(downlink));
  }
  return downlinks;
}

std::string downlinkRecord(const Downlink& downlink) {
  RecordWriter writer;
  // Same field order as readDownlinks reads.
  writer.text(downlink.code)
      .text(downlink.address)
      .text(downlink.bbsName)
      .text(downlink.packetStatus);
  return writer.endRecord().bytes();
}

std::string boardCodeOf(std::string_view gameId) {
  // "TAVREL002" gives "002"; the size test keeps the unsigned subtraction from wrapping on shorter
  // text.
  return std::string(gameId.size() > 3 ? gameId.substr(gameId.size() - 3) : gameId);
}

bool isHub(const RunContext& run) { return fileExists(run.hubConfigFile); }

// Compared as text, so "1" or "01" does not match.
bool isCoordinator(const RunContext& run) { return run.boardCode == "001"; }

}  // namespace tav
