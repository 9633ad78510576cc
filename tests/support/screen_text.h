#pragma once
// A screen's rows as text, the way tests read what a screen shows.

#include <string>

#include "door/screen/screen.h"

namespace tav::testing {

/// The characters of row r (1-25) of a screen, trailing blanks included (80
/// bytes, CP437); blanks for a row off the screen.
std::string rowText(const Screen& screen, int r);
/// Row r of a screen, trailing blanks trimmed.
std::string screenRow(const Screen& screen, int r);

}  // namespace tav::testing
