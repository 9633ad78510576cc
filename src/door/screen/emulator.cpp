// The emulator's core: the dispatch on the parser state, the normal
// characters, the cursor and the window. Sequences are in emulator_csi.cpp,
// AVATAR codes in emulator_avatar.cpp.

#include "door/screen/emulator.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace tav {

namespace {

enum class Normal : std::uint8_t {
  put,
  escape,
  avatarCommand,
  avatarRepeat,
  formFeed,
  carriageReturn,
  lineFeed,
  backspace,
  tab,
};

constexpr std::array<Normal, 256> kNormal = [] {
  std::array<Normal, 256> table{};
  table.fill(Normal::put);
  table[27] = Normal::escape;
  table[22] = Normal::avatarCommand;
  table[25] = Normal::avatarRepeat;
  table[12] = Normal::formFeed;
  table[13] = Normal::carriageReturn;
  table[10] = Normal::lineFeed;
  table[8] = Normal::backspace;
  table[9] = Normal::tab;
  return table;
}();

bool printable(std::uint8_t byte) { return kNormal[byte] == Normal::put; }

// Every byte that is not put as it is lies below 28, so eight bytes with
// none below it are eight printable ones (the word test is exact for bounds
// up to 128).
constexpr std::uint8_t kFirstAboveControls = 28;
static_assert([] {
  for (std::size_t byte = kFirstAboveControls; byte < kNormal.size(); ++byte)
    if (kNormal[byte] != Normal::put) return false;
  return true;
}());

using Eight = std::array<std::uint8_t, 8>;
constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;

// The high bit of each byte below 28 is set; only the lowest one set is sure
// (a borrow may mark the bytes above it).
std::uint64_t belowPrintable(std::uint64_t word) {
  return (word - kOnes * kFirstAboveControls) & ~word & kHighBits;
}

// Four bytes spread to the low byte of four 16-bit lanes.
constexpr std::uint64_t spreadFour(std::uint64_t four) {
  four = (four | (four << 16)) & 0x0000FFFF0000FFFFu;
  return (four | (four << 8)) & 0x00FF00FF00FF00FFu;
}

// Of the sixteen bytes of eight cells, those of the first k, for k = 0..8.
struct CellMask {
  std::uint64_t low, high;
};
constexpr std::array<CellMask, 9> kFirstCells = [] {
  std::array<CellMask, 9> masks{};
  for (std::size_t k = 0; k <= 8; ++k)
    for (std::size_t cell = 0; cell < k; ++cell)
      (cell < 4 ? masks[k].low : masks[k].high) |= std::uint64_t{0xFFFF} << (16 * (cell % 4));
  return masks;
}();

// Puts the printable bytes from p on, at most `limit` of them, into the
// cells from `cells` on; returns how many. Where cells lie in memory as a
// little-endian machine reads them (character, then attribute), eight bytes
// at a time become eight cells in two words, the cells past the run's end
// written back as they were.
std::ptrdiff_t copyPrintable(const std::uint8_t* p, std::ptrdiff_t limit, Cell* cells,
                             std::uint8_t attribute) {
  std::ptrdiff_t n = 0;
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
    const std::uint64_t attributes = std::uint64_t{attribute} * 0x0100010001000100u;
    while (n + 8 <= limit) {
      std::uint64_t word;
      std::memcpy(&word, p + n, sizeof word);
      const std::uint64_t below = belowPrintable(word);
      const auto run = below ? static_cast<std::size_t>(std::countr_zero(below)) / 8 : 8;
      std::uint64_t old[2];
      std::memcpy(old, cells + n, sizeof old);
      const CellMask mask = kFirstCells[run];
      const std::uint64_t fresh[2] = {
          (((spreadFour(word & 0xFFFFFFFFu) | attributes) & mask.low) | (old[0] & ~mask.low)),
          (((spreadFour(word >> 32) | attributes) & mask.high) | (old[1] & ~mask.high))};
      std::memcpy(cells + n, fresh, sizeof fresh);
      n += static_cast<std::ptrdiff_t>(run);
      if (run == 8) continue;
      if (!printable(p[n])) return n;
      cells[n] = Cell{p[n], attribute};  // a control shown as it is, such as a bell
      ++n;
    }
  }
  for (; n < limit && printable(p[n]); ++n) cells[n] = Cell{p[n], attribute};
  return n;
}

}  // namespace

void Emulator::reset(int windowRows, bool avatarCodes) {
  top_ = 1;
  left_ = 1;
  right_ = kScreenColumns;
  bottom_ = std::clamp(windowRows, 1, kScreenRows);
  avatarCodes_ = avatarCodes;
  attribute_ = 7;
  parser_ = Parser::normal;
  music_ = Music::none;
  avatar_ = Avatar::none;
  insertMode_ = false;
  patternDepth_ = 0;
  screen_.cursorRow = savedRow_ = top_;
  screen_.cursorColumn = savedColumn_ = left_;
}

// The fast paths: a run of printable bytes goes into the row at once, and a
// sequence's parameters (digits and separators) are read in a loop of their
// own. Every other byte takes the byte-by-byte path, and both leave exactly
// the state that path would, so a string may be cut anywhere.
void Emulator::feed(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (parser_ == Parser::normal) {
      if (!insertMode_ && printable(*p)) {
        p = putRun(p, end);
      } else if (*p == 27 && end - p >= 2 && p[1] == '[') {
        // ESC [ as escapeByte takes it, then the parameters and, where the
        // sequence ends in this string, its last byte.
        avatar_ = Avatar::none;
        p = readSequence(p + 2, end);
      } else {
        normalByte(*p++);
      }
    } else if (parser_ == Parser::escape) {
      escapeByte(*p++);
    } else {
      if (music_ == Music::none && avatar_ == Avatar::none && (p = readParameters(p, end)) == end)
        return;
      sequenceByte(*p++);
    }
  }
}

// The first byte is printable. Each pass fills the row up to its edge or the
// run's end, whichever comes first, and wraps as putCharacter does.
const std::uint8_t* Emulator::putRun(const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t attribute = attribute_;
  for (;;) {
    Cell* const cells = &screen_.at(screen_.cursorRow, screen_.cursorColumn);
    cells[0] = Cell{p[0], attribute};
    const std::ptrdiff_t room = right_ - screen_.cursorColumn + 1;
    const std::ptrdiff_t n =
        1 + copyPrintable(p + 1, std::min(room, end - p) - 1, cells + 1, attribute);
    p += n;
    screen_.cursorColumn += static_cast<int>(n);
    if (screen_.cursorColumn <= right_) return p;
    screen_.cursorColumn = left_;
    lineFeed();
    if (p == end || !printable(*p)) return p;
  }
}

void Emulator::feed(std::uint8_t byte) {
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (parser_) {
    case Parser::normal: return normalByte(byte);
    case Parser::escape: return escapeByte(byte);
    case Parser::sequence: return sequenceByte(byte);
  }
  // clang-format on
}

// The three sub-machines share the sequence state; music and AVATAR, once
// started, take every byte until they finish.
void Emulator::sequenceByte(std::uint8_t byte) {
  if (music_ != Music::none) return musicByte(byte);
  if (avatar_ == Avatar::commandDue) return avatarCommandByte(byte);
  if (avatar_ == Avatar::collecting) return avatarParameterByte(byte);
  csiByte(byte);
}

void Emulator::escapeByte(std::uint8_t byte) {
  if (byte == '[') return startSequence();
  parser_ = Parser::normal;
  normalByte(byte);
}

void Emulator::normalByte(std::uint8_t byte) {
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (kNormal[byte]) {
    case Normal::escape:
      parser_ = Parser::escape;
      avatar_ = Avatar::none;
      return;
    case Normal::avatarCommand:
      if (!avatarCodes_) return;
      avatar_ = Avatar::commandDue;
      avatarLength_ = 0;
      parser_ = Parser::sequence;
      return;
    case Normal::avatarRepeat:
      if (avatarCodes_) startAvatar(AvatarCommand::repeat, 2);
      return;
    case Normal::formFeed:
      if (!formFeedKeepsColour_) attribute_ = 3;
      return clearWindow();
    case Normal::carriageReturn: screen_.cursorColumn = left_; return;
    case Normal::lineFeed: return lineFeed();
    case Normal::backspace: return backspace();
    case Normal::tab: return tab();
    case Normal::put: return putCharacter(byte, true);
  }
  // clang-format on
}

void Emulator::putCharacter(std::uint8_t character, bool honourInsert) {
  if (insertMode_ && honourInsert) insertCell();
  screen_.at(screen_.cursorRow, screen_.cursorColumn) = Cell{character, attribute_};
  if (++screen_.cursorColumn <= right_) return;
  screen_.cursorColumn = left_;
  lineFeed();
}

void Emulator::lineFeed() {
  if (++screen_.cursorRow <= bottom_) return;
  screen_.cursorRow = bottom_;
  ++textScrolls_;
  scrollWindowUp();
}

void Emulator::backspace() {
  if (screen_.cursorColumn <= left_) return;
  --screen_.cursorColumn;
  screen_.at(screen_.cursorRow, screen_.cursorColumn) = Cell{' ', attribute_};
}

// Tab stops fall on multiples of 8 counted from column 0 (columns 9, 17, ...
// as the screen counts them from 1), as a PC's console places them.
void Emulator::tab() {
  screen_.cursorColumn = std::min((screen_.cursorColumn / 8) * 8 + 8, right_);
}

void Emulator::clampCursor() {
  screen_.cursorRow = std::clamp(screen_.cursorRow, top_, bottom_);
  screen_.cursorColumn = std::clamp(screen_.cursorColumn, left_, right_);
}

void Emulator::blankToRightEdge() {
  const int row = screen_.cursorRow;
  fillArea(screen_, {row, screen_.cursorColumn, row, right_}, Cell{' ', attribute_});
}

Area Emulator::areaFromCursor(int lines, int columns) const {
  const int row = screen_.cursorRow, column = screen_.cursorColumn;
  return {row, column, std::min(row + lines, bottom_), std::min(column + columns, right_)};
}

int Emulator::row() const { return screen_.cursorRow; }
int Emulator::column() const { return screen_.cursorColumn; }
std::uint8_t Emulator::attribute() const { return attribute_; }

void Emulator::setCursor(int row, int column) {
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
  clampCursor();
}

void Emulator::clearWindow() {
  fillArea(screen_, window(), Cell{' ', attribute_});
  screen_.cursorRow = top_;
  screen_.cursorColumn = left_;
}

void Emulator::scrollWindowUp() { scrollArea(screen_, window(), 1, attribute_); }

}  // namespace tav
