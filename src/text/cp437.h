#pragma once
// Code page 437 as the PC showed it: one table, used wherever the door's
// CP437 bytes meet a Unicode terminal (the sysop's screen, a UTF-8 caller's
// line) or a web page, and where a UTF-8 terminal's keys come back as CP437.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tav {

/// The character the PC shows for a CP437 byte, as UTF-8 (one to three
/// bytes): 0x80-0xFF as code page 437, 0x01-0x1F and 0x7F as the PC's glyphs
/// for them (0x17 is U+21A8, 0x18 U+2191), NUL as a blank.
std::string_view cp437ToUtf8(std::uint8_t character);
/// The CP437 byte for a Unicode character that can be typed as text: ASCII
/// 0x20-0x7E as itself, else a byte 0x80-0xFF; nothing for a character CP437
/// lacks and for the control-range glyphs (which would read as controls).
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

}  // namespace tav
