#include "text/stored_text.h"

namespace tav {

std::string storableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    out += c == '"' ? '\'' : c;
  }
  return out;
}

std::string printableText(std::string_view text) {
  constexpr unsigned char kDelete = 0x7f, kCsi8Bit = 0x9b;
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != kDelete && byte != kCsi8Bit) shown += c;
  }
  return shown;
}

}  // namespace tav
