#include "ibbs/ibbs_config.h"

#include "door/helpers.h"
#include "ibbs/run_context.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {

InterBbsConfig readInterBbsConfig(std::string_view path) {
  RecordReader reader = RecordReader::fromFile(path);
  InterBbsConfig config;
  for (std::string* field : {&config.gameId, &config.ownAddress, &config.hubGameId,
                             &config.hubAddress, &config.packetStatus, &config.netDirectory,
                             &config.inboundDirectory, &config.location, &config.killFileSent}) {
    *field = reader.readText();
  }
  config.killFileSent = doorUpperCase(config.killFileSent);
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
  return writer.bytes();
}

std::vector<Downlink> readDownlinks(std::string_view path) {
  RecordReader reader = RecordReader::fromFile(path);
  std::vector<Downlink> downlinks;
  while (!reader.atEnd()) {
    Downlink downlink;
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
  writer.text(downlink.code)
      .text(downlink.address)
      .text(downlink.bbsName)
      .text(downlink.packetStatus);
  return writer.endRecord().bytes();
}

std::string boardCodeOf(std::string_view gameId) {
  return std::string(gameId.size() > 3 ? gameId.substr(gameId.size() - 3) : gameId);
}

bool isHub(const RunContext& run) { return fileExists(run.hubConfigFile); }

bool isCoordinator(const RunContext& run) { return run.boardCode == "001"; }

}  // namespace tav
