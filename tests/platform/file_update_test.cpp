#include "platform/file_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

class FileUpdateTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + name); }

  const testing::TempDir temp_{"tav-update-"};
  const std::string& dir_ = temp_.dir();
};

TEST_F(FileUpdateTest, EveryKillEndsInTheOldOrTheNewFilesAfterTheReplay) {
  int newAfterKill = 0;
  testing::forEachKillPoint(
      [&] {
        put("a", "old a");
        put("b", "old b");
        put("c", "old c");
      },
      [&] {
        FileUpdate update;
        update.replace(dir_ + "a", std::string("new a\0\n\r", 8));  // any byte is safe
        update.replace(dir_ + "b", "new b");
        update.remove(dir_ + "c");
        update.commit(dir_ + "update.rec");
      },
      [&](int n, bool killed) {
        SCOPED_TRACE(n);
        finishPendingUpdate(dir_ + "update.rec");
        const bool complete = get("a") == std::string("new a\0\n\r", 8);
        if (killed && complete) ++newAfterKill;
        EXPECT_EQ(get("b"), complete ? "new b" : "old b");
        EXPECT_EQ(exists("c"), !complete);
        EXPECT_FALSE(exists("update.rec"));
      });
  EXPECT_GT(newAfterKill, 0) << "some kills came after the record was in place";
}

TEST_F(FileUpdateTest, ADamagedRecordIsAnErrorAndChangesNothing) {
  put("a", "old a");
  const std::string damaged[] = {"", "tavrel redo record 1\nR 99 5\nshort",
                                 "tavrel redo record 1\nX 1 1\nab", "something else\n"};
  for (const std::string& record : damaged) {
    SCOPED_TRACE(record);
    put("update.rec", record);
    try {
      finishPendingUpdate(dir_ + "update.rec");
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.errorNumber(), kInputPastEnd);
      EXPECT_EQ(failureText(f),
                "Input past end of file: " + dir_ + "update.rec: a damaged redo record");
    }
    EXPECT_EQ(get("a"), "old a");
  }
  std::filesystem::remove(dir_ + "update.rec");
  EXPECT_FALSE(finishPendingUpdate(dir_ + "update.rec")) << "no record, nothing to do";
}

}  // namespace
}  // namespace tav
