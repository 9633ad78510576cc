// A small league whose every written byte is kept in a golden transcript:
// the coordinator 001 with a regional hub 002 (members 003 and 004) and the
// members 005 to 008 below it, run over days 2 to 4 of a month (candidates,
// stored copies, a downlink with the wrong turns per day, the hall of fame).
// After each run the board's whole directory, stored messages included, goes
// into the transcript, so any change to what the utility writes shows here.
// TAV_WRITE_GOLDEN=1 writes the transcript anew instead of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "support/league_board.h"
#include "support/test_mailer.h"

namespace tav::testing {
namespace {

namespace fs = std::filesystem;

const std::string kGolden = std::string(TAV_SOURCE_DIR) + "/tests/ibbs/golden_league.txt";

// Printable bytes as they are, the rest as \xHH; a line break after each LF
// so the transcript reads and diffs as text.
std::string escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      text += c;
    } else if (c == '\\') {
      text += "\\\\";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      text += hex;
      if (c == '\n') text += '\n';
    }
  }
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class GoldenLeague {
 public:
  GoldenLeague() {
    add({"001",
         "1:100/1",
         "1:150/1",
         "Control Tower BBS",
         "Dayton OH",
         "3",
         "Y",
         "ANORM",
         {{"002", "1:100/2", "Regional Radar", "AHOLD"},
          {"005", "1:100/5", "Five", "ANORM"},
          {"006", "1:100/6", "Six", "ACRASH"},
          {"007", "1:100/7", "Seven", "AHOLD"},
          {"008", "1:100/8", "Eight", "ANORM"}}});
    add(regionalHub("ANORM", {{"003", "1:100/3", "Runway Three", "ACRASH"},
                              {"004", "1:100/4", "Approach", "ANORM"}}));
    add(memberThree());
    add({"004", "1:100/4", "1:100/2", "Approach Four", "Piqua OH", "3", "Y", "AHOLD"});
    add({"005", "1:100/5", "1:100/1", "Final Five", "Lima OH"});
    add({"006", "1:100/6", "1:100/1", "Sixth Sense BBS With A Long Name", "Springfield Ohio USA"});
    add({"007", "1:100/7", "1:100/1", "Lucky Seven", "Ada OH", "03"});  // refused: "03"
    add({"008", "1:100/8", "1:100/1", "Eight Bits", "Kent OH", "3", "N"});
    // Day 0: the once-a-day gate of the Kill-File-Sent "N" board lets its
    // first run pass.
    boards_.at("008")->write("lstibbs.dat", std::string(4, '\0'));
    int n = 0;
    for (const auto& [code, board] : boards_) {
      std::vector<Player> players;
      for (int i = 0; i < 4; ++i, ++n) {
        // Ties across boards, a zero score, a comma and a long name.
        const int pay = i == 3 ? 0 : 100 * ((n * 7) % 9 + 1);
        players.push_back(
            {(i == 1 ? "Pilot, No. " : "Pilot With A Long Name ") + std::to_string(n), pay});
      }
      board->writeGame(players, "12-01-2026", {"Best Of November " + code, 500 + n},
                       {"Ever", 3000});
      // What the game's roll-over left on the 1st.
      board->write("lasthigh.net", "\"Last Month\",0," + std::to_string(500 + n) +
                                       ",0,\"Best Of November " + code + "\"\r\n");
    }
  }

  void add(BoardSetup setup) {
    auto created = std::make_unique<LeagueBoard>(root_.dir(), std::move(setup));
    mailer_.addBoard(created->setup().address, created->netDir(), created->inDir());
    boards_[created->setup().code] = std::move(created);
  }

  void run(const std::string& code, const std::string& command, int day, int minute) {
    const LeagueBoard& b = *boards_.at(code);
    const std::string said = b.run(command, {2026, 12, day, 10, minute, 0, 0});
    transcript_ += "#### " + code + " " + command + " 12/" + std::to_string(day) + "\n";
    transcript_ += "said: " + escaped(said) + "\n";
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(b.dir())) {
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), b.dir()).string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string bytes = replaced(b.read(name), root_.dir(), "/ROOT/");
      transcript_ += "== " + name + " (" + std::to_string(bytes.size()) + ")\n";
      transcript_ += escaped(bytes) + "\n";
    }
    for (const Delivery& delivery : mailer_.deliverAll()) {
      transcript_ += "-> " + delivery.from + " " + delivery.to + " " + delivery.subject + " " +
                     delivery.fileName + "\n";
    }
  }

  void day(int day) {
    int minute = 0;
    for (const char* code : {"003", "004", "005", "006", "007", "008", "002", "001"})
      run(code, "BOTH", day, minute++);
    for (const char* code : {"002", "003", "004", "005", "006", "007", "008"})
      run(code, "INBOUND", day, minute++);
  }

  const LeagueBoard& board(const std::string& code) { return *boards_.at(code); }
  const std::string& transcript() const { return transcript_; }

 private:
  TempRoot root_;
  TestMailer mailer_;
  std::map<std::string, std::unique_ptr<LeagueBoard>> boards_;
  std::string transcript_;
};

TEST(GoldenLeague, EveryFileIsWhatTheLeagueAlwaysWrote) {
  GoldenLeague league;
  for (int day : {2, 3, 4}) {
    // Someone played on between the runs of the 2nd and the 3rd.
    if (day == 3) {
      league.board("005").writeGame({{"Late Lander", 2700}}, "12-03-2026",
                                    {"Best Of November 005", 504}, {"Ever", 3000});
    }
    league.day(day);
  }
  // The league did what it is for: the hall of fame reached every board.
  EXPECT_NE(league.board("004").read("IBBSHOF.ANS").find("11/2026"), std::string::npos);
  EXPECT_NE(league.board("008").read("RAVAVAZ.ANS").find("Late Lander"), std::string::npos);
  if (std::getenv("TAV_WRITE_GOLDEN") != nullptr) {
    std::ofstream(kGolden, std::ios::binary) << league.transcript();
    GTEST_SKIP() << "wrote " << kGolden;
  }
  const std::string golden = readAll(kGolden);
  ASSERT_FALSE(golden.empty()) << kGolden << " is missing";
  if (league.transcript() == golden) return;
  // The first line that differs, for the reader.
  const std::vector<std::string> want = linesOf(golden), got = linesOf(league.transcript());
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  ADD_FAILURE() << "transcript differs at line " << i + 1
                << "\nwant: " << (i < want.size() ? want[i] : "(end)")
                << "\n got: " << (i < got.size() ? got[i] : "(end)");
}

}  // namespace
}  // namespace tav::testing
