/*
 * Drives the set-up, hub and removal dialogues with scripted answers on a TestBoard, then checks
 * the files left in the board's directory and the text shown. Answers are taken strictly in prompt
 * order, so adding, dropping or moving a question shifts every answer after it. Written files are
 * compared byte for byte, CR LF line ends included, and some are read back through the readers so
 * that both sides keep to one format. Cases that share a test get a fresh board each, which keeps
 * one case's files and output out of the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver_test_board.h"
#include "ibbs/banners.h"
#include "ibbs/console.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/setup_commands.h"
#include "platform/failure.h"
#include "support/fake_clock.h"
#include "tav_version.h"

namespace tav {
namespace {

using testing::TestBoard;

// Every answer gets its newline, the last one too: {"a", "b"} becomes "a\nb\n". An entry without
// text is thus a bare Enter, which is not the same as input that has ended.
std::string lines(std::initializer_list<const char*> answers) {
  std::string text;
  for (const char* answer : answers) text += std::string(answer) + "\n";
  return text;
}

TEST(Setup, MemberAnswersEveryQuestion) {
  TestBoard board(lines({"TAVREL002", "1:3750/42", "TAVREL001", "1:205/333", "x", "",
                         "c",                                    // status asked until n, h or c
                         "c:\\fd\\net", "a,b", "c:\\fd\\files",  // a comma is refused
                         "st. louis-de o'hara", "oh",
                         "",  // Kill-File-Sent: empty is Y
                         "y"}));
  runSetup(board.run);
  EXPECT_EQ(board.read("ibbs.cfg"),
            "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nACRASH\r\nc:\\fd\\net\r\n"
            "c:\\fd\\files\r\nSt. Louis-De O'Hara OH\r\nY\r\n");
  EXPECT_TRUE(board.exists("ibbs"));
  const std::string out = board.out.str();
  EXPECT_NE(out.find(std::string(33, ' ') + "InterBBS Set-UP\n"), std::string::npos);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "plain console, no escapes";
}

// The netmail board's dialogue, prompt by prompt in its order, as the sysop
// sees it on a terminal (colours, no echo: the terminal echoes) and as an
// event script's log shows it (no escapes, each answer after its prompt).
TEST(Setup, NetmailDialogueIsTheScreenItAlwaysWas) {
  // Each sequence begins with 0, which resets the attributes, so the red that follows bright
  // yellow is not bright itself.
  const std::string lightBlue = "\x1b[0;1;34;40m", yellow = "\x1b[0;1;33;40m";
  const std::string red = "\x1b[0;31;40m", white = "\x1b[0;1;37;40m";
  // The order of the pairs is the order the dialogue must keep. Prompts are compared whole, with
  // their dots and the blank at the end.
  const std::pair<const char*, const char*> asked[] = {
      {"Your Game ID ( ex. TAVREL002  Get From Hub )...> ", "TAVREL002"},
      {"Your Network address ( ex. 1:3750/42 )..........> ", "1:3750/42"},
      {"Hub's Game ID ( ex. TAVREL001 ).................> ", "TAVREL001"},
      {"Hub's network address ( ex. 1:205/333 ).........> ", "1:205/333"},
      {"Status of packets? (N)ormal, (H)old or (C)rash..> ", "h"},
      {"Mailer's net directory ( ex. c:\\fd\\net )........> ", "/bbs/net"},
      {"Incoming Files directory ( ex. c:\\fd\\files )....> ", "/bbs/in"},
      {"Your City  ( ex. Riverton )....................> ", "riverton"},
      {"Your State Abbreviation ( ex. OH )..............> ", "oh"},
      {"If unsure, choose Y, but read the INTERBBS.DOC!.....(Y/n) ", "n"},
      {"Is the above information correct? (Y)es, (N)o > ", "y"},
  };
  const std::string title = std::string(26, ' ') + "TAVREL InterBBS Utility v" TAV_VERSION;
  const std::string heading = std::string(33, ' ') + "InterBBS Set-UP";
  const std::string kfsLine = "Does your mailer support the Kill-File-Sent flag.\n";
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "a terminal" : "a log");
    std::string answers, screen;
    // Only a terminal is cleared (ESC[2J) and sent to the top left corner (ESC[H). A log gets the
    // same text lines without them.
    if (colour) {
      screen = "\x1b[2J\x1b[H" + yellow + "\n" + title + "\n" + red + kMakerLine + "\n" + white +
               heading + "\n" + lightBlue + " \n";
    } else {
      screen = "\n" + title + "\n" + kMakerLine + "\n" + heading + "\n \n";
    }
    // Input and expected screen grow in the same pass, so an answer cannot drift away from its
    // prompt.
    for (const auto& [prompt, answer] : asked) {
      answers += std::string(answer) + "\n";
      // This explanation is printed text, not a question: it takes no answer and has to stand
      // before the prompt it belongs to.
      if (std::string_view(prompt).starts_with("If unsure")) screen += kfsLine;
      if (std::string_view(prompt).starts_with("Is the above"))
        screen += "\n" + (colour ? yellow : "");
      // On a terminal nothing follows the prompt, not even a line end, because the typed answer
      // and its Enter are echoed there. In the log the console adds both, as in "...> h\n".
      screen += prompt + (colour ? std::string() : std::string(answer) + "\n");
    }
    TestBoard board(answers);
    // The board lends its streams, clock and directory, but the console is built here because the
    // colour choice is made when it is constructed.
    Console console(board.out, board.in, board.clock, colour);
    RunContext run(board.clock, console, board.dir());
    runSetup(run);
    EXPECT_EQ(board.out.str(), screen);
    EXPECT_EQ(board.read("ibbs.cfg"),
              "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\n/bbs/net\r\n"
              "/bbs/in\r\nRiverton OH\r\nN\r\n")
        << "the nine lines";
  }
}

TEST(Setup, CoordinatorSkipsTheHubQuestions) {
  TestBoard board(lines({"TAVREL001", "1:1/1", "/bbs/net", "/bbs/in", "riverton", "oh", "N", "Y"}));
  runSetup(board.run);
  EXPECT_EQ(board.read("ibbs.cfg"),
            "TAVREL001\r\n1:1/1\r\n000\r\n1:150/1\r\nAHOLD\r\n/bbs/net\r\n/bbs/in\r\n"
            "Riverton OH\r\nN\r\n");
  EXPECT_EQ(board.out.str().find("Hub's Game ID"), std::string::npos);
}

TEST(Setup, ReadConfigurationBack) {
  TestBoard board(lines({"TAVREL002", "1:3750/42", "TAVREL001", "1:205/333", "h", "  net", "in",
                         "riverton", "oh", "n", "Y"}));
  runSetup(board.run);
  // The file was written as ibbs.cfg and is asked for as IBBS.CFG, so the reader has to find it
  // whatever the case of its name.
  const InterBbsConfig config = readInterBbsConfig(board.dir() + "IBBS.CFG");
  EXPECT_EQ(config.packetStatus, "AHOLD");
  EXPECT_EQ(config.netDirectory, "net") << "leading blanks are dropped";
  EXPECT_EQ(config.killFileSent, "N");
  EXPECT_EQ(config.mailerLink, MailerLink::kStoredNetmail);
}

// SETUP FLOW asks the same questions in the same order, the outbound in
// place of the net directory, and adds the tenth line; SETUP run again
// makes the board a netmail board once more, and SETUP FLOW a flow one.
TEST(Setup, FlowFilesAskForTheOutboundAndSwitchEitherWay) {
  const std::string flowAnswers = lines({"TAVREL003", "1:100/3", "TAVREL001", "1:100/1", "h",
                                         "/var/spool/ftn/out", "/bbs/in", "troy", "oh", "y", "Y"});
  // One input stream serves all three runs below, eleven answers each. A run that read one answer
  // too many or too few would spoil the next.
  TestBoard board(flowAnswers +
                  lines({"TAVREL003", "1:100/3", "TAVREL001", "1:100/1", "h", "/bbs/net", "/bbs/in",
                         "troy", "oh", "n", "Y"}) +
                  flowAnswers);
  const std::string nine = "TAVREL003\r\n1:100/3\r\nTAVREL001\r\n1:100/1\r\nAHOLD\r\n";
  runSetup(board.run, MailerLink::kFlowFiles);
  EXPECT_EQ(board.read("ibbs.cfg"),
            nine + "/var/spool/ftn/out\r\n/bbs/in\r\nTroy OH\r\nY\r\nFLOW\r\n");
  EXPECT_EQ(readInterBbsConfig(board.dir() + "ibbs.cfg").mailerLink, MailerLink::kFlowFiles);
  // Copied before the second run, since the board's output keeps growing and the netmail dialogue
  // would add the very "net directory" prompt that must be absent here.
  const std::string flowScreen = board.out.str();
  EXPECT_NE(flowScreen.find("Status of packets? (N)ormal, (H)old or (C)rash..> h\n"
                            "Mailer's outbound ( ex. /var/spool/ftn/out )....> /var/spool/ftn/out\n"
                            "Incoming Files directory ( ex. c:\\fd\\files )....> /bbs/in\n"),
            std::string::npos)
      << flowScreen;
  EXPECT_EQ(flowScreen.find("net directory"), std::string::npos);

  // Without a second argument the set-up is for netmail. It has to write the file anew with nine
  // lines, as a FLOW line left over would keep the board on flow files.
  runSetup(board.run);
  EXPECT_EQ(board.read("ibbs.cfg"), nine + "/bbs/net\r\n/bbs/in\r\nTroy OH\r\nN\r\n");
  EXPECT_EQ(readInterBbsConfig(board.dir() + "ibbs.cfg").mailerLink, MailerLink::kStoredNetmail);
  runSetup(board.run, MailerLink::kFlowFiles);
  EXPECT_EQ(readInterBbsConfig(board.dir() + "ibbs.cfg").mailerLink, MailerLink::kFlowFiles);
}

TEST(Setup, TenthLineChoosesTheMailerLink) {
  const std::string nine =
      "TAVREL003\r\n1:100/3\r\nTAVREL001\r\n1:100/1\r\nAHOLD\r\nout\r\nin\r\n"
      "Troy OH\r\nY\r\n";
  struct Case {
    std::string tail;
    MailerLink link;
    const char* why;
  } cases[] = {
      {"", MailerLink::kStoredNetmail, "a file of the earlier set-up: nine lines"},
      {"\r\n\r\n", MailerLink::kStoredNetmail, "blank lines after line 9"},
      {"\x1a", MailerLink::kStoredNetmail, "a DOS editor's Ctrl-Z"},
      {"NETMAIL\r\n", MailerLink::kStoredNetmail, "netmail said outright"},
      {"FLOW\r\n", MailerLink::kFlowFiles, "as SETUP writes it"},
      {"flow", MailerLink::kFlowFiles, "by hand, lower case, no line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard board;
    board.write("ibbs.cfg", nine + c.tail);
    EXPECT_EQ(readInterBbsConfig(board.dir() + "ibbs.cfg").mailerLink, c.link);
  }
  TestBoard board;
  // A word the reader does not know must fail rather than fall back to netmail. Reaching the line
  // after the call means that nothing was thrown, hence the explicit failure there.
  board.write("ibbs.cfg", nine + "BINKD\r\n");
  try {
    readInterBbsConfig(board.dir() + "ibbs.cfg");
    ADD_FAILURE() << "an unknown tenth line is read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.errorNumber(), kIllegalFunctionCall);
  }
}

TEST(Setup, WritesNothingUnlessConfirmed) {
  struct Case {
    std::string answers;
    const char* said;
    const char* why;
  } cases[] = {
      {lines({"TAVREL001", "1:1/1", "n", "i", "c", "s", "y", "N"}), "", "N to the confirmation"},
      {lines({"TAVREL001", "1:1/1", "n", "i", "c", "s", "y", "yes"}), "", "only y or Y confirms"},
      {lines({"TAVREL002", "1:1/2", "TAVREL001"}), "End of input", "input ends mid-dialogue"},
      {"", "End of input", "no input at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard board(c.answers);
    // An existing file shows more than a missing one would: opening it for writing before the
    // confirmation would already lose "old".
    board.write("ibbs.cfg", "old");
    runSetup(board.run);
    EXPECT_EQ(board.read("ibbs.cfg"), "old");
    EXPECT_NE(board.out.str().find(c.said), std::string::npos);
  }
}

// Leaves the hub menu. Scripts that return to the menu end with it; otherwise the run would stop
// at the end of input instead.
const char* const kMenuExit = "e";

TEST(SetupHub, AddsSystemsInOrder) {
  // The dialogue asks for code, name, address and status, while the file holds code, address, name
  // and status. The "q" is refused before "n" is taken, and the name with a comma is refused
  // before "Fourth".
  TestBoard board(lines({"a", "003", "Third Board", "1:205/3", "q", "n",  // status asked again
                         "A", "004", "Fourth, Board", "Fourth", "1:205/4", "C", kMenuExit}));
  runSetupHub(board.run);
  EXPECT_EQ(board.read("ibbshub.cfg"),
            "\"003\",\"1:205/3\",\"Third Board\",\"ANORM\"\r\n"
            "\"004\",\"1:205/4\",\"Fourth\",\"ACRASH\"\r\n");
  const auto systems = readDownlinks(board.run.hubConfigFile);
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_EQ(systems[1].bbsName, "Fourth");
}

TEST(SetupHub, ViewListsTwoPerRow) {
  // The answer after "v" satisfies the key prompt that follows the list; without it the prompt
  // would swallow the menu exit.
  TestBoard board(lines({"v", "", kMenuExit}));
  board.write("ibbshub.cfg",
              "\"003\",\"1:205/3\",\"Third Board\",\"ANORM\"\r\n"
              "\"004\",\"1:205/4\",\"Fourth Board\",\"AHOLD\"\r\n"
              "\"005\",\"1:205/5\",\"Fifth Board\",\"AHOLD\"\r\n");
  runSetupHub(board.run);
  const std::string out = board.out.str();
  // A left-hand entry fills 39 columns: "003   Third Board" takes 17 and 22 blanks follow, so the
  // right-hand one starts after 5 + 39 = 44 columns.
  const std::string first =
      "     003   Third Board" + std::string(22, ' ') + "004   Fourth Board\n";
  EXPECT_NE(out.find("\n" + first), std::string::npos) << out;
  EXPECT_NE(out.find("\n     005   Fifth Board\n"), std::string::npos) << "an odd last system";
  EXPECT_NE(out.find(std::string(24, ' ') + "Press any key to continue"), std::string::npos);
}

TEST(SetupHub, RemovesByExactCode) {
  // The two records of 003 are kept apart by 004, so removal that stopped at the first match, or
  // took only neighbouring ones, would leave the last behind.
  const std::string table =
      "\"003\",\"1:205/3\",\"Third\",\"ANORM\"\r\n"
      "\"004\",\"1:205/4\",\"Fourth\",\"AHOLD\"\r\n"
      "\"003\",\"1:205/9\",\"Again\",\"AHOLD\"\r\n";
  struct Case {
    const char* code;
    std::string after;
    const char* why;
  } cases[] = {
      {"003", "\"004\",\"1:205/4\",\"Fourth\",\"AHOLD\"\r\n", "every record of the code goes"},
      {"3", table, "the comparison is exact"},
      {"x", table, "x leaves the list alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard board(lines({"r", c.code, kMenuExit}));
    board.write("ibbshub.cfg", table);
    runSetupHub(board.run);
    EXPECT_EQ(board.read("ibbshub.cfg"), c.after);
  }
}

TEST(SetupHub, RemovingTheOnlySystemLeavesAHub) {
  TestBoard board(lines({"R", "003", "v", "", kMenuExit}));
  board.write("ibbshub.cfg", "\"003\",\"1:205/3\",\"Third\",\"ANORM\"\r\n");
  runSetupHub(board.run);
  EXPECT_EQ(board.read("ibbshub.cfg"), "");
  // An empty table still makes the board a hub, so removal must leave the file in place at zero
  // length. The "v" in the script then lists nothing instead of reporting missing systems.
  EXPECT_TRUE(isHub(board.run));
  EXPECT_EQ(board.out.str().find("There are no systems"), std::string::npos);
}

TEST(SetupHub, MissingTableIsReported) {
  for (const char* choice : {"v", "r"}) {
    SCOPED_TRACE(choice);
    TestBoard board(lines({choice, kMenuExit}));
    runSetupHub(board.run);
    EXPECT_NE(board.out.str().find(std::string(17, ' ') +
                                   "There are no systems configured as your nodes"),
              std::string::npos);
    // A second clock works out how long 40 ticks last, about 2.2 seconds, so the comparison has
    // the same rounding as the board's clock.
    FakeClock reference;
    reference.pauseTicks(40);
    EXPECT_EQ(board.clock.slept(), reference.slept());
    EXPECT_FALSE(board.exists("ibbshub.cfg"));
  }
}

TEST(SetupHub, EndOfInputDuringAddWritesNothing) {
  // Input ends at the address, after code and name. The record may be written only once it is
  // complete, and the run has to return although the menu exit never came.
  TestBoard board(lines({"a", "003", "Third"}));
  runSetupHub(board.run);
  EXPECT_FALSE(board.exists("ibbshub.cfg"));
  EXPECT_NE(board.out.str().find("End of input"), std::string::npos);
}

TEST(Remove, DeletesTheConfigurationOnlyWhenConfirmed) {
  struct Case {
    std::string answer;
    bool removed;
    const char* why;
  } cases[] = {
      {"y\n", true, "y confirms"},
      {"Y\n", true, "Y confirms"},
      {"n\n", false, "n keeps everything"},
      {"yes\n", false, "only y or Y confirm"},
      {"", false, "end of input removes nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestBoard board(c.answer);
    // The first three names are what removal takes; the other four must outlive even a confirmed
    // one.
    for (const char* name : {"ibbs.cfg", "ibbshub.cfg", "ravavaz.ans", "IBBSHOF.ANS", "lstibbs.dat",
                             "ravavaz.log", "ibbs/RAVAVAZ.dat"}) {
      board.write(name, "x");
    }
    runRemove(board.run);
    EXPECT_EQ(board.exists("ibbs.cfg"), !c.removed);
    EXPECT_EQ(board.exists("ibbshub.cfg"), !c.removed);
    EXPECT_EQ(board.exists("ravavaz.ans"), !c.removed) << "found whatever its case";
    for (const char* kept : {"IBBSHOF.ANS", "lstibbs.dat", "ravavaz.log", "ibbs/RAVAVAZ.dat"}) {
      EXPECT_TRUE(board.exists(kept)) << kept;
    }
  }
}

}  // namespace
}  // namespace tav
