#pragma once
// The codes that move a caller's cursor and set its colour, ANSI or AVATAR,
// and what each costs on the line. A compact redraw weighs many ways to
// reach a cell before it sends one, so every function here counts the bytes
// of its code and appends them only when given a string: the weighing
// builds no text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tav {

/// The codes the caller's terminal understands.
enum class CallerCodes : std::uint8_t { ansi, avatar };

/// The ways the cursor moves by a count along one axis.
enum class CursorStep : std::uint8_t { up, down, forward, back };

/// The code that changes the terminal's colour from attribute `from` to
/// `to` (nothing when they are equal): AVATAR's ^V^A, or an ANSI SGR that
/// sets only what differs, or starts from a reset when it must (bright and
/// blink can only be turned off by one) or when that is shorter. Returns
/// its length; appends it to `out` when there is one.
std::size_t colourCode(CallerCodes codes, std::uint8_t from, std::uint8_t to,
                       std::string* out = nullptr);

/// The code that puts the cursor at `row`, `column` wherever it is: ANSI
/// CUP with the parameters a terminal defaults left out, or AVATAR ^V^H.
std::size_t absoluteMove(CallerCodes codes, int row, int column, std::string* out = nullptr);

/// The code that moves the cursor `count` (at least 1) cells in one
/// direction: ANSI CUU, CUD, CUF or CUB, or AVATAR's one-cell move repeated.
std::size_t stepMove(CallerCodes codes, CursorStep step, int count, std::string* out = nullptr);

}  // namespace tav
