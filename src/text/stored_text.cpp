/*
 * Both filters go byte by byte into a new string reserved at the input's size, which neither
 * result can outgrow.
 */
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
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (isPrintableByte(c)) shown += c;
  }
  return shown;
}

}  // namespace tav
