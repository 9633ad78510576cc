/*
 * Lays out a league board as a directory of its own and runs the inter-BBS driver in it, in this
 * process. The constructor writes the configuration files, writeGame the score files, and run()
 * executes one command at a chosen time. Nothing but the files carries over from one run to the
 * next, so a test arranges and inspects a board through write(), read() and exists().
 */
#include "league_board.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "ibbs/console.h"
#include "ibbs/driver.h"
#include "ibbs/error_reporter.h"
#include "ibbs/run_context.h"
#include "records/record_writer.h"
#include "support/fake_clock.h"

namespace tav::testing {

BoardSetup memberThree() {
  return {.code = "003",
          .address = "1:100/3",
          .hubAddress = "1:100/2",
          .bbsName = "Runway Three",
          .location = "Troy OH"};
}

// Its address is the hub address of memberThree(), so the two boards form a link.
BoardSetup regionalHub(std::string packetStatus, std::vector<Downlink> downlinks) {
  return {.code = "002",
          .address = "1:100/2",
          .hubAddress = "1:100/1",
          .bbsName = "Regional Radar",
          .location = "Xenia OH",
          .packetStatus = std::move(packetStatus),
          .downlinks = std::move(downlinks)};
}

// dir_ is built from setup_, since the parameter has already been moved from; setup_ must
// therefore be initialised first.
LeagueBoard::LeagueBoard(const std::string& root, BoardSetup setup)
    : setup_(std::move(setup)), dir_(root + "b" + setup_.code + "/") {
  std::filesystem::create_directories(netDir());
  std::filesystem::create_directories(inDir());
  std::filesystem::create_directories(dir_ + "ibbs");
  const bool flow = setup_.mailerLink == MailerLink::kFlowFiles;
  if (flow) std::filesystem::create_directories(outDir());
  InterBbsConfig config{"TAVREL" + setup_.code,
                        setup_.address,
                        "TAVREL000",
                        setup_.hubAddress,
                        setup_.packetStatus,
                        flow ? outDir() : netDir(),
                        inDir(),
                        setup_.location,
                        setup_.killFileSent,
                        setup_.mailerLink};
  write("ibbs.cfg", interBbsConfigText(config));
  RecordWriter game;
  game.text(setup_.bbsName).endRecord().text("tavrel.ans").endRecord().text("tavrel.asc");
  game.endRecord().plainLine("4").plainLine("5").plainLine("6");
  game.text(setup_.turnsPerDay).endRecord();
  write("TAVREL.cfg", game.bytes());
  // A board without downlinks gets no ibbshub.cfg at all, not an empty one.
  if (setup_.downlinks.empty()) return;
  std::string table;
  for (const Downlink& downlink : setup_.downlinks) table += downlinkRecord(downlink);
  write("ibbshub.cfg", table);
}

void LeagueBoard::writeGame(const std::vector<Player>& players, const std::string& date,
                            const Player& lastMonth, const Player& allTime) const {
  // The two records of the best scores come first, then one record for each player, in the order
  // given.
  RecordWriter score;
  score.text("Last Month").integer(0).integer(lastMonth.pay).integer(0).text(lastMonth.name);
  score.endRecord();
  score.text("All Time").integer(0).integer(allTime.pay).integer(0).text(allTime.name);
  score.endRecord();
  for (const Player& player : players) {
    score.text(player.name).integer(player.pay).integer(1).integer(1).text(date).endRecord();
  }
  write("TAVREL.sco", score.bytes());
  write("TAVREL.lst", RecordWriter().text(date).endRecord().bytes());
}

// Clock, console and context are new for each run, and the input is empty, so nothing can be typed
// to the command. Returns what the console wrote.
std::string LeagueBoard::run(const std::string& command, const LocalTime& when) const {
  FakeClock clock(when);
  std::ostringstream out;
  std::istringstream in;
  Console console(out, in, clock, false);
  RunContext context(clock, console, dir_);
  runReported(context, [&] { runDriver(context, command, ExchangeCommands{}); });
  return out.str();
}

void LeagueBoard::write(const std::string& name, const std::string& bytes) const {
  const auto path = std::filesystem::path(dir_) / name;
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // run reads them. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string LeagueBoard::read(const std::string& name) const { return readAll(dir_ + name); }

bool LeagueBoard::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::path(dir_) / name);
}

// A file that cannot be opened gives an empty string, just like an empty file; exists() tells them
// apart.
std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Accepts both line ends: "a\r\n\nb" gives "a", "" and "b". A line end at the very end adds no
// empty line.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace tav::testing
