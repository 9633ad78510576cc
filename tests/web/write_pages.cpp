// Writes the web pages for `make test-web` as the programs write them: the
// top ten after games of callers with hostile names, and the league page of
// an INBOUND run, once with hostile names from other boards and once for a
// league of 999 boards of 100 players. Beside each page, <page>.rows holds
// the rows its tables must show, a line a row, the cells split by tabs.
// Usage: web_write_pages <directory>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/player_records.h"
#include "gamedata/game_config.h"
#include "support/league_board.h"
#include "support/temp_dir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Binary mode keeps line ends and CP437 or UTF-8 bytes as they are. The stream is a temporary, so
// the file is flushed and closed when the statement ends.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A block per table: "#<id>", then its rows.
void writeRows(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, Rows>>& tables) {
  // A tab goes before every cell but the first, so {"1", "Ann"} becomes "1\tAnn\n". Nothing is
  // escaped: a cell with a tab or line end in it would be read back as more cells or rows.
  std::string out;
  for (const auto& [id, rows] : tables) {
    out += "#" + id + "\n";
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
      out += "\n";
    }
  }
  writeFile(path, out);
}

// recordGameWithBulletins is given no directory and the page is picked up as plain "tavrel.htm",
// so the games are played out with a temporary directory as the working directory.
void topTen(const std::filesystem::path& out) {
  const tav::testing::TempDir dir("tavrel-web-");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  tav::GameConfig config;
  config.bbsName = "Night <Owl> & \"Friends\" BBS";
  config.webPages = true;
  // Pay falls from game to game, so the order here is also the expected ranking. The eleventh,
  // with 50, must drop off a table of ten.
  const std::vector<std::pair<std::string, int>> games = {
      {"<script>document.title='pwned'</script>", 900},
      {"'><img src=http://example.com/x.png onerror=document.title=1>", 800},
      {"&amp; Sons", 700},
      {"J\x81rgen \x8e"
       "dler",
       600},
      {"Eve\x1b[5m\x07 Blink", 500},
      {"Ann Lee", 400},
      {"Bo Ray", 300},
      {"Cy Dunn", 200},
      {"Di Fox", 150},
      {"Ed Gray", 100},
      {"Out Of Ten", 50}};
  for (const auto& [name, pay] : games)
    tav::recordGameWithBulletins(name, pay, "12-10-2026", config, "12");
  std::filesystem::copy_file("tavrel.htm", out / "top-ten.htm",
                             std::filesystem::copy_options::overwrite_existing);
  // Put back before dir goes out of scope, so the process does not stay in the temporary directory
  // and the league pages start from the original one.
  std::filesystem::current_path(previous);
  // The rows hold the text a reader sees, not HTML: markup stays as typed, CP437 letters become
  // UTF-8, and the ESC and BEL in Eve's name are gone. They are spelled out here instead of being
  // computed with htmlText, so a mistake there cannot hide itself.
  writeRows(out / "top-ten.htm.rows",
            {{"top-ten",
              {{"1", "<script>document.title='pwned'</script>", "$900"},
               {"2", "'><img src=http://example.com/x.png onerror=document.title=1>", "$800"},
               {"3", "&amp; Sons", "$700"},
               {"4",
                "J\xc3\xbcrgen \xc3\x84"
                "dler",
                "$600"},
               {"5", "Eve[5m Blink", "$500"},
               {"6", "Ann Lee", "$400"},
               {"7", "Bo Ray", "$300"},
               {"8", "Cy Dunn", "$200"},
               {"9", "Di Fox", "$150"},
               {"10", "Ed Gray", "$100"}}}});
}

// Text fields are quoted, the score is bare and the line ends in CR LF: "Nobody",0,"Tower","Dayton
// OH". Quotes inside a field are not escaped, so the arguments must have none.
std::string scoreLine(const std::string& name, int score, const std::string& bbs,
                      const std::string& location) {
  return "\"" + name + "\"," + std::to_string(score) + ",\"" + bbs + "\",\"" + location + "\"\r\n";
}

// Sets up a board in its own temporary root, runs INBOUND over the two files put under in/, and
// saves the resulting page beside the rows expected of it. The config and both input files must be
// in place before the run, and the page can be read only after it.
void league(const std::filesystem::path& out, const std::string& page, const std::string& list,
            const Rows& standings, const std::string& hallOfFame, const Rows& hallRows) {
  const tav::testing::TempRoot root;
  tav::testing::LeagueBoard board(root.dir(), tav::testing::memberThree());
  board.write("TAVREL.cfg", board.read("TAVREL.cfg") + "Y\r\n");
  board.write("in/TR7003.DAT", list);
  board.write("in/SHOF003.DAT", hallOfFame);
  // The run is given a fixed moment, so it does not depend on the day the tool is used.
  board.run("INBOUND", {2026, 12, 23, 13, 5, 0, 0});
  writeFile(out / page, board.read("ravavaz.htm"));
  writeRows(out / (page + ".rows"), {{"standings", standings}, {"hall-of-fame", hallRows}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: web_write_pages <directory>\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  // Must come before the first page, as opening a file for writing does not create its directory.
  // A directory that already exists is no error.
  std::filesystem::create_directories(out);
  // The top ten page is dated by the door's clock: a door without a
  // platform reads the wall clock.
  tav::Door door;
  // A named local, so it lasts until main returns and covers the league runs as well as topTen.
  const tav::DoorInUse inUse(door);
  topTen(out);

  const std::string hostileHall =
      "\"11/2026\",\"<b onmouseover=alert(1)>Ace</b>\",900,\"Runway Three\",\"Troy OH\"\r\n"
      "\"10/2026\",\"M\x94ller\",800,\"Tower & Co\",\"K\x94ln\"\r\n";
  const Rows hostileHallRows = {
      {"11/2026", "<b onmouseover=alert(1)>Ace</b>", "900", "Runway Three", "Troy OH"},
      {"10/2026", "M\xc3\xb6ller", "800", "Tower & Co", "K\xc3\xb6ln"}};
  // Nobody's score of 0 stands before Jürgen's 700 in the list but is missing from the expected
  // rows, so a zero score must neither show nor use up a rank: Jürgen is third. The location
  // "&amp;" must show as those five characters.
  league(out, "league.htm",
         scoreLine("<script>document.title='pwned'</script>", 900, "Runway Three", "Troy OH") +
             scoreLine("<img src=http://example.com/x.png onerror=document.title=1>", 800,
                       "<i>Evil</i> BBS", "&amp;") +
             scoreLine("Nobody", 0, "Tower", "Dayton OH") +
             scoreLine("J\x81rgen", 700, "Tower", "Dayton OH"),
         {{"1", "<script>document.title='pwned'</script>", "900", "Runway Three", "Troy OH"},
          {"2", "<img src=http://example.com/x.png onerror=document.title=1>", "800",
           "<i>Evil</i> BBS", "&amp;"},
          {"3", "J\xc3\xbcrgen", "700", "Tower", "Dayton OH"}},
         hostileHall, hostileHallRows);

  std::string big;
  Rows bigRows;
  for (int b = 1; b <= 999; ++b) {
    for (int p = 0; p < 100; ++p) {
      // Integer division gives neighbours equal scores: players 0 to 3 of board 1 all get 31975,
      // the next four 31974. Scores never rise along the list, so it is already in rank order and
      // ties are expected to keep list order. The last player gets 32000 - 99999 / 4 = 7001, well
      // above the zero that is left out.
      const int score = 32000 - (b * 100 + p) / 4;
      const std::string name = "Player " + std::to_string(b) + "-" + std::to_string(p);
      const std::string bbs = "Board " + std::to_string(b);
      big += scoreLine(name, score, bbs, "City " + std::to_string(b));
      // The page is expected to stop at 300 standings, which is boards 1 to 3 in full, though the
      // list has 99900 lines. The rank is the size before the push plus one.
      if (bigRows.size() < 300)
        bigRows.push_back({std::to_string(bigRows.size() + 1), name, std::to_string(score), bbs,
                           "City " + std::to_string(b)});
    }
  }
  league(out, "big-league.htm", big, bigRows, hostileHall, hostileHallRows);
  std::cout << out.string() << ": top-ten.htm league.htm big-league.htm\n";
  return 0;
}
