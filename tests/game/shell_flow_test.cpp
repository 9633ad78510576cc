// Whole screens of the shell, run through the door runtime with a fake clock,
// a scripted caller and a scripted sysop keyboard in a temporary door
// directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "game/game_startup.h"
#include "game/league_features.h"
#include "game/shell.h"
#include "gamedata/game_config.h"
#include "record_game.h"
#include "shell_temp_dir.h"
#include "support/door_harness.h"
#include "support/door_peek.h"
#include "tav_version.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Runs the shell's functions, or a whole call through runGame, against a scripted caller and
// sysop, then checks the bytes sent, the screen, and the files left in the door directory. Tests
// of single screens begin with startedCaller, which fills shell_ directly, while tests of start-up
// failures and sysop keys begin with startWholeCall. Keys are scheduled in fake seconds before the
// run, so a script has to answer the key waits it meets in order. The directory and shell_ outlive
// a harness, which lets one test make several calls on the same data.
const std::string kConfig = "\"Test BBS\"\r\n\"\"\r\n0\r\n3\r\n\"\"\r\n\"\"\r\n3\r\n";
const std::string kToday = "12-23-2026";  // the harness clock's date

class ShellFlow : public ShellTempDir {
 protected:
  void SetUp() override {
    ShellTempDir::SetUp();
    put("tavrel.cfg", kConfig);
  }
  // Ends the previous call before building the next; assigning the new harness straight away would
  // construct it while the old one still existed. References returned by an earlier start are dead
  // afterwards.
  DoorHarness& start(HarnessOptions options = {}) {
    harness_.reset();  // one call at a time: the runtime has one platform
    harness_ = std::make_unique<DoorHarness>(std::move(options));
    return *harness_;
  }
  // A call that runGame starts from the beginning: the door not yet started.
  DoorHarness& startWholeCall() {
    HarnessOptions options;
    options.init = false;
    return start(options);
  }
  // A caller who has already started up: configuration read, name settled.
  DoorHarness& startedCaller(const std::string& name = "Test Pilot") {
    // Start-up proper is skipped, so shell_ is filled by hand. The configuration is read from
    // tavrel.cfg at this point: a test that wants its own must write the file first, and one that
    // changes shell_.config must do so afterwards. The month code has to agree with kToday. The
    // caller's figures are not looked up here.
    DoorHarness& h = start();
    shell_.config = readGameConfig();
    shell_.playerName = name;
    shell_.monthCode = "12";
    return h;
  }
  // Flushes first, so that output still buffered in the door is included. The result covers the
  // whole call so far, not just what came since the last look.
  std::string sent() {
    testing::flushDoor();
    return harness_->line().sent();
  }
  bool screenHas(const std::string& text) {
    return harness_->dump().find(text) != std::string::npos;
  }

  std::unique_ptr<DoorHarness> harness_;
  ShellState shell_;  // what the shell holds for the call
};

TEST_F(ShellFlow, ACallerWithoutAnsiIsSentBackAfterEnter) {
  HarnessOptions options;
  options.graphics = 0;
  DoorHarness& h = start(options);
  // The two letters ahead of Enter show that other keys do not end the wait.
  h.line().type("xy\r");
  // True here, where the call is over; the local start-up test below expects false, because there
  // shellStartUp returns and the call goes on.
  EXPECT_TRUE(h.runUntilReturn([this] { shellStartUp(shell_); }));
  EXPECT_EQ(h.row(1), "Sorry, you need ANSI capabilities to run this door.");
  EXPECT_FALSE(exists("tavrel.lst"));  // refused before any file is touched
}

TEST_F(ShellFlow, LocalPlayAsksForTheNameInProperCase) {
  struct Case {
    const char* reason;
    const char* typed;
    const char* name;
  };
  // The 21 letters of the second case are cut after the 17th, q.
  const Case cases[] = {
      {"proper case after blanks, apostrophes and hyphens", "maRY o'neil-day\r", "Mary O'Neil-Day"},
      {"at most 17 characters", "abcdefghijklmnopqrstu\r", "Abcdefghijklmnopq"},
      {"an empty name is taken", "\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    HarnessOptions options;
    options.local = true;
    options.callerName = "Unknown";
    DoorHarness& h = start(options);
    // Local play has no line, so the name is typed on the sysop's keyboard, one key at a time.
    for (const char* p = c.typed; *p; ++p) h.sysop().press(std::string(1, *p));
    EXPECT_FALSE(h.runUntilReturn([this] { shellStartUp(shell_); }));
    EXPECT_EQ(shell_.playerName, c.name);
    EXPECT_EQ(doorTexts().statusCaller, std::string(c.name) + " of Here");
    // The added blanks fill up a short version number, and both sides are cut at 22 characters: 8
    // for " Tavrel " and 14 for the version and its padding.
    EXPECT_EQ(doorTexts().statusBanner.substr(0, 22),
              std::string(" Tavrel " TAV_VERSION "           ").substr(0, 22));
    EXPECT_EQ(doorTexts().statusBanner.substr(doorTexts().statusBanner.size() - 6), " (DOS)");
  }
}

TEST_F(ShellFlow, ARemoteNameLosesTrailingBlanksAndQuotes) {
  HarnessOptions options;
  // Double quotes enclose the text fields of the data files, so one inside a name would end its
  // field early; the name is kept with single quotes instead.
  options.callerName = "Jo \"Ace\" Bo   ";
  start(options);
  shellStartUp(shell_);
  EXPECT_EQ(shell_.playerName, "Jo 'Ace' Bo");
  EXPECT_EQ(doorTexts().statusCaller, "Jo 'Ace' Bo of Testville");
  EXPECT_EQ(get("tavrel.lst"), "\"12-23-2026\"\r\n\"12-23-2026\"\r\n");
}

TEST_F(ShellFlow, TheFirstStartOfAMonthSaysSoAndResets) {
  // The stored month is 11 and the harness clock stands in 12, which makes this the first start of
  // a new month. The player's record below must then go, leaving the two that open the score file.
  put("tavrel.lst", "\"11-30-2026\"\r\n");
  put("tavrel.sco",
      formatScoreFile(
          {newScoreRecords()[0], newScoreRecords()[1], {"Test Pilot", 500, 1, 4, "11-30-2026"}}));
  DoorHarness& h = start();
  shellStartUp(shell_);
  EXPECT_NE(sent().find("You appear to be the first this month to play. Resetting Game files....."),
            std::string::npos);
  EXPECT_EQ(readScoreFile().size(), 2u);
  // At the PC timer's 18.2 ticks a second, 36 ticks are about 1978 ms; the bound leaves a little
  // room.
  EXPECT_GE(h.clock.slept(), std::chrono::milliseconds(1900));  // the 36-tick pause
}

TEST_F(ShellFlow, TitleShowsTheCallersTurnsAndTheLeague) {
  DoorHarness& h = startedCaller();
  // The numbers in a player's record are pay, turns today and turns this month. One turn today out
  // of 3 leaves the 2 that the title announces.
  put("tavrel.sco",
      formatScoreFile(
          {newScoreRecords()[0], newScoreRecords()[1], {"Test Pilot", 500, 1, 20, kToday}}));
  // The title draws from shell_.figures, which startedCaller leaves alone, so they have to be
  // looked up first.
  shell_.figures = lookUpCaller("Test Pilot", kToday);
  showTitleScreen(shell_);
  // row() counts from 1 but substr from 0. The 32 characters start after 24 blanks, which centres
  // them in 80 columns.
  EXPECT_EQ(h.row(19).substr(24, 32), "You Have 2 More Turns Left Today");
  // 23rd at 3 a day: 69 owed, 20 played, 2 still open today.
  EXPECT_EQ(h.row(20).substr(23, 35), "You Have 47 Missed Turns To Make Up");
  EXPECT_EQ(h.row(9).find("InterBBS"), std::string::npos);

  put("IBBS.CFG", "x");
  // Five turns today exceed the limit of 3, which would give -2 if it were not held at 0. The 69
  // turns of the month equal 23 days at 3, so the line about missed turns disappears.
  shell_.figures = {5, 69};
  showTitleScreen(shell_);
  EXPECT_EQ(h.row(19).substr(24, 32), "You Have 0 More Turns Left Today");  // never negative
  EXPECT_EQ(h.row(20).find("Missed"), std::string::npos);
  EXPECT_NE(h.row(9).find("InterBBS Play is Active"), std::string::npos);
  // find gives an offset from 0 while cell() takes a column from 1, hence the + 1.
  EXPECT_EQ(h.cell(9, static_cast<int>(h.row(9).find("InterBBS")) + 1).attribute, 14);
}

// The block letters spell TAVREL: the third letter narrows to a point.
TEST_F(ShellFlow, TheTitlesThirdLetterIsAV) {
  DoorHarness& h = startedCaller();
  showTitleScreen(shell_);
  const std::string block = "\xdb\xdb";
  // Five rows, six cells wide: two strokes with a gap for three rows, then the strokes joined,
  // then a single stroke in the middle.
  const std::string v[5] = {block + "  " + block, block + "  " + block, block + "  " + block,
                            " " + block + block + " ", "  " + block + "  "};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(h.row(2 + r).substr(15, 6), v[r]);
  }
}

TEST_F(ShellFlow, TheMenuQuitsThroughTheTopTenAndTheLeagueBulletins) {
  DoorHarness& h = startedCaller();
  put("RAVAVAZ.ANS", "LEAGUE SCORES\r\n");
  put("ibbshof.ans", "HALL OF FAME\r\n");
  h.line().typeAt(1, "q");  // keys typed before the title are discarded
  // Three key waits follow the q: the top ten and the two league bulletins.
  h.line().typeAt(5, " ");
  h.line().typeAt(10, " ");
  h.line().typeAt(15, " ");
  EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
  const std::string bytes = sent();
  // The search leaves out the Q because a colour change stands between it and the rest of the
  // word.
  const auto quit = bytes.find("uit to Test BBS");  // after the hot letter's colour
  const auto top = bytes.find("Top Controllers for December");
  const auto scores = bytes.find("LEAGUE SCORES");
  const auto fame = bytes.find("HALL OF FAME");
  ASSERT_NE(quit, std::string::npos);
  ASSERT_NE(top, std::string::npos);
  ASSERT_NE(scores, std::string::npos);
  ASSERT_NE(fame, std::string::npos);
  EXPECT_LT(quit, top);
  EXPECT_LT(top, scores);
  EXPECT_LT(scores, fame);
  // Showing the top ten writes both bulletin files, although no game was recorded here.
  EXPECT_TRUE(exists("tavrel.ans"));
  EXPECT_TRUE(exists("tavrel.asc"));
}

TEST_F(ShellFlow, LeagueBulletinsThatExistAreShownEachWithAKeyWait) {
  struct Case {
    const char* reason;
    std::vector<const char*> files;
    std::vector<const char*> shown;
  };
  const Case cases[] = {
      {"the game's name wins over the utility's",
       {"TAVIBBS.ANS", "RAVAVAZ.ANS", "ibbshof.ans"},
       {"TAVIBBS.ANS", "ibbshof.ans"}},
      {"the utility's own name when the game's is absent", {"ravavaz.ans"}, {"ravavaz.ans"}},
      {"the hall of fame alone", {"IBBSHOF.ANS"}, {"IBBSHOF.ANS"}},
      {"nothing to show", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The cases share one directory, so files left by the case before would otherwise be shown
    // too.
    for (const char* name :
         {"TAVIBBS.ANS", "RAVAVAZ.ANS", "ravavaz.ans", "ibbshof.ans", "IBBSHOF.ANS"}) {
      remove(name);
    }
    // Each file holds its own name in angle brackets. That tells which file was shown, and
    // counting '<' afterwards reveals any additional one.
    for (const char* name : c.files) put(name, std::string("<") + name + ">\r\n");
    DoorHarness& h = startedCaller();
    for (std::size_t i = 0; i < c.shown.size(); ++i)
      h.line().typeAt(1.0 + static_cast<double>(i), "k");
    std::string lastKey;
    showLeagueBulletins(lastKey);
    const std::string bytes = sent();
    std::size_t from = 0;
    for (const char* name : c.shown) {
      // Searching on from the previous hit checks the order as well as the presence.
      from = bytes.find(std::string("<") + name + ">", from);
      EXPECT_NE(from, std::string::npos) << name;
    }
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '<'), std::ssize(c.shown));  // no other
    EXPECT_EQ(lastKey, c.shown.empty() ? "" : "k");
  }
}

TEST_F(ShellFlow, TheTopTenIsShownFromTheBaseNameOrTheWholeName) {
  struct Case {
    const char* reason;
    const char* configured;
    const char* shownFrom;  // the file the display reads
  };
  const Case cases[] = {
      {"another extension: shown from the base name with .ANS", "top10.bbs", "top10.ans"},
      {"no extension: shown as written", "topten", "topten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness& h = startedCaller();
    shell_.config.ansiBulletin = c.configured;
    // For top10.bbs the game writes the list under that name but the display reads top10.ans.
    // Different text placed there shows which of the two reached the caller; for topten both are
    // the same file, so nothing is placed.
    if (std::string(c.shownFrom) != c.configured) put(c.shownFrom, "<from the .ANS file>\r\n");
    h.line().typeAt(1, "t");
    h.line().typeAt(2, " ");
    h.line().typeAt(3, "q");
    h.line().typeAt(4, " ");
    EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
    EXPECT_TRUE(exists(c.configured));  // written under the configured name
    EXPECT_EQ(sent().find("Data file not found."), std::string::npos);
    const bool fromCopy = std::string(c.shownFrom) != c.configured;
    EXPECT_EQ(sent().find("<from the .ANS file>") != std::string::npos, fromCopy);
    EXPECT_EQ(sent().find("Top Controllers for December") != std::string::npos, !fromCopy);
  }
}

TEST_F(ShellFlow, TheDailyLimitRefusesAFourthGame) {
  DoorHarness& h = startedCaller();
  EXPECT_TRUE(dailyLimit(shell_));
  // These games go straight into the score file and shell_.figures stays as it was, so the refusal
  // shows that dailyLimit consults the records.
  for (int i = 0; i < 3; ++i) recordGame("Test Pilot", 100, kToday);
  h.line().type(" ");
  EXPECT_FALSE(dailyLimit(shell_));
  EXPECT_NE(h.row(12).find("Sorry, you've already taken all of your turns today."),
            std::string::npos);
  EXPECT_NE(h.row(13).find("Please try again tomorrow."), std::string::npos);
  EXPECT_NE(h.row(20).find("Press any key to continue."), std::string::npos);
  EXPECT_EQ(shell_.lastKey, " ");
}

TEST_F(ShellFlow, MakeUpWaitsForTodaysTurnsThenOffers) {
  DoorHarness& h = startedCaller();
  h.line().typeAt(1, "m");  // Make up, from the menu
  h.line().typeAt(5, "x");
  h.line().typeAt(10, "t");  // Top ten, then leave through Quit
  h.line().typeAt(15, " ");
  h.line().typeAt(20, "q");
  h.line().typeAt(25, " ");
  EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
  EXPECT_NE(sent().find("You must play today's turns before playing make up days."),
            std::string::npos);

  // The second call finds these three games in the same directory. Today's turns are now used up,
  // and 23 days at 3 turns make 69, less 3 played, which leaves the 66 offered.
  for (int i = 0; i < 3; ++i) recordGame("Test Pilot", 100, kToday);
  DoorHarness& next = startedCaller();
  next.line().typeAt(1, "m");
  next.line().typeAt(5, "n");  // declined: back to the title
  next.line().typeAt(10, "q");
  next.line().typeAt(15, " ");
  EXPECT_TRUE(next.runUntilReturn([this] { controlRoom(shell_); }));
  EXPECT_NE(sent().find("You have 66 turns to make up this month."), std::string::npos);
  EXPECT_NE(sent().find("Would you like to make one up now? (Y)es or (N)o"), std::string::npos);
  // Index 2 is the first player, after the two records that open the file. A count still at 3
  // shows that declining used no turn.
  EXPECT_EQ(readScoreFile()[2].monthTurns, 3);
}

TEST_F(ShellFlow, RecordingAGameShowsTheMonthlyPayAndRewritesTheBulletins) {
  DoorHarness& h = startedCaller();
  recordAGame(shell_, 300);  // the first game of the month shows no monthly pay
  // sent() accumulates over the call, so this absence has to be checked before the second game is
  // recorded; 300 and 50 then make the 350 below.
  EXPECT_EQ(sent().find("Your Monthly Pay Is"), std::string::npos);
  recordAGame(shell_, 50);
  EXPECT_NE(sent().find("Your Monthly Pay Is "), std::string::npos);
  EXPECT_NE(sent().find("$350"), std::string::npos);
  EXPECT_EQ(h.row(21).substr(35).find_first_not_of(' '), std::string::npos);  // pay lines wiped
  EXPECT_NE(get("tavrel.asc").find("1. Test Pilot" + std::string(15, ' ') + "$350"),
            std::string::npos);
}

TEST_F(ShellFlow, ALongBoardNameIsCutInTheMenuAndTheBoxStays) {
  const std::string name(70, 'B');
  // With 70 letters, a box centred around the whole name would start left of column 1, and the
  // minus sign sought below would turn up in the cursor move.
  put("tavrel.cfg", "\"" + name + "\"\r\n\"\"\r\n0\r\n3\r\n\"\"\r\n\"\"\r\n3\r\n");
  DoorHarness& h = startedCaller();
  h.line().typeAt(1, "q");
  h.line().typeAt(5, " ");
  EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
  const std::string bytes = sent();
  EXPECT_EQ(bytes.find("\x1b[10;-"), std::string::npos) << "no move off the screen";
  const auto quit = bytes.find("uit to " + std::string(63, 'B'));
  ASSERT_NE(quit, std::string::npos);
  // "uit to " takes 7 characters and the name 63, so this is the character right after the cut.
  // The search above would also succeed on an uncut name.
  EXPECT_NE(bytes[quit + 7 + 63], 'B') << "the name is cut at 63 characters";
  EXPECT_NE(bytes.find("\x1b[10;1H\xD5\xCD"), std::string::npos) << "the box from column 1";
}

TEST_F(ShellFlow, TheInstructionsReturnToTheTitleWithoutALookup) {
  DoorHarness& h = startedCaller();
  put("tavdoc.ans", "HOW TO PLAY\r\n");
  h.line().typeAt(1, "i");
  h.line().typeAt(5, " ");
  h.line().typeAt(10, "q");
  h.line().typeAt(15, " ");
  // The call ends only if the menu is back to take the q, so this also checks the return from the
  // instructions.
  EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
  EXPECT_NE(sent().find("HOW TO PLAY"), std::string::npos);
}

TEST_F(ShellFlow, AGameFromTheMenuIsRecordedAndAStrikeIsNot) {
  // A fixed seed gives the same aircraft on each run, so the scripted keys keep fitting the game.
  setenv("TAVREL_SEED", "12345", 1);
  DoorHarness& h = startedCaller();
  h.line().typeAt(1, "p");
  h.line().typeAt(2, "1");
  h.line().typeAt(3, "g");  // on strike in the preview: nothing recorded
  h.line().typeAt(5, "p");
  h.line().typeAt(6, "1");
  h.line().typeAt(7, "x");
  // With no command every aircraft flies on until the game ends; these keys
  // mean nothing to the radar and answer the ending's key wait.
  for (int t = 20; t <= 400; t += 20) h.line().typeAt(t, " ");
  h.line().typeAt(420, "q");
  h.line().typeAt(425, " ");
  EXPECT_TRUE(h.runUntilReturn([this] { controlRoom(shell_); }));
  // Done before the assertions, since a failing ASSERT leaves the test at once and the seed would
  // stay set for the tests after it.
  unsetenv("TAVREL_SEED");
  const auto records = readScoreFile();
  ASSERT_EQ(records.size(), 3u) << h.dump();
  // One turn today and one this month: had the strike been recorded as well, both would be 2.
  EXPECT_EQ(records[2], (PlayerRecord{"Test Pilot", 0, 1, 1, kToday}));
  EXPECT_NE(sent().find("GAME OVER!!!"), std::string::npos);
}

TEST_F(ShellFlow, AFailureShowsTheErrorScreenAndLogsTheCause) {
  // SetUp wrote this file; without it the start-up fails.
  remove("tavrel.cfg");
  DoorHarness& h = startWholeCall();
  EXPECT_EQ(runGame(h.call), 1);
  EXPECT_NE(h.dump().find("            E R R O R"), std::string::npos) << h.dump();
  const std::string log = get("tavrel.err");
  EXPECT_EQ(log.substr(0, 14), "12-23-2026 10:");
  EXPECT_NE(log.find("tavrel.cfg"), std::string::npos) << log;
}

// A damaged data file is named in tavrel.err with the record (its line) the
// game stopped at, after the error text the sysop knows.
TEST_F(ShellFlow, ADamagedDataFileIsNamedWithItsRecordInTheErrorLog) {
  // The two records that open a score file. They are records 1 and 2 in the messages below, so Ann
  // is record 3 and Bob record 4.
  const std::string headers =
      "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n\"All Time\",0,0,0,\"Nobody Yet\"\r\n";
  const std::string thisMonth = "\"" + kToday + "\"\r\n";
  struct Case {
    const char* reason;
    const char* file;
    std::string bytes;
    std::string logged;
  };
  // The record number is the line at which reading stopped: a configuration of six lines fails at
  // record 7. 99999 and 40000 both lie above 32767, the largest signed 16-bit number. Ann's record
  // lacks its fifth field, the date.
  const Case cases[] = {
      {"a configuration of six items", "tavrel.cfg",
       "\"Test BBS\"\r\n\"\"\r\n0\r\n3\r\n\"\"\r\n\"\"\r\n",
       "Error 62 Input past end of file: tavrel.cfg, record 7"},
      {"a base delay past 16 bits", "tavrel.cfg",
       "\"Test BBS\"\r\n\"\"\r\n0\r\n99999\r\n\"\"\r\n\"\"\r\n3\r\n",
       "Error 6 Overflow: tavrel.cfg, record 4: 99999"},
      {"an empty date file", "tavrel.lst", "",
       "Error 62 Input past end of file: tavrel.lst, record 1: no date"},
      {"a damaged date", "tavrel.lst", "\"\x13-5\"\r\n",
       "Error 13 Type mismatch: tavrel.lst, record 1: not a date mm-dd-yyyy: \"-5\""},
      {"a score file of one record", "tavrel.sco", "\"Last Month\",0,0,0,\"Nobody Yet\"\r\n",
       "Error 62 Input past end of file: tavrel.sco, record 2: the \"Last Month\" and \"All "
       "Time\" records open the file"},
      {"a player record cut short", "tavrel.sco", headers + "\"Ann\",10,1,1\r\n",
       "Error 62 Input past end of file: tavrel.sco, record 3"},
      {"a pay past 16 bits", "tavrel.sco",
       headers + "\"Ann\",10,1,1,\"" + kToday + "\"\r\n\"Bob\",40000,1,1,\"" + kToday + "\"\r\n",
       "Error 6 Overflow: tavrel.sco, record 4: 40000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Three sound files are written first and one is then overwritten, so a case has a single
    // damaged file. The old log is removed to leave this call's message alone in it.
    put("tavrel.cfg", kConfig);
    put("tavrel.lst", thisMonth);
    put("tavrel.sco", headers);
    put(c.file, c.bytes);
    remove("tavrel.err");
    DoorHarness& h = startWholeCall();
    EXPECT_EQ(runGame(h.call), 1);
    EXPECT_NE(h.dump().find("            E R R O R"), std::string::npos) << h.dump();
    const std::string log = get("tavrel.err");
    // The first 21 characters hold the time stamp. substr throws when its start lies past the end,
    // so min turns a missing or short log into an ordinary failure that prints the log.
    EXPECT_EQ(log.substr(std::min(log.size(), std::size_t{21})), c.logged + "\r\n") << log;
  }
}

// A hot key waiting when the door starts reaches the game once it can act on
// it, whatever moment of the start-up read it.
TEST_F(ShellFlow, ASysopKeyDuringStartUpIsActedOnNotLost) {
  struct Case {
    const char* reason;
    std::string key;
    bool chat;
  };
  const Case cases[] = {
      {"F10 waiting before the door starts opens the chat", kKeyF10, true},
      {"F1 waiting before the door starts ends the call", kKeyF1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness& h = startWholeCall();
    // Pressed before runGame starts the door, so the key is already waiting when start-up first
    // reads the keyboard.
    h.sysop().press(c.key);
    if (c.chat) {
      // Esc closes the chat, and F1 then ends the call at the menu, which would otherwise wait for
      // a key.
      h.sysop().pressAt(5, "\x1b");
      h.sysop().pressAt(10, kKeyF1);
    }
    EXPECT_EQ(runGame(h.call), 0);
    EXPECT_EQ(sent().find("THE SYSOP WISHES TO CHAT") != std::string::npos, c.chat);
    EXPECT_EQ(sent().find("Control Room") != std::string::npos, c.chat)
        << "after the chat the start-up goes on to the title and menu";
    EXPECT_FALSE(exists("tavrel.err"));
  }
}

TEST_F(ShellFlow, TheSysopsF1AndF2EndTheCallAtTheMenu) {
  struct Case {
    const char* reason;
    std::string key;
    bool hangsUp;
  };
  const Case cases[] = {
      {"F1 sends the caller back to the board", kKeyF1, false},
      {"F2 hangs up first", kKeyF2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness& h = startWholeCall();
    h.sysop().pressAt(5, c.key);
    EXPECT_EQ(runGame(h.call), 0);
    EXPECT_TRUE(exists("tavrel.sco"));  // it got as far as the title
    EXPECT_FALSE(exists("tavrel.err")) << get("tavrel.err");
    const auto& dtr = h.line().dtrCalls();
    // Hanging up shows as a call that lowers DTR, the modem control line; after F1 there must be
    // none.
    EXPECT_EQ(std::find(dtr.begin(), dtr.end(), false) != dtr.end(), c.hangsUp);
    EXPECT_TRUE(doorSettings().builtInChatBarred);  // the built-in chat stays barred
    // The 11 characters are the 8 of " Tavrel " and a version of 3, so the count depends on the
    // length of TAV_VERSION.
    EXPECT_EQ(doorTexts().statusBanner.substr(0, 11), " Tavrel " TAV_VERSION);
  }
}

}  // namespace
}  // namespace tav
