/*
 * Exercises the file layer against real files: names found whatever their case, appends,
 * replacements, locks, hard links, and the error numbers that failures carry. The FilesTest cases
 * build their files in the fixture's directory and then check the outcome both through the layer
 * itself and through std::filesystem or system calls, so that a mistake shared by the layer's
 * reader and writer still shows. Expected failures go through failureNumber, which makes a thrown
 * Failure comparable with a table entry. The error texts and the program directory need no files
 * of their own and are tested without the fixture.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/failure.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  // The name is appended to dir_ as it stands, so dir_ must end in a slash. The stream is a
  // temporary that closes at the end of the statement, so the bytes are in the file before the
  // next line of a test reads them.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  const testing::TempDir temp_{"tavfiles-"};
  // A reference to the string that temp_ holds, so temp_ must stay declared above it: members are
  // initialised in declaration order.
  const std::string& dir_ = temp_.dir();
};

// Returns 0 when the action throws nothing, so a table entry with a real error number also fails
// if the action succeeds. An exception of another type is not caught here and fails the test by
// itself.
int failureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.errorNumber();
  }
  return 0;
}

TEST_F(FilesTest, NamesMatchWhateverCaseIsOnDisk) {
  fs::create_directories(dir_ + "IBBS");
  put("IBBS/RavaVaz.dat", "x");
  struct Case {
    std::string name;
    std::string resolved;
    const char* why;
  };
  // Matching goes component by component: in "ibbs/New.Dat" the directory is found as "IBBS", the
  // last part matches nothing and is kept, giving "IBBS/New.Dat".
  const Case cases[] = {
      {dir_ + "ibbs/ravavaz.DAT", dir_ + "IBBS/RavaVaz.dat", "every component is matched"},
      {dir_ + "ibbs\\RAVAVAZ.dat", dir_ + "IBBS/RavaVaz.dat", "a backslash is a separator"},
      {dir_ + "ibbs/New.Dat", dir_ + "IBBS/New.Dat", "a new file keeps its spelling"},
      {dir_ + "nodir/Sub/x", dir_ + "nodir/Sub/x", "missing directories keep theirs"},
      {dir_ + "IBBS/", dir_ + "IBBS/", "a trailing slash stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(resolvePath(c.name), c.resolved);
  }
  EXPECT_TRUE(fileExists(dir_ + "IBBS\\RAVAVAZ.DAT"));
  EXPECT_FALSE(fileExists(dir_ + "ibbs")) << "a directory is no file";
  EXPECT_TRUE(directoryExists(dir_ + "ibbs"));
  EXPECT_FALSE(fileExists(""));
}

TEST_F(FilesTest, WritesAppendReplaceAndDelete) {
  const std::string name = dir_ + "Score.SCO";
  appendFile(name, "a\r\n");
  // The other spelling has to reach the same file. On a case-sensitive disk a missed match would
  // create a second file, and the read below would return only the first line.
  appendFile(dir_ + "score.sco", "b\r\n");
  EXPECT_EQ(readFile(name), "a\r\nb\r\n");
  replaceFile(dir_ + "SCORE.SCO", "new");
  EXPECT_EQ(readFile(name), "new");
  EXPECT_EQ(listDirectory(dir_), std::vector<std::string>{"Score.SCO"})
      << "the temporary file is gone and the spelling kept";
  EXPECT_EQ(readFileHead(name, 2), "ne");
  deleteFile(dir_ + "score.sco");
  EXPECT_FALSE(fileExists(name));
  // Deleting a missing file is a Failure with deleteFile, but merely a false result here.
  EXPECT_FALSE(deleteFileIfExists(name));
}

TEST_F(FilesTest, FailuresCarryTheTableNumbers) {
  put("locked.txt", "x");
  fs::create_directories(dir_ + "sub");
  struct Case {
    std::function<void()> action;
    int number;
    const char* why;
  };
  // The table separates a missing last component from a missing directory before it, since the two
  // carry different numbers. locked.txt is used twice: here as a file in the way of a new
  // directory, further down as a file without read permission.
  const Case cases[] = {
      {[&] { readFile(dir_ + "missing.txt"); }, kFileNotFound, "missing file"},
      {[&] { readFile(dir_ + "nodir/x.txt"); }, kPathNotFound, "missing directory"},
      {[&] { appendFile(dir_ + "nodir/x.txt", "x"); }, kPathNotFound,
       "append into a missing directory"},
      {[&] { deleteFile(dir_ + "missing.txt"); }, kFileNotFound, "delete a missing file"},
      {[&] { replaceFile(dir_ + "nodir/x.txt", "x"); }, kPathNotFound,
       "write anew into a missing directory"},
      {[&] { FileLinks().link(dir_ + "missing.txt", dir_ + "y", "x"); }, kFileNotFound,
       "a second name for a missing file"},
      {[&] { listDirectory(dir_ + "nodir"); }, kPathNotFound, "list a missing directory"},
      {[&] { makeDirectory(dir_ + "locked.txt"); }, kPathFileAccessError, "a file stands there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(failureNumber(c.action), c.number);
  }
  makeDirectory(dir_ + "SUB");  // an existing directory is fine
  // Root reads files whatever their mode, so the check would find no failure there.
  if (geteuid() != 0) {
    chmod((dir_ + "locked.txt").c_str(), 0);
    EXPECT_EQ(failureNumber([&] { readFile(dir_ + "locked.txt"); }), kPermissionDenied);
  }
  // Linux's /dev/full can be opened for writing but reports a full disk on each write. The check
  // is skipped where the device is absent.
  if (fileExists("/dev/full") || access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(failureNumber([] { appendFile("/dev/full", "x"); }), kDiskFull);
  }
}

// Two files whose flushes fail for different reasons, flushed together: the
// failure reported names one of them with its own reason, never one file
// with the other's.
TEST_F(FilesTest, FlushingTogetherReportsAFileWithItsOwnFailure) {
  put("plain.txt", "x");
  // The second path goes through a regular file as if it were a directory, so the system refuses
  // it for another reason than a name that is simply absent.
  const std::string missing = dir_ + "missing.txt", underAFile = dir_ + "plain.txt/x";
  // Either file may be the one reported, so the test accepts both and derives the expected number
  // from the detail. Repeating it gives different orders a chance to occur.
  for (int run = 0; run < 50; ++run) {
    try {
      flushFilesTogether({missing, underAFile});
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      const int expected = failure.detail() == missing ? kFileNotFound : kPathNotFound;
      ASSERT_EQ(failure.errorNumber(), expected) << failure.detail();
    }
  }
}

// A replacement's work file has a name anyone who may write the directory
// can foresee: a link planted there is replaced, its target never written.
TEST_F(FilesTest, AReplacementNeverWritesThroughALinkAtItsWorkFile) {
  const std::string elsewhere = dir_ + "elsewhere.txt";
  put("elsewhere.txt", "keep");
  // A single replacement and a staged one are separate ways to the same work file name, so both
  // are tried.
  for (const bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged with others" : "one file");
    const std::string name = dir_ + (staged ? "staged.txt" : "alone.txt");
    fs::create_symlink(elsewhere, temporaryNameOf(name));
    if (staged) {
      FileReplacements replacements;
      replacements.stageResolved(name, "new");
      replacements.commit();
    } else {
      replaceFile(name, "new");
    }
    EXPECT_EQ(readFile(name), "new");
    EXPECT_EQ(readFile(elsewhere), "keep");
    // symlink_status looks at the link itself. Following it would report on the target and miss a
    // link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporaryNameOf(name))));
  }
}

TEST_F(FilesTest, LockIsExclusiveAndCreatesItsFile) {
  const std::string name = dir_ + "tavrel.lck";
  {
    FileLock lock(name);
    EXPECT_TRUE(fileExists(name));
    // An flock belongs to the open file description, so a second open conflicts with the lock even
    // within this process. LOCK_NB makes the attempt return at once where it would otherwise wait
    // forever.
    const int other = open(name.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "held while the lock lives";
    close(other);
  }
  const int other = open(name.c_str(), O_RDWR);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "released with the object";
  close(other);
}

TEST(ErrorTextTest, KnownAndUnknownNumbers) {
  EXPECT_EQ(errorText(62), "Input past end of file");
  EXPECT_EQ(errorText(76), "Path not found");
  // A number without a text of its own gets the general one.
  EXPECT_EQ(errorText(15), "Unprintable error");
  const Failure failure(kOverflow, "net 40000");
  EXPECT_STREQ(failure.what(), "Overflow");
  EXPECT_EQ(failure.detail(), "net 40000");
}

TEST(ProgramDirectoryTest, FromArgvOrTheExecutable) {
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(programDirectory("/opt/door/tavrel"), "/opt/door/");
  EXPECT_EQ(programDirectory("door/tavrel"), cwd + "/door/");
  // "door/.." cancels out and the program's name is dropped, which leaves the working directory.
  EXPECT_EQ(programDirectory("./door/../tavrel"), cwd + "/") << "dots are resolved";
  // A bare name says nothing about where the program lies, so the answer has to come from the
  // running executable.
  const std::string own = programDirectory("tavrel");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.front(), '/');
  EXPECT_EQ(own.back(), '/');
  EXPECT_TRUE(fs::equivalent(own, fs::read_symlink("/proc/self/exe").parent_path())) << own;
}

// One file handed to many readers, many names with one flush: each is in
// place at once, an old file of the name is replaced in one step, and a name
// that already was the file stays.
TEST_F(FilesTest, FileLinksNameOneFileManyTimes) {
  put("list", "ranked\r\n");
  put("TR1003.DAT", "old");
  fs::create_directories(dir_ + "sub");
  FileLinks links;
  links.link(dir_ + "list", dir_ + "TR1003.DAT", "ranked\r\n");
  links.link(dir_ + "list", dir_ + "TR1004.DAT", "ranked\r\n");
  links.link(dir_ + "list", dir_ + "sub/TR1005.DAT", "ranked\r\n");
  // Equivalent means the same inode, so this proves a second name for the file and not a copy with
  // equal bytes.
  EXPECT_TRUE(fs::equivalent(dir_ + "list", dir_ + "TR1003.DAT")) << "before the flush";
  links.link(dir_ + "list", dir_ + "TR1004.DAT", "ranked\r\n");  // the same file again
  links.flush();
  for (const char* name : {"TR1003.DAT", "TR1004.DAT", "sub/TR1005.DAT"})
    EXPECT_TRUE(fs::equivalent(dir_ + "list", dir_ + name)) << name;
  EXPECT_EQ(readFile(dir_ + "TR1003.DAT"), "ranked\r\n");
  // The four are list, TR1003.DAT, TR1004.DAT and sub; the iterator does not descend, so
  // TR1005.DAT is not counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 4)
      << "no temporary file left";
  // The list written anew later is a new file; what was handed out stays.
  replaceFile(dir_ + "list", "next");
  // Writing into the old inode would have changed this name too, since both share it.
  EXPECT_EQ(readFile(dir_ + "TR1004.DAT"), "ranked\r\n");
  EXPECT_EQ(failureNumber([&] { links.link(dir_ + "gone", dir_ + "x", ""); }), kFileNotFound);
}

// A replacement keeps the old file's permissions but no set-ID or sticky
// bit: a league utility run as root would otherwise hand a board user a
// root-owned set-ID file of the user's making.
TEST_F(FilesTest, AReplacementKeepsThePermissionsButNoSetIdBits) {
  // Listed while neither file exists yet, so path() gives each name back as written.
  const DirectoryNames names(dir_);
  const auto modeOf = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(::stat((dir_ + name).c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  for (const char* name : {"plain", "staged"}) {
    SCOPED_TRACE(name);
    put(name, "old");
    // The mode set is 07751: set-user-ID, set-group-ID and sticky on top of 0751. Only the 0751
    // may survive the replacement.
    ASSERT_EQ(::chmod((dir_ + name).c_str(), 06751 | S_ISVTX), 0);
    if (std::string(name) == "plain") {
      replaceFile(dir_ + name, "new");
    } else {
      FileReplacements replacements;
      replacements.stageResolved(names.path(name), "new");
      replacements.commit();
    }
    EXPECT_EQ(readFile(dir_ + name), "new");
    EXPECT_EQ(modeOf(name), 0751u);
  }
}

TEST_F(FilesTest, ReplacementsTakeEffectTogetherOrNotAtAll) {
  put("a", "old a");
  const DirectoryNames names(dir_);
  {
    // Destroyed without a commit: the old content must stay, the new name must not appear, and the
    // count of one entry shows that no work files remain.
    FileReplacements uncommitted;
    uncommitted.stageResolved(names.path("a"), "new a");
    uncommitted.stageResolved(names.path("b"), "new b");
  }
  EXPECT_EQ(readFile(dir_ + "a"), "old a");
  EXPECT_FALSE(fileExists(dir_ + "b"));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);
  FileReplacements replacements;
  for (int i = 0; i < 40; ++i)
    replacements.stageResolved(names.path("f" + std::to_string(i)), std::to_string(i));
  replacements.stageResolved(names.path("A"), "new a");  // found as "a"
  replacements.commit();
  EXPECT_EQ(readFile(dir_ + "a"), "new a");
  EXPECT_EQ(readFile(dir_ + "f39"), "39");
  // Forty new files and "a" make 41; had "A" been taken for a new name there would be 42.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 41);
}

TEST_F(FilesTest, DirectoryNamesFindAnyCaseFromOneListing) {
  put("TAVREL.003", "x");
  const DirectoryNames names(dir_);
  EXPECT_EQ(names.path("tavrel.003"), dir_ + "TAVREL.003");
  EXPECT_EQ(names.path("TR1003.DAT"), dir_ + "TR1003.DAT") << "a new name as given";
  EXPECT_TRUE(names.holds("Tavrel.003"));
  EXPECT_FALSE(names.holds("TR1003.DAT"));
  // This listing is taken before TR1003.DAT exists, so the name is known only through add().
  DirectoryNames added(dir_);
  put("TR1003.DAT", "y");
  added.add("TR1003.DAT");
  EXPECT_TRUE(added.holds("tr1003.dat"));
  fs::remove(dir_ + "TAVREL.003");
  // The name is still in the listing, so holds() cannot answer from the listing alone.
  EXPECT_FALSE(added.holds("TAVREL.003")) << "gone since the listing";
}

}  // namespace
}  // namespace tav
