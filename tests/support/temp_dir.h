#pragma once
// A fresh directory of a test's own, removed with everything in it when the
// test is done, so no run sees what an earlier one left behind.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tav::testing {

class TempDir {
 public:
  /// Creates `base`/<prefix>XXXXXX, `base` being $TMPDIR or /tmp unless given;
  /// throws std::filesystem::filesystem_error when the directory cannot be made.
  explicit TempDir(std::string_view prefix = "tav-",
                   const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / prefix).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("cannot make a temporary directory", pattern,
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
    dir_ = pattern + "/";
  }
  /// Removes the directory and all in it; a failure is ignored.
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory, without a trailing slash.
  const std::filesystem::path& path() const { return path_; }
  /// The directory ending in "/", for names appended to it.
  const std::string& dir() const { return dir_; }

 private:
  std::filesystem::path path_;
  std::string dir_;
};

}  // namespace tav::testing
