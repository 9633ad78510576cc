// Fuzz target for the sysop's key decoding: whatever the terminal sends, each
// step consumes bytes (never loops) and a key is a PC key text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/terminal_sysop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view pending(reinterpret_cast<const char*>(data), size);
  while (!pending.empty()) {
    tav::DecodedKey decoded = tav::decodeLocalKey(pending, false);
    if (decoded.consumed == 0) decoded = tav::decodeLocalKey(pending, true);
    if (decoded.consumed == 0 || decoded.consumed > pending.size()) std::abort();
    const std::string& text = decoded.key.key;
    if (text.size() > 2 || (text.size() == 2 && text[0] != '\0')) std::abort();
    pending.remove_prefix(decoded.consumed);
  }
  return 0;
}
