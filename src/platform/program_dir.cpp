/*
 * Finds the program's directory from argv[0], else from the /proc/self/exe link, else falls back
 * to the current directory.
 */
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace tav {

std::string currentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

namespace {

// Without a slash, npos + 1 wraps to 0 and the result is empty; "bin/tavrel" gives "bin/".
std::string directoryPart(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

std::string programDirectory(const char* argv0) {
  const std::string given = argv0 ? argv0 : "";
  // A bare name, as a PATH search leaves it, tells no directory.
  if (given.find('/') != std::string::npos) {
    std::string dir = directoryPart(given);
    if (!dir.starts_with('/')) dir = currentDirectory() + "/" + dir;  // "" + "/": the root
    // "./tavrel" and "bin/../tavrel" name the same directory as the plain path.
    return std::filesystem::path(dir).lexically_normal().string();
  }
  char buffer[PATH_MAX];
  // readlink writes no terminating NUL, so the string below takes its length from n.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0 && buffer[0] == '/')
    return directoryPart(std::string(buffer, static_cast<std::size_t>(n)));
  const std::string cwd = currentDirectory();
  return cwd.ends_with('/') ? cwd : cwd + "/";  // "" gives the root
}

}  // namespace tav
