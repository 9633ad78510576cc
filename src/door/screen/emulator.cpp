// The emulator's core: the dispatch on the parser state, the normal
// characters, the cursor and the window. Sequences are in emulator_csi.cpp,
// AVATAR codes in emulator_avatar.cpp.

#include "door/screen/emulator.h"

#include <algorithm>

namespace tav {

namespace {

enum class Normal : std::uint8_t {
  put, escape, avatarCommand, avatarRepeat, formFeed, carriageReturn, lineFeed, backspace, tab,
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
  avatarCount_ = 0;
  insertMode_ = false;
  patternDepth_ = 0;
  screen_.cursorRow = savedRow_ = top_;
  screen_.cursorColumn = savedColumn_ = left_;
}

// The fast paths: a run of printable bytes goes into the row at once, and the
// digits of a sequence's parameters are read in a loop of their own; every
// other byte takes the byte-by-byte path. Both do exactly what that path
// would.
void Emulator::feed(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (parser_ == Parser::normal && !insertMode_ && kNormal[*p] == Normal::put) {
      p = putRun(p, end);
    } else if (parser_ == Parser::sequence && music_ == Music::none && avatarCount_ == 0 &&
               *p >= '0' && *p <= '9' && number_ <= kLargestParameter) {
      do {
        number_ = number_ * 10 + (*p++ - '0');
        numberSeen_ = true;
      } while (p < end && *p >= '0' && *p <= '9' && number_ <= kLargestParameter);
    } else {
      feed(*p++);
    }
  }
}

const std::uint8_t* Emulator::putRun(const std::uint8_t* p, const std::uint8_t* end) {
  while (p < end && kNormal[*p] == Normal::put) {
    Cell* cell = &screen_.at(screen_.cursorRow, screen_.cursorColumn);
    const long room = right_ - screen_.cursorColumn + 1;
    long n = 0;
    for (; n < room && p + n < end && kNormal[p[n]] == Normal::put; ++n)
      cell[n] = Cell{p[n], attribute_};
    p += n;
    screen_.cursorColumn += static_cast<int>(n);
    if (screen_.cursorColumn > right_) {
      screen_.cursorColumn = left_;
      lineFeed();
    }
  }
  return p;
}

void Emulator::feed(std::uint8_t byte) {
  switch (parser_) {
    case Parser::normal: return normalByte(byte);
    case Parser::escape: return escapeByte(byte);
    case Parser::sequence: return sequenceByte(byte);
  }
}

// The three sub-machines share the sequence state; music and AVATAR, once
// started, take every byte until they finish.
void Emulator::sequenceByte(std::uint8_t byte) {
  if (music_ != Music::none) return musicByte(byte);
  if (avatarCount_ < 0) return avatarCommandByte(byte);
  if (avatarCount_ > 0) return avatarParameterByte(byte);
  csiByte(byte);
}

void Emulator::escapeByte(std::uint8_t byte) {
  if (byte == '[') return startSequence();
  parser_ = Parser::normal;
  normalByte(byte);
}

void Emulator::normalByte(std::uint8_t byte) {
  switch (kNormal[byte]) {
    case Normal::escape:
      parser_ = Parser::escape;
      avatarCount_ = 0;
      return;
    case Normal::avatarCommand:
      if (!avatarCodes_) return;
      avatarCount_ = -1;
      avatarLength_ = 0;
      parser_ = Parser::sequence;
      return;
    case Normal::avatarRepeat:
      if (avatarCodes_) startAvatar(AvatarCommand::repeat, 2);
      return;
    case Normal::formFeed:
      attribute_ = 3;
      return clearWindow();
    case Normal::carriageReturn: screen_.cursorColumn = left_; return;
    case Normal::lineFeed: return lineFeed();
    case Normal::backspace: return backspace();
    case Normal::tab: return tab();
    case Normal::put: return putCharacter(byte, true);
  }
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
  scrollWindowUp();
}

void Emulator::backspace() {
  if (screen_.cursorColumn <= left_) return;
  --screen_.cursorColumn;
  screen_.at(screen_.cursorRow, screen_.cursorColumn) = Cell{' ', attribute_};
}

// Tab stops fall on multiples of 8 counted from column 0, as the original
// computed them on 1-based columns.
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
