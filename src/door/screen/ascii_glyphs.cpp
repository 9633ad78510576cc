// ASCII stand-ins for CP437, for a sysop's terminal whose locale cannot show
// the box-drawing and block characters: shapes stay readable (boxes of "+",
// "-", "=" and "|", blocks of "#"), letters lose their accents.

#include <array>

#include "door/screen/emulator.h"

namespace tav {
namespace {

// 0-31: the PC's glyphs for the control codes (arrows stay arrows).
constexpr char kLow[33] = " @@v****#o#o+***><|!PS_|^v><L-^v";

// 128-255, sixteen a row as in the code page's chart.
constexpr char kHigh[129] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    ".:#|++++++|+++++"   // B0  shades, single and double lines
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0  blocks and half blocks
    "aBGpSsutFOOd8oen"   // E0
    "=+><()/~o..vn2# ";  // F0

}  // namespace

char cp437ToAscii(std::uint8_t character) {
  if (character < 32) return kLow[character];
  if (character == 127) return '^';
  if (character < 128) return static_cast<char>(character);
  return kHigh[character - 128];
}

}  // namespace tav
