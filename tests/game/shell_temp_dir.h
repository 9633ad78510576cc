#pragma once
// A fresh temporary directory that the test runs in, as the game runs in its
// door directory; removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace tav {

class ShellTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  const testing::TempDir temp_{"tavrel-shell-"};
  const std::filesystem::path& dir_ = temp_.path();
  std::filesystem::path previous_;
};

}  // namespace tav
