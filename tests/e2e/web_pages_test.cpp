// The web pages as the built programs write them with line 8 of tavrel.cfg
// set: a caller's game rewrites tavrel.htm with the bulletins, the top ten
// on the way out again, and tavibbs INBOUND writes ravavaz.htm. The pages
// are read with the tests' strict HTML reader.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "game_call.h"
#include "support/html_checker.h"
#include "support/sample_drop_files.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::Transport;
namespace fs = std::filesystem;

// Limits the wait for a game that ends by itself: after the speed choice the test sends no key
// until GAME OVER shows.
constexpr auto kGameWait = 90s;

// The local date as MM-DD-YYYY, ten characters and the terminating null, which fits the 16 bytes.
std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));
  return text;
}

// Binary mode keeps the CR LF as given. The temporary stream closes at the end of the statement,
// so the bytes are in the file before a program is started on it.
void append(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// The top ten the page must show for the score file as it stands: the
// players by month pay, best first (equal pays in file order), each name
// once, none with 0; the one CP437 letter of the names below as Unicode.
std::vector<std::vector<std::string>> expectedTopTen(const DoorDirectory& dir) {
  auto records = dir.records("tavrel.sco");
  std::vector<std::pair<std::string, int>> players;
  // Records 0 and 1 are the "Last Month" and "All Time" lines, not players, so the players start
  // at index 2.
  for (std::size_t i = 2; i < records.size(); ++i) {
    const std::string& name = records[i][0];
    // atoi gives 0 for text that is no number, and the test for pay above 0 below then drops that
    // record.
    const int pay = std::atoi(records[i][1].c_str());
    const bool listed =
        std::any_of(players.begin(), players.end(), [&](const auto& p) { return p.first == name; });
    // A name counts from its first record with pay: a record with 0 is not added, so a later one
    // of the same name can still be.
    if (pay > 0 && !listed) players.emplace_back(name, pay);
  }
  // The sort must be stable, or players with equal pay could lose their file order and the
  // comparison with the page would be down to chance.
  std::stable_sort(players.begin(), players.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < players.size() && i < 10; ++i) {
    std::string name = players[i].first;
    // Byte 0x81 is u-umlaut in CP437 and becomes the two UTF-8 bytes C3 BC. One replacement is
    // enough, since no name used here holds the letter twice.
    if (const auto at = name.find('\x81'); at != std::string::npos) name.replace(at, 1, "\xc3\xbc");
    // A row is rank, name and pay with a dollar sign: the player first in order with 300 gives
    // "1", the name, "$300".
    rows.push_back({std::to_string(i + 1), name, "$" + std::to_string(players[i].second)});
  }
  return rows;
}

// Compares the page with the score file as it is on disk at that moment, so the test need not know
// what the caller earned. `when` tells the two uses apart in a failure message.
void expectTopTenPage(const DoorDirectory& dir, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_TRUE(dir.has("tavrel.htm"));
  const tav::testing::HtmlCheck check = tav::testing::checkHtml(dir.read("tavrel.htm"));
  // Comparing with an empty list, rather than asking for emptiness, prints the checker's messages
  // on a failure.
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  // The cells are compared as the reader's text, so a name such as <script>alert(1)</script>
  // matches only if the page wrote it escaped.
  EXPECT_EQ(tav::testing::tableRows(check.document, "top-ten"), expectedTopTen(dir));
  EXPECT_NE(check.document.textContent().find("My Linux BBS"), std::string::npos);
}

TEST(WebPages, ACallersGameWritesTheTopTenPage) {
  DoorDirectory dir;
  append(dir.path() / "tavrel.cfg", "Y\r\n");
  const std::string date = today();
  // Today's date in tavrel.lst keeps the start from being taken for a new month, which would reset
  // the game files and lose the scores seeded below.
  std::ofstream(dir.path() / "tavrel.lst", std::ios::binary)
      << "\"" << date << "\"\r\n\"" << date << "\"\r\n";
  // The two heading records come first, as expectedTopTen() skips them. The names carry markup and
  // a CP437 letter on purpose, to try the page's escaping and its conversion to Unicode.
  std::ofstream(dir.path() / "tavrel.sco", std::ios::binary)
      << "\"Last Month\",0,500,0,\"<b>Old</b>\"\r\n\"All Time\",0,900,0,\"Ace & Co\"\r\n"
      << "\"<script>alert(1)</script>\",300,1,1,\"" << date << "\"\r\n"
      << "\"J\x81rgen\",200,1,1,\"" << date << "\"\r\n";
  // The call starts after the files above are in place, since the program reads them from the door
  // directory.
  Call call(dir, Transport::stdio, dir.writeDropFile("DOOR.SYS", tav::testing::sampleDoorSys()));
  ASSERT_TRUE(call.waitFor("Control Room")) << call.terminal().dump();
  EXPECT_FALSE(dir.has("tavrel.htm")) << "nothing is written before a game or the top ten";
  call.type("P");
  ASSERT_TRUE(call.waitFor("At which level would you like to play")) << call.terminal().dump();
  call.type("1");
  ASSERT_TRUE(call.waitFor("Press X to Start Game.")) << call.terminal().dump();
  call.type("X");
  // Waits until the prompt has gone, so that the S reaches the running game and not the prompt.
  ASSERT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("Press X to Start Game."); }));
  call.type("S");
  ASSERT_TRUE(call.waitFor("Enter new speed setting.")) << call.terminal().dump();
  call.type("4");
  ASSERT_TRUE(call.waitFor("GAME OVER!!!", kGameWait)) << call.terminal().dump();
  ASSERT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
  call.type(" ");
  ASSERT_TRUE(call.waitFor("Control Room")) << call.terminal().dump();
  // Without the caller's own record the page check would compare the seeded players alone and
  // prove nothing about this game.
  ASSERT_TRUE(dir.scoreOf("Jane Caller")) << dir.read("tavrel.sco");
  expectTopTenPage(dir, "after the game");
  // Leaving shows the top ten and waits for a key before the program ends.
  call.type("Q");
  ASSERT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
  call.type(" ");
  int status = -1;
  ASSERT_TRUE(call.ends(15s, &status)) << call.terminal().dump();
  expectTopTenPage(dir, "after the top ten on the way out");
}

TEST(WebPages, ALeagueRunWritesTheLeaguePage) {
  const tav::testing::TempDir temp("tavibbs-web-");
  const fs::path dir = temp.path();
  // The link puts the program beside its data under the temporary directory, while the binary
  // stays in the build tree.
  fs::create_symlink(TAV_BINARY_DIR "/tavibbs", dir / "tavibbs");
  fs::create_directories(dir / "net");
  fs::create_directories(dir / "in");
  fs::copy(TAV_SOURCE_DIR "/data/tavrel.cfg", dir / "tavrel.cfg");
  append(dir / "tavrel.cfg", "Y\r\n");
  // The two folders are written as full paths because the run below starts from the root
  // directory.
  std::ofstream(dir / "ibbs.cfg", std::ios::binary)
      << "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nANORM\r\n"
      << (dir / "net").string() << "\r\n"
      << (dir / "in").string() << "\r\nRiverton OH\r\nY\r\n";
  // Fields are name, pay, board and town. Byte 0x94 is o-umlaut in CP437, so the town must come
  // out on the page with the UTF-8 bytes C3 B6.
  std::ofstream(dir / "in" / "TR7002.DAT", std::ios::binary)
      << "\"<img src=x onerror=alert(1)>\",900,\"Far <BBS>\",\"K\x94ln\"\r\n"
      << "\"Sam\",800,\"My Linux BBS\",\"Riverton OH\"\r\n";
  std::ofstream(dir / "in" / "SHOF002.DAT", std::ios::binary)
      << "\"11/2026\",\"Ace\",950,\"Far <BBS>\",\"K\x94ln\"\r\n";
  // Starting from / shows that the files are found through the path the program was called by, not
  // through the current directory.
  const std::string command = "cd / && '" + (dir / "tavibbs").string() + "' INBOUND > '" +
                              (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, hence the macros. A result of -1, when no
  // shell could be started, fails WIFEXITED too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream page(dir / "ravavaz.htm", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  const tav::testing::HtmlCheck check = tav::testing::checkHtml(bytes);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  // The standings run from the best pay down, and unlike the top ten they show the pay without a
  // dollar sign.
  EXPECT_EQ(tav::testing::tableRows(check.document, "standings"),
            (std::vector<std::vector<std::string>>{
                {"1", "<img src=x onerror=alert(1)>", "900", "Far <BBS>", "K\xc3\xb6ln"},
                {"2", "Sam", "800", "My Linux BBS", "Riverton OH"}}));
  EXPECT_EQ(tav::testing::tableRows(check.document, "hall-of-fame"),
            (std::vector<std::vector<std::string>>{
                {"11/2026", "Ace", "950", "Far <BBS>", "K\xc3\xb6ln"}}));
  // The ANSI bulletin must still be written when the web page is switched on.
  EXPECT_TRUE(fs::exists(dir / "RAVAVAZ.ANS"));
}

}  // namespace
