/*
 * Checks that file lookup ignores case but accepts regular files only, and that the program's
 * directory comes from the start path or, for a bare name, from the running executable.
 */
#include "platform/file_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

TEST(FileLookupTest, FexistMeansARegularFile) {
  const testing::TempDir temp("tavhelp-");
  const std::string& dir = temp.dir();
  std::ofstream(dir + "Door.Sys") << "x";
  fs::create_directories(dir + "sub");
  EXPECT_TRUE(regularFileExists(dir + "DOOR.SYS"));
  EXPECT_TRUE(regularFileExists(dir + "door.sys"));
  EXPECT_FALSE(regularFileExists(dir + "SUB"));
  EXPECT_FALSE(regularFileExists(dir + "missing"));
  EXPECT_FALSE(regularFileExists(""));
}

TEST(FileLookupTest, ProgramDirIsAbsoluteWithASlash) {
  setProgramPath("/srv/bbs/doors/tavrel");
  EXPECT_EQ(programDir(), "/srv/bbs/doors/");
  setProgramPath("tavrel");  // found through the search path
  const std::string own = programDir();
  ASSERT_EQ(own.back(), '/');
  // Compares the directories themselves, not their spelling, so a symbolic link in either path
  // does no harm.
  EXPECT_TRUE(fs::equivalent(own, fs::read_symlink("/proc/self/exe").parent_path())) << own;
}

}  // namespace
}  // namespace tav
