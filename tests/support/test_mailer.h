#pragma once
// A small stand-in for a FidoNet tosser and mailer: it reads every stored
// message in each board's net directory, checks that it is a file-attach
// message a tosser would export, delivers the attached file to the incoming
// directory of the addressed board and deletes the message.

#include <map>
#include <string>
#include <vector>

namespace tav::testing {

/// One file carried from one board to another.
struct Delivery {
  std::string from;  // zone:net/node of the INTL line
  std::string to;
  std::string subject;   // the message's name ("TAVREL IBBS", ...)
  std::string fileName;  // the attached file's name in the incoming directory
  int attribute = 0;
};

class TestMailer {
 public:
  /// `killSentFiles`: delete each attached file after carrying it, as a
  /// mailer that honours FLAGS KFS does.
  explicit TestMailer(bool killSentFiles = true) : killSentFiles_(killSentFiles) {}

  /// A board reached at `address` (zone:net/node) with its directories.
  void addBoard(const std::string& address, const std::string& netDir, const std::string& inDir);

  /// Carries every stored message now waiting; a malformed message, an
  /// unknown destination or a missing file is a test failure.
  std::vector<Delivery> deliverAll();

 private:
  struct Board {
    std::string netDir;
    std::string inDir;
  };
  bool deliverMessage(const std::string& address, const std::string& path, Delivery& delivery);

  bool killSentFiles_;
  std::map<std::string, Board> boards_;
};

}  // namespace tav::testing
