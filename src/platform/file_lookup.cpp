#include "platform/file_lookup.h"

#include "platform/files.h"

namespace tav {
namespace {

// Kept from doorSetProgramPath on; resolved once so a later change of the
// current directory cannot move it.
std::string& programDir() {
  static std::string dir;
  return dir;
}

}  // namespace

bool FEXIST(std::string_view name) {
  try {
    return fileExists(name);
  } catch (...) {
    return false;
  }
}

void doorSetProgramPath(const char* argv0) { programDir() = programDirectory(argv0); }

std::string doorProgramDir() {
  if (programDir().empty()) programDir() = programDirectory(nullptr);
  return programDir();
}

}  // namespace tav
