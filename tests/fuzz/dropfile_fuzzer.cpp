// Fuzz target for the drop-file reader: any content under any of the names a
// board writes gives a door context or the drop-file failure, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/dropfile/context.h"

namespace {

constexpr const char* kNames[] = {"DORINFO1.DEF", "DOOR.SYS",    "INFO.BBS",    "CALLINFO.BBS",
                                  "SFDOORS.DAT",  "CHAIN.TXT",   "PCBOARD.SYS", "DOBBS.BAT",
                                  "DOOR32.SYS",   "DORINFO3.DEF"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % std::size(kNames)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (!tav::parseDropFile(name, bytes).dropFileRead) std::abort();
  } catch (const tav::DropFileFailure&) {
  }
  return 0;
}
