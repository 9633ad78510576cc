/*
 * Tests how files are listed for a mailer in flow files, from the naming of paths up to whole
 * league runs. The first tests check the functions that name paths and match or build lines; the
 * next call appendFlowLine in a temporary directory, some with forked processes that compete for
 * it; the last run OUTBOUND on a board and read its outbound and its log. What ties them together
 * is the busy flag beside the flow file: a writer holds it while it appends and gives it back
 * afterwards. A fake clock lets a test sit through the full wait for a flag without real delay,
 * while the real clock is used where another process has to make progress.
 */
#include "ibbs/flow_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/failure.h"
#include "support/fake_clock.h"
#include "support/league_board.h"
#include "support/temp_dir.h"

namespace tav::testing {
namespace {

namespace fs = std::filesystem;

// Net and node are written as four hex digits each, so 100 and 3 give 00640003, and 5020 gives
// 139c. The status changes only the flow file's extension: a node's normal, hold and crash files
// share one .bsy flag. A point gets a directory named after its node, and its own number in eight
// digits, so 300 becomes 0000012c.
TEST(FlowFile, NamesForEveryStatusZoneAndPoint) {
  struct Case {
    NetworkAddress to;
    const char* status;
    const char* flowFile;
    const char* busyFlag;
    const char* why;
  } cases[] = {
      {{1, 100, 3, 0}, "ANORM", "out/00640003.flo", "out/00640003.bsy", "normal"},
      {{1, 100, 3, 0}, "AHOLD", "out/00640003.hlo", "out/00640003.bsy", "hold"},
      {{1, 100, 3, 0}, "ACRASH", "out/00640003.clo", "out/00640003.bsy", "crash"},
      {{1, 100, 3, 0}, "", "out/00640003.flo", "out/00640003.bsy", "no status is normal"},
      {{1, 32767, 65, 0}, "ANORM", "out/7fff0041.flo", "out/7fff0041.bsy", "lower-case hex"},
      {{2, 5020, 1, 0}, "AHOLD", "out.002/139c0001.hlo", "out.002/139c0001.bsy", "other zone"},
      {{4095, 1, 1, 0}, "ANORM", "out.fff/00010001.flo", "out.fff/00010001.bsy", "largest zone"},
      {{1, 100, 3, 7},
       "ACRASH",
       "out/00640003.pnt/00000007.clo",
       "out/00640003.pnt/00000007.bsy",
       "a point"},
      {{3, 0, 0, 300},
       "ANORM",
       "out.003/00000000.pnt/0000012c.flo",
       "out.003/00000000.pnt/0000012c.bsy",
       "a point in another zone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The 1 is the zone whose files stay in the plain outbound directory. Zone 2 gets the same
    // path with .002 added, and 4095 gets .fff.
    const FlowFilePaths paths = flowFilePaths("/o/out/", c.to, 1, c.status);
    EXPECT_EQ(paths.flowFile, std::string("/o/") + c.flowFile);
    EXPECT_EQ(paths.busyFlag, std::string("/o/") + c.busyFlag);
    // The directory ends in its slash and is the one that directly holds the flow file, so for a
    // point it is the .pnt directory and not the outbound.
    EXPECT_EQ(paths.directory, paths.flowFile.substr(0, paths.flowFile.rfind('/') + 1));
  }
}

TEST(FlowFile, AddressesWithoutAFlowFileNameAreRefused) {
  // Each address breaks one bound. Zone 4096 is the first that no longer fits the three hex digits
  // of the directory's extension.
  const NetworkAddress bad[] = {
      {0, 100, 3, 0}, {4096, 1, 1, 0}, {1, -1, 3, 0}, {1, 100, -3, 0}, {1, 100, 3, -1}};
  for (const NetworkAddress& to : bad) {
    SCOPED_TRACE(addressText(to));
    try {
      flowFilePaths("/o/out/", to, 1, "ANORM");
      // Reached only if the call returns normally; without it a bad address that was accepted
      // would pass unnoticed.
      ADD_FAILURE() << "named a flow file";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), kIllegalFunctionCall);
    }
  }
}

// A listed path counts as present with no mark or with ^, # or -, but not once it is marked ~ or
// !, so that the same file can be listed again later. The whole path has to match: /b/f2 and /b
// are no match for /b/f.
TEST(FlowFile, LinesAreListedOnceUntilTheMailerIsDoneWithThem) {
  struct Case {
    const char* before;
    bool listed;
    const char* why;
  } cases[] = {
      {"", false, "empty flow file"},
      {"/b/f\n", true, "plain line"},
      {"^/b/f\r\n", true, "delete after sending, CR LF"},
      {"#/b/f\n", true, "truncate after sending"},
      {"/a\n-/b/f", true, "last line without a line end"},
      {"~/b/f\n", false, "the mailer marked it sent"},
      {"!/b/f\n", false, "the mailer skipped it"},
      {"/b/f2\n^/b\n", false, "other files only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(listsFile(c.before, "/b/f"), c.listed);
  }
  // The flag chooses whether the mailer is to delete the file after sending it, which the ^ in
  // front of the path asks for.
  EXPECT_EQ(flowLine("/b/f", true), "^/b/f");
  EXPECT_EQ(flowLine("/b/f", false), "/b/f");
}

TEST(FlowFile, AppendsAfterWhatIsThereAndGivesTheFlagBack) {
  TempDir dir;
  const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.flo", dir.dir() + "00640001.bsy"};
  // The last line is left without a line end on purpose. The append has to supply it first, or the
  // new entry would run on from /other and spoil both lines.
  std::ofstream(paths.flowFile, std::ios::binary) << "~/sent/earlier\n/other";
  FakeClock clock;
  EXPECT_TRUE(appendFlowLine(paths, "/bbs/TAVREL3.003", true, clock));
  // False means that nothing was added, which is no error. The comparison of the whole file below
  // confirms that the line is there once.
  EXPECT_FALSE(appendFlowLine(paths, "/bbs/TAVREL3.003", true, clock)) << "listed already";
  EXPECT_TRUE(appendFlowLine(paths, "/bbs/sibbshof.003", false, clock));
  EXPECT_EQ(readAll(paths.flowFile),
            "~/sent/earlier\n/other\n^/bbs/TAVREL3.003\n/bbs/sibbshof.003\n");
  EXPECT_FALSE(fs::exists(paths.busyFlag));
  EXPECT_EQ(clock.slept().count(), 0) << "no flag, no wait";
}

// A flag another process holds: the writer waits, then gives up with the
// flow file untouched and the other's flag left alone.
TEST(FlowFile, BusyFlagOfAnotherProcessIsWaitedForThenRespected) {
  TempDir dir;
  const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.hlo", dir.dir() + "00640001.bsy"};
  // The pipe is the signal to let go of the flag: the child blocks on reading it until the parent
  // closes its writing end.
  int release[2];
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    std::ofstream(paths.busyFlag) << "4242\n";
    char byte = 0;
    ::close(release[1]);
    // No byte is ever sent. The read returns at end of file, which comes only when every writing
    // end is closed, so the child has to close its own copy first.
    [[maybe_unused]] const auto n = ::read(release[0], &byte, 1);
    fs::remove(paths.busyFlag);
    ::_exit(0);
  }
  ::close(release[0]);
  // Waits up to ten seconds for the child to create its flag; an append before that would find the
  // node free.
  for (int tries = 0; tries < 1000 && !fs::exists(paths.busyFlag); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(paths.busyFlag));

  FakeClock clock;
  try {
    // The flag's text has only a number and not the utility's name, so it is treated as the
    // mailer's and is never taken over.
    appendFlowLine(paths, "/bbs/TR3003.DAT", true, clock);
    ADD_FAILURE() << "listed while the mailer is busy";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.errorNumber(), 24);
    EXPECT_EQ(failure.place(), paths.busyFlag) << "the log names the flag";
  }
  EXPECT_GE(clock.slept(), kBusyFlagWait);
  EXPECT_FALSE(fs::exists(paths.flowFile));
  EXPECT_EQ(readAll(paths.busyFlag), "4242\n") << "the other's flag stays";

  // Released while a writer on the real clock waits: the line goes in.
  std::thread releaser([&] {
    // The delay gives the append below time to meet the flag and start waiting. Closing the pipe
    // then lets the child remove it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(release[1]);
  });
  RealClock real;
  EXPECT_TRUE(appendFlowLine(paths, "/bbs/TR3003.DAT", true, real));
  releaser.join();
  int status = 0;
  ::waitpid(holder, &status, 0);
  // A single line shows that the attempt that gave up earlier left nothing behind.
  EXPECT_EQ(readAll(paths.flowFile), "^/bbs/TR3003.DAT\n");
  EXPECT_FALSE(fs::exists(paths.busyFlag));
}

// Without the flag around reading and appending, two writers could overwrite each other's lines or
// both find /shared missing and add it.
TEST(FlowFile, TwoWritersAppendingAtOnceLoseNoLine) {
  TempDir dir;
  const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.flo", dir.dir() + "00640001.bsy"};
  constexpr int kLines = 150;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    if (writers[w] == 0) {
      RealClock clock;
      int failures = 0;
      for (int i = 0; i < kLines; ++i) {
        try {
          const std::string path = "/w" + std::to_string(w) + "/" + std::to_string(i);
          // These paths belong to one writer and are offered once, so an answer of "listed
          // already" is a failure here. For /shared either answer is right, and its result is not
          // looked at.
          if (!appendFlowLine(paths, path, i % 2 == 0, clock)) ++failures;
          // Every writer also offers one shared file: it must appear once.
          appendFlowLine(paths, "/shared", true, clock);
        } catch (...) {
          // An exception must not leave the child, which would otherwise go on into the test
          // program's own code. It is counted and reported through the exit status, the only thing
          // the parent checks of the child itself.
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = linesOf(readAll(paths.flowFile));
  // Two writers with 150 lines each and the one shared line make 301.
  ASSERT_EQ(lines.size(), 2u * kLines + 1);
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kLines; ++i) {
      const std::string line =
          (i % 2 == 0 ? "^/w" : "/w") + std::to_string(w) + "/" + std::to_string(i);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    }
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "^/shared"), 1);
  EXPECT_FALSE(fs::exists(paths.busyFlag));
}

// A flag this utility left when its run was killed is taken at once, even
// when its process id has gone to another process since; one whose holder
// still holds it (the lock on it), or any flag the mailer wrote, is waited
// for.
TEST(FlowFile, OnlyAFlagOfAGoneRunOfOursIsTakenOver) {
  // A child that has ended and been waited for supplies a process id that belonged to a run now
  // gone.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The parent of the test stands for an unrelated live process that has been given the old id. A
  // check of the id alone would take this flag for one still in use.
  const std::string reused = std::to_string(::getppid()) + " tavibbs\n";
  struct Case {
    std::string flag;
    bool held;  // its holder has the flag locked
    bool taken;
    const char* why;
  } cases[] = {
      {std::to_string(gone) + " tavibbs\n", false, true, "ours, its run gone"},
      {reused, false, true, "ours, its run gone and its pid another live process's"},
      {std::to_string(::getpid()) + " tavibbs\n", true, false, "ours, its run still there"},
      {reused, true, false, "ours, held, whatever pid it names"},
      {std::to_string(gone) + "\n", false, false, "the mailer's: never ours to judge"},
      {"", false, false, "an empty flag, as some tools make them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.flo", dir.dir() + "00640001.bsy"};
    std::ofstream(paths.busyFlag, std::ios::binary) << c.flag;
    // The flag is opened in every case but locked only where it is held, so that an open
    // descriptor alone does not count as holding it.
    const int holder = ::open(paths.busyFlag.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    if (c.held) {
      // A flock lock belongs to the opening of the file and not to the process, so it also shuts
      // out the append made below by this same process.
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    FakeClock clock;
    bool listed = false;
    try {
      listed = appendFlowLine(paths, "/bbs/TR3003.DAT", true, clock);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), 24);
    }
    ::close(holder);
    EXPECT_EQ(listed, c.taken);
    // Both sides are truth values: no sleep at all exactly when the flag was to be taken over, and
    // some sleep in every other case.
    EXPECT_EQ(clock.slept().count() == 0, c.taken) << "taken at once, or waited for";
    EXPECT_EQ(fs::exists(paths.busyFlag), !c.taken) << "given back, or left to its holder";
    if (!c.taken) {
      EXPECT_EQ(readAll(paths.busyFlag), c.flag) << "the holder's flag as it was";
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
          << "no work file stays";
    }
  }
}

// Two runs at once both finding one flag left over: one takes it over, the
// other waits for that one's flag instead of removing it.
TEST(FlowFile, AFlagTakenOverIsTakenOnce) {
  TempDir dir;
  const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.flo", dir.dir() + "00640001.bsy"};
  // The race can fall out differently each time, so it is run eight times on the same flow file.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    // The stream is closed at the end of this statement, so both writers start with a complete
    // flag that nobody has locked.
    std::ofstream(paths.busyFlag, std::ios::binary) << "999999 tavibbs\n";
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
      writers[w] = ::fork();
      if (writers[w] == 0) {
        RealClock clock;
        // The path names round and writer, so no line is taken for one listed in an earlier round.
        const std::string path = "/r" + std::to_string(round) + "/w" + std::to_string(w);
        ::_exit(appendFlowLine(paths, path, true, clock) ? 0 : 1);
      }
    }
    for (const pid_t writer : writers) {
      int status = 0;
      ::waitpid(writer, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(fs::exists(paths.busyFlag));
  }
  const std::vector<std::string> lines = linesOf(readAll(paths.flowFile));
  EXPECT_EQ(lines.size(), 2u * kRounds) << "every line, each once";
}

// Names in the outbound that are not plain files are refused, never
// followed or waited on: a flow file linked elsewhere is not appended to at
// its target, a FIFO does not hang the run.
TEST(FlowFile, FlowFilesAndFlagsThatAreNoPlainFilesAreRefused) {
  struct Case {
    bool flowFile;  // else the busy flag
    bool fifo;      // else a symbolic link to a file outside the outbound
    int errorNumber;
    const char* why;
  } cases[] = {
      {true, false, 75, "a flow file linked to a file elsewhere"},
      {true, true, 75, "a flow file that is a FIFO"},
      {false, false, 24, "a busy flag linked elsewhere is nobody's to take"},
      {false, true, 24, "a busy flag that is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir, elsewhere;
    const FlowFilePaths paths{dir.dir(), dir.dir() + "00640001.flo", dir.dir() + "00640001.bsy"};
    const std::string name = c.flowFile ? paths.flowFile : paths.busyFlag;
    const std::string target = elsewhere.dir() + "target";
    // The target reads like a flag left by the utility itself. A writer that followed the link
    // would find something it might take over, and the check below would see the damage.
    std::ofstream(target, std::ios::binary) << "12345 tavibbs\n";
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    } else {
      fs::create_symlink(target, name);
    }
    FakeClock clock;
    try {
      appendFlowLine(paths, "/bbs/TR3003.DAT", true, clock);
      ADD_FAILURE() << "listed";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.errorNumber(), c.errorNumber);
      EXPECT_EQ(failure.place(), name);
    }
    EXPECT_EQ(readAll(target), "12345 tavibbs\n") << "the target untouched";
    // symlink_status looks at the name itself and not at what it points to, so this proves that
    // the link or FIFO is still there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << "left where it is";
    if (c.flowFile) {
      // The refusal must not leave the node's flag behind, or it would stand in the way of the
      // mailer and of later runs.
      EXPECT_FALSE(fs::exists(fs::symlink_status(paths.busyFlag))) << "given back";
    }
  }
}

// A member whose mailer reads flow files: OUTBOUND lists its files for the
// hub and writes no stored message.
TEST(FlowFileBoard, OutboundListsTheFilesForTheHub) {
  TempRoot root;
  BoardSetup setup = memberThree();
  setup.mailerLink = MailerLink::kFlowFiles;
  setup.packetStatus = "AHOLD";
  LeagueBoard member(root.dir(), setup);
  member.writeGame({{"Tess Three", 800}}, "12-02-2026", {"Old Winner", 950});
  member.write("lasthigh.net", "\"Last Month\",0,950,0,\"Old Winner\"\r\n");
  member.run("OUTBOUND", {2026, 12, 2, 10, 0, 0, 0});
  const std::string flow = member.read("out/00640002.hlo");
  // The hold status gives the .hlo file. The score file is listed before the candidate, both by
  // full path and with the mark for deletion.
  EXPECT_EQ(flow, "^" + member.dir() + "TAVREL1.003\n^" + member.dir() + "sibbshof.003\n");
  EXPECT_TRUE(fs::is_empty(member.netDir())) << "no stored message";
  EXPECT_FALSE(member.exists("ravavaz.log")) << member.read("ravavaz.log");
}

TEST(FlowFileBoard, KillFileSentNoListsWithoutTheMarkAndNeverTwice) {
  TempRoot root;
  BoardSetup setup = memberThree();
  setup.mailerLink = MailerLink::kFlowFiles;
  setup.killFileSent = "N";
  // The zone and the point both show in the path: out.002 for zone 2, then the node's .pnt
  // directory and 00000005.flo for point 5.
  setup.hubAddress = "2:100/2.5";
  LeagueBoard member(root.dir(), setup);
  member.writeGame({{"Tess Three", 800}}, "12-09-2026");
  // Day 0 and sequence 0 in lstibbs.dat: the daily gate lets the run pass
  // and the sequence starts again at 1.
  const std::string freshRun(4, '\0');
  member.write("lstibbs.dat", freshRun);
  member.run("OUTBOUND", {2026, 12, 9, 10, 0, 0, 0});
  const std::string expected = member.dir() + "TAVREL1.003\n";
  EXPECT_EQ(member.read("out.002/00640002.pnt/00000005.flo"), expected);
  // The same file written again before the mailer sent it stays one line.
  member.write("lstibbs.dat", freshRun);
  // With the sequence set back, the next day's run writes TAVREL1.003 again, so it offers the very
  // path that is still listed.
  member.run("OUTBOUND", {2026, 12, 10, 10, 0, 0, 0});
  EXPECT_EQ(member.read("out.002/00640002.pnt/00000005.flo"), expected);
  EXPECT_FALSE(member.exists("ravavaz.log")) << member.read("ravavaz.log");
}

// Each failure's record names the node (Node ID) and what was met (File
// Accessed): a sysop whose event script discards the console still sees
// which node's flag is stuck.
TEST(FlowFileBoard, BadConfigurationIsLoggedAndNothingIsWritten) {
  struct Case {
    const char* hubAddress;
    bool removeOutbound;
    bool readOnlyOutbound;
    const char* busyFlag;  // a flag the mailer holds, or none
    const char* logged;
    const char* node;
    // An empty text stands for the outbound directory itself, and a null pointer means that the
    // rest of the line is not checked.
    const char* accessed;  // in the outbound
    const char* why;
  } cases[] = {
      {"1:100/2", true, false, nullptr, "Path not found LOC:  9", "1:100/2", "", "no outbound"},
      {"1:100/2", false, true, nullptr, "Permission denied LOC:  9", "1:100/2", "00640002.bsy",
       "an outbound nobody may write"},
      {"1:100/2", false, false, "00640002.bsy", "Device timeout LOC:  9", "1:100/2", "00640002.bsy",
       "the mailer keeps its flag"},
      {"1:100/2.7", false, false, "00640002.pnt/00000007.bsy", "Device timeout LOC:  9",
       "1:100/2.7", "00640002.pnt/00000007.bsy", "a point's flag"},
      {"0:100/2", false, false, nullptr, "Illegal function call LOC:  9", "0:100/2", nullptr,
       "zone 0 has no flow file"},
      {"1:100/-2", false, false, nullptr, "Illegal function call LOC:  9", "1:100/-2", nullptr,
       "a negative node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.readOnlyOutbound && ::geteuid() == 0) continue;  // root writes anywhere
    TempRoot root;
    BoardSetup setup = memberThree();
    setup.mailerLink = MailerLink::kFlowFiles;
    setup.hubAddress = c.hubAddress;
    LeagueBoard member(root.dir(), setup);
    member.writeGame({{"Tess Three", 800}}, "12-09-2026");
    if (c.removeOutbound) fs::remove(member.outDir());
    if (c.readOnlyOutbound)
      fs::permissions(member.outDir(), fs::perms::owner_read | fs::perms::owner_exec);
    // As above, the flag has no utility name in it, so the run waits for it and gives up.
    if (c.busyFlag) member.write(std::string("out/") + c.busyFlag, "4242\n");
    member.run("OUTBOUND", {2026, 12, 9, 10, 0, 0, 0});
    const std::vector<std::string> log = linesOf(member.read("ravavaz.log"));
    ASSERT_EQ(log.size(), 3u) << member.read("ravavaz.log");
    EXPECT_NE(log[1].find(c.logged), std::string::npos) << log[1];
    const std::string node = std::string("          Node ID: ") + c.node + " File Accessed: ";
    EXPECT_EQ(log[2].substr(0, node.size()), node) << log[2];
    if (c.accessed) {
      std::string accessed = member.outDir() + c.accessed;
      // The directory is logged without its closing slash, so the expected text drops it in the
      // case with no outbound.
      if (accessed.back() == '/') accessed.pop_back();
      EXPECT_EQ(log[2].substr(node.size()), accessed) << log[2];
    }
    if (!c.removeOutbound) {
      // Gives the owner full rights again after the read-only case, so that the directory can be
      // walked here and cleared away later.
      fs::permissions(member.outDir(), fs::perms::owner_all);
      for (const auto& entry : fs::recursive_directory_iterator(member.outDir())) {
        if (entry.is_directory()) continue;
        // The one file that may remain is the flag the case itself planted; a flow file or a flag
        // of the run's own would fail here.
        EXPECT_TRUE(c.busyFlag && entry.path().string().ends_with(".bsy")) << entry.path();
      }
    }
    EXPECT_TRUE(fs::is_empty(member.netDir()));
  }
}

}  // namespace
}  // namespace tav::testing
