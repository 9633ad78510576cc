#include "platform/file_lookup.h"

#include "platform/files.h"

namespace tav {
namespace {

// Kept from setProgramPath on; resolved once so a later change of the
// current directory cannot move it.
std::string& storedProgramDir() {
  static std::string dir;
  return dir;
}

}  // namespace

bool regularFileExists(std::string_view name) {
  try {
    return fileExists(name);
  } catch (...) {
    return false;
  }
}

void setProgramPath(const char* argv0) { storedProgramDir() = programDirectory(argv0); }

std::string programDir() {
  if (storedProgramDir().empty()) storedProgramDir() = programDirectory(nullptr);
  return storedProgramDir();
}

}  // namespace tav
