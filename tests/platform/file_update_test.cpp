#include "platform/file_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

// CRC-32 (IEEE), bit by bit: the record's checksum, worked out apart from
// the code that writes it.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c ^= static_cast<std::uint8_t>(b);
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

struct Stored {
  char kind;  // 'R' write anew, 'D' delete
  std::string name;
  std::string bytes;
};

// A record as the file layer writes it; `oldFormat` as the previous version
// wrote it (no checksum).
std::string recordOf(const std::vector<Stored>& changes, bool oldFormat = false) {
  std::string record = oldFormat ? "tavrel redo record 1\n" : "tavrel redo record 2\n";
  for (const Stored& c : changes) {
    record += std::string(1, c.kind) + " " + std::to_string(c.name.size()) + " " +
              std::to_string(c.bytes.size()) + "\n" + c.name + c.bytes;
  }
  if (oldFormat) return record + "end\n";
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", crc32(record));
  return record + "end " + sum + "\n";
}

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
  // The failure of replaying the record `update.rec`, or none.
  std::optional<Failure> replayFailure() const {
    try {
      finishPendingUpdate(dir_ + "update.rec");
    } catch (const Failure& f) {
      return f;
    }
    return std::nullopt;
  }
  // An update whose last change fails (its directory is missing), so its
  // record stays behind as a killed run leaves it.
  void leaveRecord(const std::string& elsewhere) const {
    FileUpdate update;
    update.replace(dir_ + "a", "xy");
    update.remove(dir_ + "sub/c");
    update.replace(elsewhere, "z");
    update.replace(dir_ + "missing/d", "q");
    EXPECT_THROW(update.commit(dir_ + "update.rec"), Failure);
  }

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

// Names inside the record's directory are kept relative to it, a file
// elsewhere (a bulletin in the board's directory) from the root; the record
// ends in its checksum. Once the way is clear, the replay finishes it.
TEST_F(FileUpdateTest, TheRecordNamesItsOwnFilesRelativeToItsDirectory) {
  const testing::TempDir board{"tav-board-"};
  const std::string elsewhere = board.dir() + "bulletin";
  std::filesystem::create_directory(dir_ + "sub");
  put("sub/c", "old c");
  leaveRecord(elsewhere);
  EXPECT_EQ(
      get("update.rec"),
      recordOf(
          {{'R', "a", "xy"}, {'D', "sub/c", ""}, {'R', elsewhere, "z"}, {'R', "missing/d", "q"}}));
  std::filesystem::create_directory(dir_ + "missing");
  EXPECT_FALSE(replayFailure());
  EXPECT_EQ(get("a"), "xy");
  EXPECT_FALSE(exists("sub/c"));
  EXPECT_EQ(get("missing/d"), "q");
  std::ifstream bulletin(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bulletin), {}), "z")
      << "the writer's own file elsewhere is replayed";
  EXPECT_FALSE(exists("update.rec"));
}

// Any byte of the record damaged, in a name or in a file's bytes as much as
// in a header or a length, makes it refused whole.
TEST_F(FileUpdateTest, EveryDamagedByteIsRefusedAndNothingChanges) {
  const std::string good = recordOf({{'R', "a", "new a"}, {'D', "b", ""}});
  put("a", "old a");
  put("b", "old b");
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const int flip : {0x01, 0x20, 0x80}) {
      SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(flip));
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      put("update.rec", damaged);
      const auto failure = replayFailure();
      ASSERT_TRUE(failure) << "replayed";
      EXPECT_EQ(failure->errorNumber(), kInputPastEnd);
      ASSERT_EQ(get("a"), "old a");
      ASSERT_EQ(get("b"), "old b");
      ASSERT_TRUE(exists("update.rec")) << "the record is kept for the sysop";
    }
  }
  put("update.rec", good);
  EXPECT_FALSE(replayFailure());
  EXPECT_EQ(get("a"), "new a");
}

// A hand-made record (whoever can write the door directory can make one)
// naming a file outside its directory changes nothing and stays, with an
// error that names the file.
TEST_F(FileUpdateTest, ANameThatLeavesTheDirectoryIsRefused) {
  const testing::TempDir other{"tav-victim-"};
  const std::string victim = other.dir() + "passwd";
  std::ofstream(victim) << "root:x:0:0";
  std::filesystem::create_directory(dir_ + "sub");
  put("a", "old a");
  const std::string parent = std::filesystem::path(dir_).parent_path().parent_path().string() + "/";
  const struct {
    std::string record;
    std::string named;
    const char* reason;
  } cases[] = {
      {recordOf({{'R', "a", "new"}, {'R', "../x", "evil"}}), dir_ + "../x", "up and out"},
      {recordOf({{'D', "sub/../../x", ""}}), dir_ + "sub/../../x", "down, then up and out"},
      {recordOf({{'R', "./a", "new"}}), dir_ + "./a", "a dot is no plain name"},
      {recordOf({{'R', "", "new"}}), dir_, "no name at all"},
      {recordOf({{'R', victim, "evil"}}, true), victim, "the previous format, from the root"},
      {recordOf({{'R', dir_ + "a", "new"}, {'D', victim, ""}}, true), victim,
       "the previous format, one name outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    put("update.rec", c.record);
    const auto failure = replayFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorNumber(), kPermissionDenied);
    EXPECT_NE(failureText(*failure).find(dir_ + "update.rec: "), std::string::npos);
    EXPECT_NE(failureText(*failure).find("names " + c.named + ", outside " + dir_),
              std::string::npos)
        << failureText(*failure);
    EXPECT_EQ(get("a"), "old a");
    EXPECT_TRUE(exists("update.rec"));
  }
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "root:x:0:0");
  EXPECT_FALSE(std::filesystem::exists(parent + "x"));
}

// A record the previous version left (a crash, then the upgrade) finishes
// its update when every name lies inside the directory.
TEST_F(FileUpdateTest, ARecordOfThePreviousFormatInsideTheDirectoryIsReplayed) {
  std::filesystem::create_directory(dir_ + "ibbs");
  put("ibbs/master", "old");
  put("update.rec",
      recordOf({{'R', dir_ + "tavrel.sco", "scores"}, {'D', dir_ + "ibbs/master", ""}}, true));
  EXPECT_FALSE(replayFailure());
  EXPECT_EQ(get("tavrel.sco"), "scores");
  EXPECT_FALSE(exists("ibbs/master"));
  EXPECT_FALSE(exists("update.rec"));
}

// A door directory moved (or copied) with its record replays into itself,
// never into the place it was written in.
TEST_F(FileUpdateTest, AMovedDirectoryReplaysIntoItself) {
  const std::string door = dir_ + "door/", moved = dir_ + "moved/";
  std::filesystem::create_directory(door);
  {
    FileUpdate update;
    update.replace(door + "tavrel.sco", "new");
    update.replace(door + "missing/x", "q");
    EXPECT_THROW(update.commit(door + "tavrel.upd"), Failure);
  }
  std::filesystem::rename(door, moved);
  std::filesystem::create_directory(door);
  std::filesystem::create_directory(moved + "missing");
  EXPECT_TRUE(finishPendingUpdate(moved + "tavrel.upd"));
  EXPECT_EQ(get("moved/tavrel.sco"), "new");
  EXPECT_EQ(get("moved/missing/x"), "q");
  EXPECT_TRUE(std::filesystem::is_empty(door)) << "nothing goes to the old place";
}

// Root's league run finding the door user's record: only the files inside
// the directory are changed, and no link on the way is followed; a record
// that is a link is nobody's.
TEST_F(FileUpdateTest, AnotherUsersRecordReachesNothingOutsideItsDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the record to another user";
  constexpr uid_t kNobody = 65534;
  const testing::TempDir other{"tav-victim-"};
  const std::string victim = other.dir() + "shadow";
  std::ofstream(victim) << "secret";
  std::filesystem::create_directory(dir_ + "ibbs");
  std::filesystem::create_directory_symlink(other.dir(), dir_ + "linked");
  const auto asNobody = [&](const std::string& record) {
    put("update.rec", record);
    EXPECT_EQ(::chown((dir_ + "update.rec").c_str(), kNobody, kNobody), 0);
    return replayFailure();
  };
  const struct {
    std::string record;
    const char* reason;
  } refused[] = {
      {recordOf({{'R', victim, "evil"}}), "a name from the root"},
      {recordOf({{'R', "a", "new"}, {'R', "linked/shadow", "evil"}}), "a link on the way"},
  };
  put("a", "old a");
  for (const auto& c : refused) {
    SCOPED_TRACE(c.reason);
    const auto failure = asNobody(c.record);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorNumber(), kPermissionDenied) << failureText(*failure);
    EXPECT_NE(failureText(*failure).find("written by another user"), std::string::npos);
    EXPECT_EQ(get("a"), "old a");
    EXPECT_TRUE(exists("update.rec"));
  }
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "secret");

  put("ibbs/gone", "x");
  ASSERT_EQ(::symlink(victim.c_str(), (dir_ + "ibbs/master").c_str()), 0);
  EXPECT_FALSE(asNobody(
      recordOf({{'R', "a", "new a"}, {'R', "ibbs/master", "master"}, {'D', "ibbs/gone", ""}})));
  EXPECT_EQ(get("a"), "new a");
  EXPECT_EQ(get("ibbs/master"), "master") << "the link itself is replaced, its target kept";
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "ibbs/master"));
  EXPECT_FALSE(exists("ibbs/gone"));
  EXPECT_FALSE(exists("update.rec"));
  std::ifstream still(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "secret");

  std::filesystem::create_symlink(victim, dir_ + "update.rec");
  const auto failure = replayFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->errorNumber(), kPermissionDenied);
}

// Another user's record replayed through descriptors is as safe at every
// kill as the owner's: the next replay ends in the complete update.
TEST_F(FileUpdateTest, AnotherUsersRecordSurvivesAKillAtEveryStepOfItsReplay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the record to another user";
  std::filesystem::create_directory(dir_ + "ibbs");
  const std::string record =
      recordOf({{'R', "a", "new a"}, {'D', "ibbs/b", ""}, {'R', "ibbs/c", "new c"}});
  const int kills = testing::forEachKillPoint(
      [&] {
        put("a", "old a");
        put("ibbs/b", "old b");
        put("update.rec", record);
        ASSERT_EQ(::chown((dir_ + "update.rec").c_str(), 65534, 65534), 0);
      },
      [&] { finishPendingUpdate(dir_ + "update.rec"); },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(replayFailure());
        EXPECT_EQ(get("a"), "new a");
        EXPECT_FALSE(exists("ibbs/b"));
        EXPECT_EQ(get("ibbs/c"), "new c");
        EXPECT_FALSE(exists("update.rec"));
      });
  EXPECT_GT(kills, 5);
}

}  // namespace
}  // namespace tav
