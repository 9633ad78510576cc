// Captures the README's pictures from the built game: a caller on stdio
// with DOOR.SYS sees the title and the Control Room, looks at the top ten
// and starts a game at level 4; at each stop the caller's screen, as the
// end-to-end harness's emulator holds it, is written as a CP437 ANSI file
// for ansilove. `make screenshots` runs it.
// Usage: e2e_screenshots <output directory>

#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/player_records.h"
#include "game_call.h"
#include "support/sample_drop_files.h"

namespace {

using namespace std::chrono_literals;
using tav::Cell;
using tav::Screen;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::Transport;

const std::vector<std::string> kDoorSys = tav::testing::sampleDoorSys();

std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));
  return text;
}

// The PC colour number of a foreground or background to its ANSI digit.
int ansiColour(int pc) {
  constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pc & 7];
}

// A CP437 byte as an ANSI file can carry it: ansilove acts on CR, LF, TAB,
// ESC and SUB (the end of the file), so those few glyphs are drawn as the
// nearest ones it shows as they are.
char storable(std::uint8_t character) {
  switch (character) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
      return ' ';
    case 0x1A:
      return 0x10;  // right arrow as the right-pointing triangle
    case 0x1B:
      return 0x11;  // left arrow as the left-pointing triangle
    default:
      return static_cast<char>(character);
  }
}

// Every cell of the screen, each row placed by a cursor move, colours as
// SGR with bold for the bright foregrounds and blink for bit 7.
std::string ansiFile(const Screen& screen) {
  std::string out = "\x1b[0m\x1b[2J";
  int attribute = -1;
  for (int row = 1; row <= tav::kScreenRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= tav::kScreenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        out += "\x1b[0";
        if (attribute & 0x08) out += ";1";
        if (attribute & 0x80) out += ";5";
        out += ";3" + std::to_string(ansiColour(attribute)) + ";4" +
               std::to_string(ansiColour(attribute >> 4)) + "m";
      }
      out += storable(cell.character);
    }
  }
  return out + "\x1b[0m";
}

bool save(const std::string& dir, const std::string& name, const Screen& screen) {
  std::ofstream file(dir + "/" + name + ".ans", std::ios::binary);
  file << ansiFile(screen);
  std::cout << "captured " << name << "\n";
  return static_cast<bool>(file);
}

// The screen as the bytes up to `end` of what the caller received drew it.
Screen screenUpTo(const std::string& received, std::size_t end) {
  tav::Emulator emulator;
  emulator.reset(25, false);
  emulator.feed(std::string_view(received).substr(0, end));
  return emulator.screen();
}

bool fail(const Call& call, const char* where) {
  std::cerr << "e2e_screenshots: no " << where << " on the screen:\n" << call.terminal().dump();
  return false;
}

bool capture(const std::string& out) {
  DoorDirectory dir;
  // A month under way: the top ten has players, the date file says today.
  std::ofstream(dir.path() / "tavrel.lst", std::ios::binary)
      << "\"" + today() + "\"\r\n\"" + today() + "\"\r\n";
  std::vector<tav::PlayerRecord> records = tav::newScoreRecords();
  const std::vector<std::pair<std::string, std::int16_t>> players = {
      {"Ann Approach", 9120}, {"Rex Runway", 7730}, {"Val Vector", 6405},
      {"Hal Holding", 5210},  {"Tom Tower", 3980},  {"Gus Glide", 2275}};
  for (const auto& [name, pay] : players) records.push_back({name, pay, 0, 12, today()});
  std::ofstream(dir.path() / "tavrel.sco", std::ios::binary) << tav::formatScoreFile(records);

  Call call(dir, Transport::stdio, dir.writeDropFile("DOOR.SYS", kDoorSys));
  if (!call.waitFor("Control Room")) return fail(call, "Control Room");
  call.settle();
  // The title is the screen just before the menu's box opens over it.
  const std::string& received = call.received();
  const std::size_t turns = received.find("More Turns Left Today");
  if (turns == std::string::npos) return fail(call, "title");
  if (!save(out, "title", screenUpTo(received, turns + 21))) return false;
  if (!save(out, "control-room", call.emulator().screen())) return false;

  call.type("T");
  if (!call.waitFor("Press any key to continue")) return fail(call, "top ten");
  call.settle();
  if (!save(out, "top-ten", call.emulator().screen())) return false;
  call.type(" ");
  if (!call.waitFor("Control Room")) return fail(call, "Control Room after the top ten");
  call.settle();

  call.type("P");
  if (!call.waitFor("At which level would you like to play")) return fail(call, "level prompt");
  call.type("4");
  if (!call.waitFor("Press X to Start Game.")) return fail(call, "game preview");
  call.type("X");
  // Some seconds of traffic: the game is the same on every run (fixed seed).
  call.pumpUntil([] { return false; }, 12s);
  if (!save(out, "level-4", call.emulator().screen())) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: e2e_screenshots <output directory>\n";
    return 2;
  }
  return capture(argv[1]) ? 0 : 1;
}
