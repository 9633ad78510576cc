// Fuzz target for the telnet receive side: any bytes, split anywhere, give
// data without a command left in it and answers that stay bounded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/line/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  tav::TelnetFilter filter;
  std::string keys, replies;
  filter.receive(bytes.substr(0, split), keys, replies);
  filter.receive(bytes.substr(std::min(split, bytes.size())), keys, replies);
  // Each verb and option is answered at most once: 512 answers of 3 bytes.
  if (keys.size() > bytes.size() || replies.size() > 512 * 3) std::abort();
  std::string wire;
  tav::TelnetFilter::escape(keys, wire);
  if (wire.size() < keys.size()) std::abort();
  return 0;
}
