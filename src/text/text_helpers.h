#pragma once
// The small text helpers shared by the door, the game and the league utility.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

/// Lower-cases the text, then upper-cases its first character and each one
/// that follows an apostrophe, blank, hyphen or full stop.
std::string properCase(std::string_view text);

/// The text with its ASCII letters upper-cased; other bytes as they are.
std::string upperCase(std::string_view text);

/// The decimal text of a 16-bit value, no blanks, "-" when negative.
std::string numberText(std::int16_t n);

/// Splits `text` at each `delimiter` into at most `count` words; the
/// remainder after the last delimiter is one more word when not empty.
std::vector<std::string> splitWords(std::string_view text, int count, char delimiter);

/// `text` without the `blanks` (spaces and tabs unless told) it begins and
/// ends with: a view into `text`, empty when it holds nothing else.
std::string_view trim(std::string_view text, std::string_view blanks = " \t");
/// `text` without the `blanks` it ends with, a view into it.
std::string_view trimRight(std::string_view text, std::string_view blanks = " \t");

/// `count` copies of `c`; none when `count` is 0 or less (a screen width
/// worked out as negative means there is no room, not a huge string).
std::string repeated(char c, std::ptrdiff_t count);

}  // namespace tav
