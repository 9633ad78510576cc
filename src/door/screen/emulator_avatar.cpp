// AVATAR/0 and AVATAR/0+: the ^V commands, ^Y character repeat and the ^V^Y
// pattern repeat. Parameter bytes are binary, so nothing inside them ends a
// command early.

#include <algorithm>

#include "door/screen/emulator.h"

namespace tav {

namespace {

enum class Op : std::uint8_t {
  handBack,
  collect,
  blink,
  up,
  down,
  left,
  right,
  clearToEnd,
  insertOn,
  deleteCharacter,
};

struct AvatarOp {
  Op op = Op::handBack;
  std::uint8_t bytes = 0;
  bool keepsInsert = true;  // every real command but ^V^I and ^V^Y ends insert mode
  int command = 0;          // the collecting command, as an AvatarCommand value
};

}  // namespace

void Emulator::startAvatar(AvatarCommand command, std::size_t bytes) {
  avatarCommand_ = command;
  avatar_ = Avatar::collecting;
  avatarWanted_ = bytes;
  avatarLength_ = 0;
  parser_ = Parser::sequence;
}

void Emulator::avatarCommandByte(std::uint8_t byte) {
  using C = AvatarCommand;
  static constexpr std::array<AvatarOp, 256> kOps = [] {
    std::array<AvatarOp, 256> t{};
    auto collect = [](int bytes, C command) {
      return AvatarOp{Op::collect, static_cast<std::uint8_t>(bytes), false,
                      static_cast<int>(command)};
    };
    t[1] = collect(1, C::setAttribute);
    t[2] = {Op::blink, 0, false};
    t[3] = {Op::up, 0, false};
    t[4] = {Op::down, 0, false};
    t[5] = {Op::left, 0, false};
    t[6] = {Op::right, 0, false};
    t[7] = {Op::clearToEnd, 0, false};
    t[8] = collect(2, C::moveTo);
    t[9] = {Op::insertOn, 0, true};
    t[10] = collect(5, C::scrollUp);
    t[11] = collect(5, C::scrollDown);
    t[12] = collect(3, C::clearArea);
    t[13] = collect(4, C::fillArea);
    t[14] = {Op::deleteCharacter, 0, false};
    t[25] = collect(1, C::patternLength);
    t[25].keepsInsert = true;
    return t;
  }();
  avatar_ = Avatar::none;
  parser_ = Parser::normal;
  const AvatarOp& entry = kOps[byte];
  if (entry.op == Op::handBack) return normalByte(byte);
  if (!entry.keepsInsert) insertMode_ = false;
  int& row = screen_.cursorRow;
  int& column = screen_.cursorColumn;
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (entry.op) {
    case Op::collect: return startAvatar(static_cast<C>(entry.command), entry.bytes);
    case Op::blink: attribute_ |= 0x80; return;
    case Op::up: row = std::max(row - 1, top_); return;
    case Op::down: row = std::min(row + 1, bottom_); return;
    case Op::left: column = std::max(column - 1, left_); return;
    case Op::right: column = std::min(column + 1, right_); return;
    case Op::clearToEnd: return blankToRightEdge();
    case Op::insertOn: insertMode_ = true; return;
    case Op::deleteCharacter: return deleteCell();
    case Op::handBack: return;
  }
  // clang-format on
}

void Emulator::avatarParameterByte(std::uint8_t byte) {
  avatarBytes_[avatarLength_++] = byte;
  if (avatarLength_ < avatarWanted_) return;
  avatar_ = Avatar::none;
  parser_ = Parser::normal;
  runAvatarCommand();
}

void Emulator::runAvatarCommand() {
  const auto b = [this](std::size_t i) { return avatarBytes_[i - 1]; };
  // One line a case: the switch reads as a table.
  // clang-format off
  switch (avatarCommand_) {
    case AvatarCommand::repeat: return repeatCharacter(b(1), b(2));
    case AvatarCommand::setAttribute: attribute_ = b(1); return;
    case AvatarCommand::moveTo: return moveTo(b(1), b(2));
    case AvatarCommand::scrollUp: return avatarScroll(1);
    case AvatarCommand::scrollDown: return avatarScroll(-1);
    case AvatarCommand::clearArea:
      // The command sets the attribute it clears with, as AVATAR/0+ defines it.
      attribute_ = b(1);
      return fillArea(screen_, areaFromCursor(b(2), b(3)), Cell{' ', attribute_});
    case AvatarCommand::fillArea:
      return fillArea(screen_, areaFromCursor(b(3), b(4)), Cell{b(2), b(1)});
    case AvatarCommand::patternLength:
      // An empty pattern goes straight to its count byte; a count of 0 would
      // leave the parser inside a sequence with nothing collecting.
      patternLength_ = 0;
      return startAvatar(b(1) ? AvatarCommand::patternText : AvatarCommand::patternCount,
                         std::max<std::size_t>(b(1), 1));
    case AvatarCommand::patternText:
      std::copy_n(avatarBytes_.begin(), avatarLength_, pattern_.begin());
      patternLength_ = avatarLength_;
      return startAvatar(AvatarCommand::patternCount, 1);
    case AvatarCommand::patternCount: return expandPattern(b(1));
    case AvatarCommand::none: return;
  }
  // clang-format on
}

// Both corners are held inside the window; a count of 0 scrolls the area by
// the window's height, which clears it.
void Emulator::avatarScroll(int direction) {
  const auto b = [this](std::size_t i) { return int{avatarBytes_[i - 1]}; };
  const int lines = b(1) ? b(1) : bottom_ - top_ + 1;
  const Area area{std::clamp(b(2), top_, bottom_), std::clamp(b(3), left_, right_),
                  std::clamp(b(4), top_, bottom_), std::clamp(b(5), left_, right_)};
  scrollArea(screen_, area, direction * lines, attribute_);
}

void Emulator::insertCell() {
  const int row = screen_.cursorRow;
  for (int column = right_; column > screen_.cursorColumn; --column)
    screen_.at(row, column) = screen_.at(row, column - 1);
}

void Emulator::deleteCell() {
  const int row = screen_.cursorRow;
  for (int column = screen_.cursorColumn; column < right_; ++column)
    screen_.at(row, column) = screen_.at(row, column + 1);
  screen_.at(row, right_) = Cell{' ', attribute_};
}

void Emulator::repeatCharacter(std::uint8_t character, int count) {
  for (int i = 0; i < count; ++i) putCharacter(character, false);
}

// The pattern is fed back through the emulator, so a ^V^Y inside it expands
// in turn. Nesting and the bytes one top-level repeat may produce are
// bounded: four levels of 255 x 255 would otherwise never finish. A repeat
// cut short leaves no half-read command behind to swallow the text after it.
void Emulator::expandPattern(int count) {
  if (patternDepth_ >= kMaxPatternDepth) return;
  if (patternDepth_ == 0) patternBudget_ = kPatternBudget;
  const auto pattern = pattern_;
  const std::size_t length = patternLength_;
  ++patternDepth_;
  for (int i = 0; i < count && patternBudget_ > 0; ++i)
    for (std::size_t j = 0; j < length && patternBudget_ > 0; ++j, --patternBudget_)
      feed(pattern[j]);
  --patternDepth_;
  if (patternDepth_ > 0 || patternBudget_ > 0) return;
  parser_ = Parser::normal;
  music_ = Music::none;
  avatar_ = Avatar::none;
}

}  // namespace tav
