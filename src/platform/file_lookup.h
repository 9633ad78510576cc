#pragma once
// Two questions about files both programs ask: does a file exist, and where
// does the program live.

#include <string>
#include <string_view>

namespace tav {

/// True when `name` is an existing regular file (matched case-insensitively,
/// `\` read as `/`); false on any failure, never throws.
bool regularFileExists(std::string_view name);

/// Records the path the program was started by (argv[0]); call once in main.
void setProgramPath(const char* argv0);
/// The program's directory, absolute, ending in "/" (see programDirectory).
std::string programDir();

}  // namespace tav
