#pragma once
// A file in a private directory that a fuzz target fills with each input, for
// the readers that take a path.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace tav::fuzz {

/// The directory, made once per process and left to the system's cleaning
/// of temporary files (a fuzzer is killed, not ended).
inline const std::string& scratchDirectory() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/tav-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
  }();
  return dir;
}

/// Writes `size` bytes to `name` in the scratch directory; returns its path.
inline std::string writeScratch(const std::string& name, const std::uint8_t* data,
                                std::size_t size) {
  const std::string path = scratchDirectory() + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace tav::fuzz
