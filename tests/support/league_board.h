#pragma once
// A board of a test league: its own program directory with the game's
// configuration and score file, ibbs.cfg, the downlink table when it is a
// hub, and the mailer's net and incoming directories. Each run of the utility
// is in-process, on a fake clock set to the day being played.

#include <filesystem>
#include <string>
#include <vector>

#include "ibbs/ibbs_config.h"
#include "platform/clock.h"
#include "temp_dir.h"

namespace tav::testing {

/// A temporary directory removed with everything in it at the end. Kept
/// short, under /tmp whatever $TMPDIR says: an attached file's path must fit
/// the tosser's 71 characters.
class TempRoot : public TempDir {
 public:
  TempRoot() : TempDir("tavlg-", "/tmp") {}
};

/// What a board of the league is.
struct BoardSetup {
  std::string code;        // "003"
  std::string address;     // "1:100/3"
  std::string hubAddress;  // "1:100/2"
  std::string bbsName;     // item 1 of TAVREL.cfg
  std::string location = "Dayton OH";
  std::string turnsPerDay = "3";
  std::string killFileSent = "Y";
  std::string packetStatus = "ANORM";
  std::vector<Downlink> downlinks = {};                // a hub when not empty
  MailerLink mailerLink = MailerLink::kStoredNetmail;  // flow files go to outDir()
};

/// Member 003, "Runway Three" of Troy OH at 1:100/3, below the regional hub.
BoardSetup memberThree();

/// Regional hub 002, "Regional Radar" of Xenia OH at 1:100/2 below the
/// coordinator 1:100/1: its own mail goes out as `packetStatus` says, and
/// `downlinks` send theirs through it.
BoardSetup regionalHub(std::string packetStatus, std::vector<Downlink> downlinks);

/// A player record of the game's score file.
struct Player {
  std::string name;
  int pay = 0;
};

class LeagueBoard {
 public:
  /// Creates the board in `root`/b<code>/ with its configuration files.
  LeagueBoard(const std::string& root, BoardSetup setup);

  const BoardSetup& setup() const { return setup_; }
  /// The program directory, ending in "/".
  const std::string& dir() const { return dir_; }
  std::string netDir() const { return dir_ + "net/"; }
  std::string inDir() const { return dir_ + "in/"; }
  /// The mailer's outbound of a flow-file board.
  std::string outDir() const { return dir_ + "out/"; }

  /// Writes the game's score file: the two header records, then the players
  /// (played on `date`, mm-dd-yyyy); and the last-run date file.
  void writeGame(const std::vector<Player>& players, const std::string& date,
                 const Player& lastMonth = {"Nobody Yet", 0},
                 const Player& allTime = {"Nobody Yet", 0}) const;

  /// Runs `tavibbs <command>` on this board at `when`; returns what it printed.
  std::string run(const std::string& command, const LocalTime& when) const;

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  BoardSetup setup_;
  std::string dir_;
};

/// The whole content of the file at `path`; empty when it cannot be read.
std::string readAll(const std::string& path);

/// The lines of the log, RAVAVAZ.ANS and the like, without their CR LF.
std::vector<std::string> linesOf(const std::string& bytes);

}  // namespace tav::testing
