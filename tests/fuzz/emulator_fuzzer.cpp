// libFuzzer target: any bytes, any window, AVATAR on or off; the cursor stays
// in the window.
#include <cstdlib>

#include "door/screen/emulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tav::Emulator emulator;
  emulator.reset(data[0] % 25 + 1, data[0] & 0x80);
  emulator.feed(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (emulator.row() < 1 || emulator.row() > emulator.windowBottom()) std::abort();
  if (emulator.column() < 1 || emulator.column() > tav::kScreenColumns) std::abort();
  return 0;
}
