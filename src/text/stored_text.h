#pragma once
// What may be stored in a quoted text field of the data files, and what of a
// text from outside may reach a caller's screen.

#include <string>
#include <string_view>

namespace tav {

/// The text as a quoted field can hold it: a field has no escape, so a double
/// quote (which would end it early) becomes an apostrophe and CR and LF
/// (which would split the record) are dropped.
std::string storableText(std::string_view text);

/// The text without the bytes a terminal acts on: C0 controls (ESC, BEL, FF,
/// CR, LF and the rest below 32), DEL, and 0x9B, the one-byte CSI of 8-bit
/// terminals. Other bytes above 127 stay: they are CP437 letters.
std::string printableText(std::string_view text);
/// True for a byte printableText keeps.
constexpr bool isPrintableByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 32 && byte != 0x7f && byte != 0x9b;
}

}  // namespace tav
