// What a Linux terminal sends for a key, read back as the PC keyboard's key
// texts. The sequences are those of xterm and its kin (CSI and SS3 forms,
// with or without modifier parameters) and of the Linux console.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "door/terminal/terminal_sysop.h"
#include "text/cp437.h"

namespace tav {

namespace {

constexpr char kEsc = '\x1b';
// Longest escape sequence taken for a key; anything longer is noise.
constexpr std::size_t kSequenceBound = 16;

// Final byte of CSI or SS3 -> scan code.
constexpr std::array<std::pair<char, std::uint8_t>, 10> kFinalKeys{{
    {'A', 'H'},
    {'B', 'P'},
    {'C', 'M'},
    {'D', 'K'},
    {'H', 'G'},  // Up Down Right Left Home
    {'F', 'O'},
    {'P', ';'},
    {'Q', '<'},
    {'R', '='},
    {'S', '>'},  // End F1 F2 F3 F4
}};

// Number of CSI n ~ -> scan code.
constexpr std::array<std::pair<int, std::uint8_t>, 20> kTildeKeys{{
    {1, 'G'},  {2, 'R'},  {3, 'S'},  {4, 'O'},  {5, 'I'},   {6, 'Q'},   {7, 'G'},
    {8, 'O'},  {11, ';'}, {12, '<'}, {13, '='}, {14, '>'},  {15, '?'},  {17, '@'},
    {18, 'A'}, {19, 'B'}, {20, 'C'}, {21, 'D'}, {23, 0x85}, {24, 0x86},
}};

// The Linux console's F1-F5: ESC [ [ A .. E.
constexpr std::string_view kConsoleF = ";<=>?";

// The keypad in application mode (SS3 + final) sends what its keys show;
// the game steers with the keypad digits.
constexpr std::array<std::pair<char, char>, 17> kKeypadKeys{{
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'M', '\r'},
    {'k', '+'},
    {'m', '-'},
    {'j', '*'},
    {'o', '/'},
    {'n', '.'},
    {'X', '='},
}};

// Alt + key -> BIOS scan code: the letter rows of the PC keyboard, the digit
// row, minus and equals.
std::optional<int> altScanCode(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowStart[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    if (auto at = kRows[r].find(c); at != std::string_view::npos)
      return kRowStart[r] + static_cast<int>(at);
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return std::nullopt;
}

DecodedKey plain(std::size_t consumed, std::string text) {
  return {consumed, LocalKey{std::move(text), false, 0}};
}

DecodedKey extended(std::size_t consumed, std::uint8_t scan) {
  return plain(consumed, std::string{'\0', static_cast<char>(scan)});
}

DecodedKey noKey(std::size_t consumed) { return {consumed, LocalKey{}}; }

template <typename Table, typename Value>
std::optional<std::uint8_t> lookUp(const Table& table, Value value) {
  for (const auto& [from, scan] : table)
    if (from == value) return scan;
  return std::nullopt;
}

// ESC [ or ESC O and what follows: parameters, intermediates, a final byte.
DecodedKey decodeSequence(std::string_view bytes, bool final) {
  const bool csi = bytes[1] == '[';
  if (csi && bytes.size() > 2 && bytes[2] == '[') {  // Linux console F1-F5
    if (bytes.size() < 4) return final ? noKey(bytes.size()) : noKey(0);
    if (bytes[3] < 'A' || bytes[3] > 'E') return noKey(4);
    return extended(4,
                    static_cast<std::uint8_t>(kConsoleF[static_cast<std::size_t>(bytes[3] - 'A')]));
  }
  int number = 0;
  bool firstParameter = true;
  for (std::size_t i = 2; i < bytes.size() && i < kSequenceBound; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= '0' && b <= '9') {
      if (firstParameter && number < 1000) number = number * 10 + (b - '0');
    } else if (b == ';' || (b >= 0x20 && b <= 0x3f)) {
      firstParameter = false;
    } else if (b >= 0x40 && b <= 0x7e) {
      if (!csi)
        if (auto key = lookUp(kKeypadKeys, static_cast<char>(b)))
          return plain(i + 1, std::string(1, static_cast<char>(*key)));
      std::optional<std::uint8_t> scan =
          b == '~' && csi ? lookUp(kTildeKeys, number) : lookUp(kFinalKeys, static_cast<char>(b));
      return scan ? extended(i + 1, *scan) : noKey(i + 1);
    } else {
      return noKey(i);  // a control byte cuts the sequence short
    }
  }
  if (bytes.size() >= kSequenceBound) return noKey(kSequenceBound);
  return final ? noKey(bytes.size()) : noKey(0);
}

DecodedKey decodeEscape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? plain(1, std::string(1, kEsc)) : noKey(0);
  // A lone ESC O or ESC [ that nothing follows is the Alt key (or Escape
  // then "[").
  if ((bytes[1] == '[' || bytes[1] == 'O') && (bytes.size() > 2 || !final))
    return decodeSequence(bytes, final);
  if (auto scan = altScanCode(bytes[1]))
    return {2, LocalKey{std::string{'\0', static_cast<char>(*scan)}, true, *scan}};
  return plain(1, std::string(1, kEsc));
}

// CP437 byte for a Unicode code point, from the emulator's own table.
std::optional<std::uint8_t> cp437Of(std::string_view utf8) {
  for (int c = 128; c < 256; ++c)
    if (cp437ToUtf8(static_cast<std::uint8_t>(c)) == utf8) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

DecodedKey decodeUtf8(std::string_view bytes, bool final) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4) return noKey(1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return final ? noKey(bytes.size()) : noKey(0);
    if ((static_cast<unsigned char>(bytes[i]) & 0xc0) != 0x80) return noKey(i);
  }
  const auto cp437 = cp437Of(bytes.substr(0, length));
  return cp437 ? plain(length, std::string(1, static_cast<char>(*cp437))) : noKey(length);
}

}  // namespace

DecodedKey decodeLocalKey(std::string_view bytes, bool final) {
  if (bytes.empty()) return noKey(0);
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEsc) return decodeEscape(bytes, final);
  if (b == 0x7f) return plain(1, "\b");
  if (b == 0) return noKey(1);  // a NUL would read as the start of an extended key
  if (b >= 0x80) return decodeUtf8(bytes, final);
  return plain(1, std::string(1, static_cast<char>(b)));
}

}  // namespace tav
