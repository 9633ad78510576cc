#pragma once
// The title screens the utility's commands start with.

#include <string_view>

namespace tav {

class Console;

/// The maker's line, printed in red under every title.
inline constexpr const char* kMakerLine = "                         from Morvale Door Software";

/// Clears the screen, then prints an empty line and `title` in yellow, the
/// maker's line in red and `name` in white (each a whole line, leading blanks
/// included).
void showTitle(Console& console, std::string_view title, std::string_view name);

/// OUTBOUND's banner: clear, an empty line, the yellow title, the maker's
/// line, the white command name.
void showOutboundBanner(Console& console);

/// INBOUND's banner: as OUTBOUND's with its own title and name, then a line
/// holding one blank.
void showInboundBanner(Console& console);

}  // namespace tav
