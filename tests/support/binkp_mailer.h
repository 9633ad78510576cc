#pragma once
// binkd, the binkp mailer, run for real between test boards on loopback: an
// answering node started in the background and stopped by its process id,
// and one-call polls (fidonetTool finds the program). Each board's binkd keeps its outbound,
// inbound, temp inbound and log below the board's own directory.

#include <sys/types.h>

#include <string>

namespace tav::testing {

/// A TCP port on loopback kept for one test until it is destroyed, for a
/// program that binds the port itself (binkd). It lies below the kernel's
/// range of ephemeral ports, so no outgoing connection is given it; a lock on
/// a file named after it, which every test of the suite takes, keeps two tests
/// running at once from choosing the same one; and nothing listened on it when
/// it was chosen.
class ReservedPort {
 public:
  ReservedPort();
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  int number() const { return number_; }

 private:
  int number_ = 0;
  int lockFd_ = -1;
};

/// One board's side of the link.
struct BinkdNode {
  std::string dir;      // the board's directory, ending in "/": out, in, tinb, log below it
  std::string address;  // 1:1/3
  std::string sysname;
  int port = 0;  // where this node answers
};

/// Writes `node.dir`binkd.cfg for `node`, which knows `peer` by the password
/// "secret", and makes the directories it names; returns the file's path.
std::string writeBinkdConfig(const BinkdNode& node, const BinkdNode& peer);

/// One call by `binkd` from the node of `config` to `peer`, waited for; its exit
/// status (0 even when the call failed: look at the inbound). Output in `log`.
int pollOnce(const std::string& binkd, const std::string& config, const std::string& peer,
             const std::string& log);

/// The answering binkd of a node, from the constructor until the destructor,
/// which stops it by its process id.
class AnsweringBinkd {
 public:
  /// Starts `binkd -s -q config` (`binkd` the program's path) with output in
  /// `log` and waits (bounded) until it accepts calls on `port`.
  AnsweringBinkd(const std::string& binkd, const std::string& config, int port,
                 const std::string& log);
  ~AnsweringBinkd();
  AnsweringBinkd(const AnsweringBinkd&) = delete;
  AnsweringBinkd& operator=(const AnsweringBinkd&) = delete;

  /// True when binkd runs and answers.
  bool started() const { return pid_ > 0 && answering_; }

 private:
  pid_t pid_ = -1;
  bool answering_ = false;
};

}  // namespace tav::testing
