/*
 * Scans a number from the front of a text in one pass: blanks, sign, then digits, each stage
 * starting where the last one stopped. wholeNumber puts its strict checks on top of that scan.
 */
#include "text/number_text.h"

namespace tav {
namespace {

bool isSkipped(char c, LeadingBlanks blanks) {
  switch (blanks) {
    case LeadingBlanks::kNone:
      return false;
    case LeadingBlanks::kSpaces:
      return c == ' ';
    case LeadingBlanks::kSpacesAndTabs:
      return c == ' ' || c == '\t';
    case LeadingBlanks::kWhiteSpace:
      return c == ' ' || (c >= '\t' && c <= '\r');
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int64_t ScannedNumber::value() const {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The clamp comes before the cast, so negating v cannot overflow; a magnitude of 2^63 after a
  // '-' gives exactly the minimum.
  if (magnitude > kMax) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  const auto v = static_cast<std::int64_t>(magnitude);
  return negative ? -v : v;
}

ScannedNumber scanNumber(std::string_view text, NumberSyntax syntax) {
  ScannedNumber n;
  std::size_t i = 0;
  while (i < text.size() && isSkipped(text[i], syntax.blanks)) ++i;
  if (syntax.sign && i < text.size() && (text[i] == '-' || text[i] == '+')) {
    n.negative = text[i++] == '-';
  }
  for (; i < text.size() && isDigit(text[i]); ++i, ++n.digits) {
    // Testing the digit first keeps limit - digit from wrapping below zero. With limit 255, "256"
    // gets to 25, then 25 > (255 - 6) / 10 = 24, so it stays at 255.
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Saturate instead of wrapping: a long run of digits stays a large number.
    if (digit > syntax.limit || n.magnitude > (syntax.limit - digit) / 10) {
      n.magnitude = syntax.limit;
      n.overLimit = true;
    } else {
      n.magnitude = n.magnitude * 10 + digit;
    }
  }
  n.end = i;
  return n;
}

std::optional<std::uint64_t> wholeNumber(std::string_view text, std::uint64_t limit) {
  const ScannedNumber n = scanNumber(text, {.limit = limit});
  if (n.digits == 0 || n.end != text.size() || n.overLimit) return std::nullopt;
  return n.magnitude;
}

}  // namespace tav
