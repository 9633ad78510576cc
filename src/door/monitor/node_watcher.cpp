// tavrel --watch N: the node's local screen on this terminal, drawn by the
// same presenter the door uses for its own terminal, and this terminal's
// keys sent to the node as if typed at the node's keyboard. Only the shell
// (Alt-J) runs here: the node asks for it and waits until it has ended. The
// node is trusted no further than that: the shell runs only for an Alt-J
// this watcher sent, and only a node of the door's user (or root) is
// watched at all.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "door/monitor/node_connection.h"
#include "door/monitor/node_tools.h"
#include "door/terminal/terminal_sysop.h"

namespace tav::monitor {

namespace {

constexpr std::chrono::milliseconds kGreetingWait{5000};

// The process on the other end of the node's socket runs as the door's user
// (who owns the nodes folder), as this user or as root; anything else is
// not a node of this door.
bool nodePeerTrusted(int fd, const std::string& folder, std::string& who) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    who = "a peer whose user cannot be read";
    return false;
  }
  struct stat info {};
  const bool doorsUser =
      ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.st_uid == peer.uid;
  who = "user id " + std::to_string(peer.uid);
  return peer.uid == 0 || peer.uid == ::geteuid() || doorsUser;
}

int fail(const std::string& problem) {
  const std::string text = "tavrel: " + problem + "\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
  return 1;
}

int done(const std::string& text) {
  const std::string line = "tavrel: " + text + "\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, line.data(), line.size());
  return 0;
}

std::string footer(int node, bool steering) {
  const std::string name = " Node " + std::to_string(node);
  return steering ? name + ": your keys act as at the node's keyboard.    Ctrl-] detaches"
                  : name + ": looking only, another sysop steers.       Ctrl-] detaches";
}

enum class Outcome { kDetached, kEnded, kLost };

class Watch {
 public:
  Watch(NodeConnection& node, int number, bool steering, const termios& saved)
      : node_(node), number_(number), steering_(steering), terminal_(0, 1, saved) {
    terminal_.setFooter(footer(number_, steering_));
    terminal_.present(screen_);
  }

  Outcome run() {
    for (;;) {
      if (auto outcome = takeMessages()) return *outcome;
      if (auto outcome = takeKeys()) return *outcome;
      terminal_.present(screen_);
      pollfd fds[2] = {{node_.fd(), POLLIN, 0}, {terminal_.pollFd(), POLLIN, 0}};
      // A terminal that fell behind is redrawn when it takes bytes again,
      // even if the node's screen stays as it is meanwhile.
      const int wait = terminal_.behind() ? TerminalSysop::kStallMs : -1;
      if (::poll(fds, terminal_.pollFd() >= 0 ? 2 : 1, wait) < 0 && errno != EINTR)
        return Outcome::kLost;
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !node_.readAvailable())
        if (auto outcome = takeMessages()) return *outcome;  // what came before the close
    }
  }

 private:
  std::optional<Outcome> takeMessages() {
    while (auto message = node_.buffered()) {
      switch (message->type) {
        case MessageType::kScreen:
          applyScreenDelta(screen_, message->body);
          break;
        case MessageType::kRole:
          steering_ = message->body == kRoleSteer;
          terminal_.setFooter(footer(number_, steering_));
          break;
        case MessageType::kShell:
          // A node asking on its own gets no shell, only the answer that
          // lets it go on.
          if (shellAsked_) {
            shellAsked_ = false;
            terminal_.present(screen_);
            terminal_.runShell();
          }
          node_.send(MessageType::kShellDone, "");
          break;
        case MessageType::kEnd:
          return Outcome::kEnded;
        default:
          break;
      }
    }
    if (!node_.isOpen()) return Outcome::kLost;
    return std::nullopt;
  }

  std::optional<Outcome> takeKeys() {
    while (terminal_.keyWaiting()) {
      const LocalKey key = terminal_.readKey();
      if (!key.alt && key.key.size() == 1 && key.key[0] == kDetachKey) return Outcome::kDetached;
      if (!steering_) continue;
      if (key.alt && key.scanCode == kAltJ) shellAsked_ = true;
      if (!node_.send(MessageType::kKey, encodeKey(key))) return Outcome::kLost;
    }
    return std::nullopt;
  }

  NodeConnection& node_;
  int number_;
  bool steering_;
  bool shellAsked_ = false;  // this watcher's Alt-J went to the node
  TerminalSysop terminal_;
  Screen screen_;
};

}  // namespace

int watchNode(const std::string& folder, int node) {
  termios saved{};
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO) || ::tcgetattr(0, &saved) != 0)
    return fail("--watch needs a terminal");
  std::signal(SIGPIPE, SIG_IGN);  // a node that ends is seen as a failed write
  NodeConnection connection(folder, node);
  if (!connection.isOpen()) return fail(connection.problem());
  const std::string name = "node " + std::to_string(node);
  if (std::string who; !nodePeerTrusted(connection.fd(), folder, who))
    return fail(name + "'s socket is held by " + who +
                ", neither the door's user nor root: not watched");
  // A node that refuses says so and closes at once, maybe before the hello
  // is sent: its answer is read either way.
  connection.send(MessageType::kHello, kHelloWatch);
  const auto greeting = connection.receive(kGreetingWait);
  if (!greeting)
    return fail(name + (connection.isOpen() ? " does not answer" : " closed the connection"));
  if (greeting->type == MessageType::kRefused)
    return fail(name + " refused the connection: it belongs to another user");
  if (greeting->type != MessageType::kRole) return fail(name + " sent something unexpected");
  Outcome outcome;
  {
    Watch watch(connection, node, greeting->body == kRoleSteer, saved);
    outcome = watch.run();
  }  // the terminal is back as it was before the message below
  switch (outcome) {
    case Outcome::kDetached:
      return done("detached from " + name + "; it plays on");
    case Outcome::kEnded:
      return done("the call on " + name + " has ended");
    default:
      return done(name + " has ended");
  }
}

}  // namespace tav::monitor
