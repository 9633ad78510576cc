/*
 * Changes case, splits, trims, repeats and formats text, with no state kept. Case changes touch
 * only A-Z and a-z, whatever the locale, so CP437 letters above 127 pass unchanged. The trims
 * return views, valid only as long as the caller's text.
 */
#include "text/text_helpers.h"

namespace tav {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string properCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  // Separators keep their value in both passes, so looking back is reliable: o'BRIEN-smith becomes
  // O'Brien-Smith.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool wordStart =
        i == 0 || out[i - 1] == '\'' || out[i - 1] == ' ' || out[i - 1] == '-' || out[i - 1] == '.';
    if (wordStart) out[i] = upperAscii(out[i]);
  }
  return out;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

std::string numberText(std::int16_t n) { return std::to_string(n); }

std::vector<std::string> splitWords(std::string_view text, int count, char delimiter) {
  std::vector<std::string> words;
  if (count <= 0) return words;
  std::size_t pos = 0;
  // With count 3, a,b,,c gives a, b and an empty word, and c is dropped; with count 5, a,b, gives
  // just a and b.
  for (auto found = text.find(delimiter, pos);
       found != std::string_view::npos && static_cast<int>(words.size()) < count;
       found = text.find(delimiter, pos)) {
    words.emplace_back(text.substr(pos, found - pos));
    pos = found + 1;
  }
  if (static_cast<int>(words.size()) < count && pos < text.size())
    words.emplace_back(text.substr(pos));
  return words;
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return trimRight(text.substr(first), blanks);
}

std::string_view trimRight(std::string_view text, std::string_view blanks) {
  // For text of blanks only, npos + 1 wraps to 0 and the view is empty.
  return text.substr(0, text.find_last_not_of(blanks) + 1);
}

std::string repeated(char c, std::ptrdiff_t count) {
  // Tested before the cast, which would turn -1 into the largest size_t.
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

}  // namespace tav
