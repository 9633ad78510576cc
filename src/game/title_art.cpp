// The title picture: the name in block letters with the kind of game beside
// it, two blank rows, then a radar scene of tracks and data tags around the
// place where the Control Room menu opens. Each row is printed at column 1
// of its own row, so no row may reach column 80 (it would wrap).

#include <string>

#include "game/shell.h"

namespace tav {
namespace {

// Block letters drawn with '#' for a full block, five rows high.
constexpr const char* kLogo[5] = {
    "######  ####  ##  ## #####  ###### ##    ", "  ##   ##  ## ##  ## ##  ## ##     ##    ",
    "  ##   ###### ##  ## #####  ####   ##    ", "  ##   ##  ##  ####   ## ## ##     ##    ",
    "  ##   ##  ##   ##   ##  ## ###### ######",
};
constexpr const char* kWords[5] = {"Air Traffic", "Control", "Simulation", "Door Game", ""};

// The radar: '\' and '/' are tracks (green), capitals and digits tags.
constexpr const char* kRadarLeft[11] = {
    "   DAL345            ",   "   310 280  \\        ", "              \\      ",
    "     \\         \\     ", "      \\          +   ", "       \\  USA934     ",
    "        + 120 250    ",   "                     ",  "  COA391    /        ",
    "  090 210  /         ",   "          /          ",
};
constexpr const char* kRadarRight[11] = {
    "       /    TWA229",  "      /     200 300",  "     /             ",  "    +              ",
    "             /     ", "  UAL467    /      ",  "  150 190  /       ",  "          +        ",
    "       \\          ", "        \\   ==|==  ", "         \\  RWY 27 ",
};

const std::string kEsc = "\x1b";

std::string blocks(const char* pattern) {
  std::string out;
  for (const char* p = pattern; *p; ++p) out += *p == '#' ? '\xdb' : ' ';
  return out;
}

// Tracks in green, tags in white, figures in red.
std::string radarColours(const char* text) {
  std::string out;
  char last = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    const char kind = (c == '\\' || c == '/' || c == '+' || c == '=' || c == '|') ? 'g'
                      : (c >= 'A' && c <= 'Z')                                    ? 'w'
                      : (c >= '0' && c <= '9')                                    ? 'r'
                                                                                  : last;
    if (kind != last && kind != 0) {
      out += kEsc + (kind == 'g' ? "[0;32m" : kind == 'w' ? "[1;37m" : "[1;31m");
      last = kind;
    }
    out += c;
  }
  return out;
}

std::array<std::string, 20> drawTitle() {
  std::array<std::string, 20> rows;
  // Row 1 also turns line wrap on, sets a black background and clears.
  rows[0] = kEsc + "[?7h" + kEsc + "[40m" + kEsc + "[2J" + kEsc + "[0;34m" + " " +
            std::string(41, '\xdc');
  for (std::size_t i = 0; i < 5; ++i) {
    rows[i + 1] = kEsc + "[1;36m " + blocks(kLogo[i]) + "    " + kEsc + "[1;33m" + kWords[i];
  }
  rows[6] =
      kEsc + "[0;34m " + std::string(41, '\xdf') + kEsc + "[0;36m    from Morvale Door Software";
  rows[7] = " ";
  rows[8] = " ";
  for (std::size_t i = 0; i < 11; ++i) {
    rows[9 + i] = radarColours(kRadarLeft[i]) + kEsc + "[" + std::to_string(80 - 21 - 20) + "C" +
                  radarColours(kRadarRight[i]) + kEsc + "[0m";
  }
  return rows;
}

}  // namespace

const std::array<std::string, 20>& titleArt() {
  static const std::array<std::string, 20> rows = drawTitle();
  return rows;
}

}  // namespace tav
