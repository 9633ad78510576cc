// A name given to a file is on disk only once its directory is: after every
// rename the file layer flushes the directory too, so a power cut brings back
// neither the old file nor no file at all.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_update.h"
#include "platform/files.h"
#include "support/name_journal.h"
#include "support/temp_dir.h"

namespace tav {
namespace {

using testing::NameJournal;

TEST(DurableNames, EveryNewNameIsFollowedByAFlushOfItsDirectory) {
  const testing::TempDir temp("tav-durable-");
  const std::string dir = temp.dir();
  makeDirectory(dir + "sub");
  std::ofstream(dir + "handed") << "x";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::size_t names;  // the names the change makes
  } cases[] = {
      {"a file written anew", [&] { replaceFile(dir + "sub/scores", "1"); }, 1},
      {"files in two directories written anew together",
       [&] {
         FileReplacements replacements;
         replacements.stageResolved(dir + "staged", "4");
         replacements.stageResolved(dir + "sub/staged", "5");
         replacements.commit();
       },
       2},
      {"second names of a file: one new, one replacing a file through a work name",
       [&] {
         FileLinks links;
         links.link(dir + "handed", dir + "sub/linked", "x");
         links.link(dir + "handed", dir + "sub/scores", "x");
         links.flush();
       },
       3},
      {"an update of files in two directories",
       [&] {
         FileUpdate update;
         update.replace(dir + "a", "2");
         update.replace(dir + "sub/b", "3");
         update.commit(dir + "update.rec");
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameJournal journal;
    c.change();
    std::size_t names = 0;
    for (const testing::JournalEntry& entry : journal.entries())
      names += entry.flush || entry.removal ? 0 : 1;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(journal.namesNotMadeDurable(), std::vector<std::string>{});
  }
}

// A deletion that is part of an update of several files is on disk before
// the redo record goes; the record's own deletion need not be, since a
// replay of it changes nothing.
TEST(DurableNames, AnUpdatesDeletionsAreOnDiskBeforeItsRecordGoes) {
  const testing::TempDir temp("tav-durable-");
  const std::string dir = temp.dir();
  makeDirectory(dir + "sub");
  std::ofstream(dir + "sub/candidates") << "x";
  NameJournal journal;
  FileUpdate update;
  update.replace(dir + "master", "1");
  update.remove(dir + "sub/candidates");
  update.commit(dir + "update.rec");
  EXPECT_EQ(journal.removalsNotMadeDurable(),
            std::vector<std::string>{testing::journalPath((dir + "update.rec").c_str())});
  EXPECT_EQ(journal.namesNotMadeDurable(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tav
