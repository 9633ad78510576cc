// Fuzz target for the league's own files that the utility reads back (its
// configuration, the downlink table, the run record) and the game's files it
// shares (score file, game configuration): any bytes give values or a
// Failure, never a crash.
#include <cstdint>
#include <string>

#include "gamedata/game_config.h"
#include "gamedata/score_file.h"
#include "ibbs/driver.h"
#include "ibbs/ibbs_config.h"
#include "platform/failure.h"
#include "scratch_file.h"

namespace {

template <typename Read>
void readOrFail(Read read) {
  try {
    read();
  } catch (const tav::Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = tav::fuzz::writeScratch("league.file", data, size);
  readOrFail([&] { tav::readInterBbsConfig(path); });
  readOrFail([&] { tav::readDownlinks(path); });
  readOrFail([&] { tav::readRunRecord(path); });
  readOrFail([&] { tav::parseGameConfig(bytes); });
  readOrFail([&] { tav::parseGameScores(bytes); });
  return 0;
}
