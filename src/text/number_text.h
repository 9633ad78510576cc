#pragma once
// The one reader of numbers written as text. Every caller reads a number at
// the start of a text and differs only in what may come before the digits
// and how large a value may grow; those choices are spelled out in a
// NumberSyntax, so each caller states its rule where it reads.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tav {

/// Which blanks may come before a number.
enum class LeadingBlanks {
  kNone,           // the number starts at the first byte
  kSpaces,         // blanks are skipped
  kSpacesAndTabs,  // blanks and tabs are skipped
  kWhiteSpace,     // any C white space: blank, tab, CR, LF, VT, FF
};

/// How a number is read from the start of a text.
struct NumberSyntax {
  LeadingBlanks blanks = LeadingBlanks::kNone;
  bool sign = false;  // an optional '+' or '-' before the digits
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();  // the magnitude stops here
};

/// What scanNumber found at the start of a text.
struct ScannedNumber {
  bool negative = false;        // a '-' came before the digits
  std::uint64_t magnitude = 0;  // the digits' value, at most the syntax's limit
  bool overLimit = false;       // the digits were worth more than the limit
  std::size_t digits = 0;       // digits read; 0 when there is no number
  std::size_t end = 0;          // the position after what was read

  /// The signed value: the magnitude, negated after a '-'; beyond 64 bits it
  /// stays at the largest value of its sign.
  std::int64_t value() const;
};

/// Reads blanks (as the syntax allows), a sign (when allowed) and the decimal
/// digits that follow, stopping at the first other byte. Never fails: a text
/// without digits gives 0 with `digits` 0.
ScannedNumber scanNumber(std::string_view text, NumberSyntax syntax = {});

/// The text as a whole number in decimal digits, nothing before, between or
/// after them; nothing when the text is empty, holds anything else or is
/// worth more than `limit`.
std::optional<std::uint64_t> wholeNumber(
    std::string_view text, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace tav
