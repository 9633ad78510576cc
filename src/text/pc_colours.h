#pragma once
// The PC text colours, and their map to and from the ANSI colour numbers:
// the one table the door's output, the local screen's emulator and renderer
// and the league utility's console all use. Header only, so any program can
// have it without linking anything.

#include <array>
#include <cstdint>

namespace tav {

/// The sixteen PC text colours (a foreground is any of them, a background one
/// of the first eight); a text attribute is background * 16 + foreground.
enum PcColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

/// The PC order (blue before red) against the ANSI order (red first); the map
/// is its own inverse, so it serves both ways.
inline constexpr std::array<std::uint8_t, 8> kPcAnsiColours{0, 4, 2, 6, 1, 5, 3, 7};

/// The ANSI colour number 0-7 of a PC colour's low three bits.
constexpr int ansiColourOf(int pcColour) { return kPcAnsiColours[pcColour & 7]; }

}  // namespace tav
