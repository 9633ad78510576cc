// ESC [ sequences: cursor movement, erase, colour, save and restore, and the
// ANSI music that BBS screens embed (read and thrown away: the local screen
// makes no sound).

#include <algorithm>
#include <utility>

#include "door/screen/emulator.h"
#include "text/pc_colours.h"

namespace tav {

namespace {

enum class Csi : std::uint8_t {
  handBack,
  digit,
  separator,
  position,
  up,
  down,
  forward,
  back,
  colour,
  erase,
  eraseLine,
  save,
  restore,
  ignore,
  music,
};

constexpr std::array<Csi, 256> kCsi = [] {
  std::array<Csi, 256> table{};
  table.fill(Csi::handBack);
  for (std::size_t digit = '0'; digit <= '9'; ++digit) table[digit] = Csi::digit;
  table[';'] = Csi::separator;
  table['H'] = table['f'] = Csi::position;
  table['A'] = Csi::up;
  table['B'] = Csi::down;
  table['C'] = Csi::forward;
  table['D'] = Csi::back;
  table['m'] = Csi::colour;
  table['J'] = Csi::erase;
  table['K'] = Csi::eraseLine;
  table['s'] = Csi::save;
  table['u'] = Csi::restore;
  table['n'] = Csi::ignore;
  table['M'] = Csi::music;
  return table;
}();

// A sequence that ends takes effect with the stored parameters; one that
// fails hands its byte back as an ordinary character.
constexpr bool endsSequence(Csi action) {
  return action != Csi::digit && action != Csi::separator && action != Csi::music &&
         action != Csi::handBack;
}

}  // namespace

void Emulator::startSequence() {
  parser_ = Parser::sequence;
  music_ = Music::none;
  number_ = 0;
  numberSeen_ = false;
  parameterCount_ = 0;
}

void Emulator::csiByte(std::uint8_t byte) {
  const Csi action = kCsi[byte];
  if (action == Csi::digit) return csiDigit(byte);
  if (action == Csi::handBack) {
    parser_ = Parser::normal;
    return normalByte(byte);
  }
  storeParameter();
  if (endsSequence(action)) parser_ = Parser::normal;
  // Colours come first: most sequences of a screen are colours.
  if (action == Csi::colour) return applyColours();
  // For H, f, A, B, C and D a parameter of 0 means 1, as does one not given.
  const int p1 = parameterCount_ > 0 ? std::max(parameters_[0], 1) : 1;
  const int p2 = parameterCount_ > 1 ? std::max(parameters_[1], 1) : 1;
  int& row = screen_.cursorRow;
  int& column = screen_.cursorColumn;
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (action) {
    case Csi::position: return moveTo(p1 + top_ - 1, p2 + left_ - 1);
    case Csi::up: row = std::max(row - p1, top_); return;
    case Csi::down: row = std::min(row + p1, bottom_); return;
    case Csi::forward: column = std::min(column + p1, right_); return;
    case Csi::back: column = std::max(column - p1, left_); return;
    case Csi::erase: return clearWindow();
    case Csi::eraseLine: return blankToRightEdge();
    case Csi::save: savedRow_ = row, savedColumn_ = column; return;
    case Csi::restore: row = savedRow_, column = savedColumn_; return clampCursor();
    case Csi::music:
      music_ = Music::afterM;
      musicLength_ = 0;
      return;
    default: return;
  }
  // clang-format on
}

// Numbers stop growing past 198: the next digit ends the sequence and shows.
void Emulator::csiDigit(std::uint8_t byte) {
  if (number_ > kLargestParameter) {
    parser_ = Parser::normal;
    return normalByte(byte);
  }
  number_ = number_ * 10 + (byte - '0');
  numberSeen_ = true;
}

// ESC [ from p on: the sequence started, its parameters read and, where it
// ends before `end`, its last byte taken; returns the byte after it.
const std::uint8_t* Emulator::readSequence(const std::uint8_t* p, const std::uint8_t* end) {
  startSequence();
  p = readParameters(p, end);
  if (p < end) csiByte(*p++);
  return p;
}

// What csiDigit and storeParameter do, byte after byte, up to the first byte
// that is neither (the end of the sequence, or a digit past the largest
// number, which hands itself back). The state is held in locals meanwhile:
// the compiler cannot tell the members from the bytes read.
const std::uint8_t* Emulator::readParameters(const std::uint8_t* p, const std::uint8_t* end) {
  int number = number_;
  std::size_t count = parameterCount_;
  bool seen = numberSeen_;
  for (; p < end; ++p) {
    const std::uint8_t byte = *p;
    if (byte == ';') {
      if (count < kMaxParameters && seen) parameters_[count++] = number;
      number = 0;
      seen = false;
    } else if (byte >= '0' && byte <= '9' && number <= kLargestParameter) {
      number = number * 10 + (byte - '0');
      seen = true;
    } else {
      break;
    }
  }
  number_ = number;
  numberSeen_ = seen;
  parameterCount_ = count;
  return p;
}

// An empty parameter is not stored, so "[;10H" means row 10.
void Emulator::storeParameter() {
  if (parameterCount_ < kMaxParameters && numberSeen_) parameters_[parameterCount_++] = number_;
  number_ = 0;
  numberSeen_ = false;
}

void Emulator::moveTo(int row, int column) {
  screen_.cursorRow = std::clamp(row, top_, bottom_);
  screen_.cursorColumn = std::clamp(column, left_, right_);
}

void Emulator::applyColours() {
  if (parameterCount_ == 0) return applyColour(0);
  for (std::size_t i = 0; i < parameterCount_; ++i) applyColour(parameters_[i]);
}

// What each colour value below 48 does to the attribute: keep the bits of
// `keep`, then set those of `set`. 7 (reverse) swaps instead; the values
// without an entry, and all from 48 up, change nothing.
struct ColourChange {
  std::uint8_t keep = 0xFF, set = 0;
};

constexpr ColourChange keepAndSet(std::uint8_t keep, std::uint8_t set) { return {keep, set}; }

constexpr std::size_t kColourValues = 48;

constexpr std::array<ColourChange, kColourValues> kColourChanges = [] {
  std::array<ColourChange, kColourValues> table{};
  table[0] = {0, 7};
  table[1] = {0xFF, 0x08};
  table[5] = {0xFF, 0x80};
  for (std::size_t ansi = 0; ansi < kPcAnsiColours.size(); ++ansi) {
    const std::uint8_t pc = kPcAnsiColours[ansi];  // the map serves both ways
    table[30 + ansi] = keepAndSet(0xF8, pc);
    table[40 + ansi] = keepAndSet(0x8F, (pc << 4) & 0x70);
  }
  return table;
}();

void Emulator::applyColour(int value) {
  const std::uint8_t a = attribute_;
  if (value == 7) {
    attribute_ = (a & 0x88) | ((a << 4) & 0x70) | ((a >> 4) & 0x07);
  } else if (value >= 0 && std::cmp_less(value, kColourValues)) {
    const ColourChange change = kColourChanges[static_cast<std::size_t>(value)];
    attribute_ = (a & change.keep) | change.set;
  }
}

// ESC [ M F <music> ^N. A music text that never ends gives up after a bound,
// so a lost ^N cannot blank the sysop's screen for the rest of the call.
void Emulator::musicByte(std::uint8_t byte) {
  if (music_ == Music::afterM && byte == 'F') {
    music_ = Music::collecting;
    return;
  }
  const bool swallowed = music_ == Music::collecting && byte != 27;
  if (swallowed && byte != 14 && ++musicLength_ <= kMaxMusicText) return;
  music_ = Music::none;
  parser_ = Parser::normal;
  if (!swallowed || byte != 14) normalByte(byte);
}

}  // namespace tav
