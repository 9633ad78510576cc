#include "door/screen/caller_codes.h"

#include <array>
#include <initializer_list>

#include "text/pc_colours.h"

namespace tav {

namespace {

constexpr char kEscape = '\x1b', kAvatarCommand = '\x16';

std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// The values of one SGR: at most a reset, bright, blink, a foreground and a
// background.
struct Sgr {
  std::array<int, 5> values{};
  std::size_t count = 0;
  void add(int value) { values[count++] = value; }
  // ESC [ values m; a reset alone is ESC [ m, as every terminal defaults an
  // empty parameter to 0.
  std::size_t length() const {
    if (count == 1 && values[0] == 0) return 3;
    std::size_t n = 2 + count;  // ESC [, the separators and the final m
    for (std::size_t i = 0; i < count; ++i) n += digits(values[i]);
    return n;
  }
  void write(std::string& out) const {
    out += kEscape;
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ';';
      if (count > 1 || values[i] != 0) out += std::to_string(values[i]);
    }
    out += 'm';
  }
};

// What turns attribute `base` into `to` without a reset; `reset` puts a 0
// first, and base is then the attribute a reset gives.
Sgr sgrFrom(std::uint8_t base, std::uint8_t to, bool reset) {
  Sgr sgr;
  if (reset) sgr.add(0);
  if ((to & 0x08) && !(base & 0x08)) sgr.add(1);
  if ((to & 0x80) && !(base & 0x80)) sgr.add(5);
  if ((to & 7) != (base & 7)) sgr.add(30 + ansiColourOf(to));
  if (((to >> 4) & 7) != ((base >> 4) & 7)) sgr.add(40 + ansiColourOf(to >> 4));
  return sgr;
}

std::size_t put(std::string* out, std::initializer_list<char> code) {
  if (out) out->append(code);
  return code.size();
}

}  // namespace

std::size_t colourCode(CallerCodes codes, std::uint8_t from, std::uint8_t to, std::string* out) {
  if (from == to) return 0;
  if (codes == CallerCodes::avatar)
    return put(out, {kAvatarCommand, '\x01', static_cast<char>(to)});
  const Sgr reset = sgrFrom(7, to, true);
  // ANSI turns bright and blink only on: a colour without one that is on
  // starts from a reset.
  const Sgr* best = &reset;
  Sgr change;
  if ((from & 0x88 & ~to) == 0) {
    change = sgrFrom(from, to, false);
    if (change.length() <= reset.length()) best = &change;
  }
  if (out) best->write(*out);
  return best->length();
}

std::size_t absoluteMove(CallerCodes codes, int row, int column, std::string* out) {
  if (codes == CallerCodes::avatar)
    return put(out, {kAvatarCommand, '\x08', static_cast<char>(row), static_cast<char>(column)});
  // ESC [ H is the top left corner, ESC [ row H the first column of a row.
  const bool rowGiven = row > 1 || column > 1, columnGiven = column > 1;
  const std::size_t length =
      3 + (rowGiven ? digits(row) : 0) + (columnGiven ? 1 + digits(column) : 0);
  if (out) {
    *out += kEscape;
    *out += '[';
    if (rowGiven) *out += std::to_string(row);
    if (columnGiven) *out += ';' + std::to_string(column);
    *out += 'H';
  }
  return length;
}

std::size_t stepMove(CallerCodes codes, CursorStep step, int count, std::string* out) {
  static constexpr char kAnsiFinal[] = {'A', 'B', 'C', 'D'};
  static constexpr char kAvatarStep[] = {'\x03', '\x04', '\x06', '\x05'};
  const auto kind = static_cast<std::size_t>(step);
  if (codes == CallerCodes::avatar) {
    if (out)
      for (int i = 0; i < count; ++i) *out += {kAvatarCommand, kAvatarStep[kind]};
    return 2 * static_cast<std::size_t>(count);
  }
  // A count of 1 is left out: every terminal's default.
  if (out) {
    *out += kEscape;
    *out += '[';
    if (count != 1) *out += std::to_string(count);
    *out += kAnsiFinal[kind];
  }
  return 3 + (count != 1 ? digits(count) : 0);
}

}  // namespace tav
