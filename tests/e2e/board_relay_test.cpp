// A board that keeps the caller's telnet connection itself and relays it
// over a TCP port the door connects back to (DOOR32.SYS handle -1 and
// --connect=HOST:PORT). The board speaks telnet to the caller, so the door
// must send none of its own on that connection.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/game_call.h"

namespace {

using tav::e2e::DoorDirectory;
using tav::e2e::Terminal;
using Clock = std::chrono::steady_clock;

// Generous: these bound behaviour (the door gets there at all), not speed.
constexpr auto kWait = std::chrono::seconds(20);

std::vector<std::string> door32WithoutHandle() {
  return {"2", "-1", "115200", "Some BBS", "1", "Opal Player", "Opal", "30", "546", "1", "1"};
}

// A loopback port the board listens on for the door.
class Relay {
 public:
  Relay() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~Relay() {
    if (door_ >= 0) ::close(door_);
    ::close(listener_);
  }
  int port() const { return port_; }
  /// Waits for the door to connect; false when it did not.
  bool accept() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWait).count())) <= 0)
      return false;
    door_ = ::accept(listener_, nullptr, nullptr);
    return door_ >= 0;
  }
  /// Reads what the door sends until `text` shows; false after the wait.
  bool waitFor(const std::string& text) {
    for (const auto end = Clock::now() + kWait; Clock::now() < end;) {
      if (screen_.shows(text)) return true;
      pollfd p{door_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char chunk[8192];
      const ssize_t n = ::read(door_, chunk, sizeof chunk);
      if (n <= 0) return screen_.shows(text);
      received_.append(chunk, static_cast<std::size_t>(n));
      screen_.feed(feed_(std::string_view(chunk, static_cast<std::size_t>(n))));
    }
    return screen_.shows(text);
  }
  void type(const std::string& keys) { (void)!::write(door_, keys.data(), keys.size()); }
  void hangUp() {
    ::shutdown(door_, SHUT_RDWR);
    ::close(door_);
    door_ = -1;
  }
  const std::string& received() const { return received_; }
  const Terminal& screen() const { return screen_; }

 private:
  int listener_ = -1, door_ = -1, port_ = 0;
  Terminal screen_;
  tav::e2e::BbsTerminalFeed feed_;
  std::string received_;
};

// A loopback port nothing listens on.
int closedPort() {
  const Relay gone;
  return gone.port();
}

// Starts tavrel with `args` as a board starts a socket door: detached, its
// standard input and output on /dev/null.
pid_t startDoor(const DoorDirectory& dir, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::unsetenv("TAVREL_LINE");
  if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  std::vector<char*> argv{const_cast<char*>(TAV_BINARY_DIR "/tavrel")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The door's exit status, or -1 when it did not end within the wait.
int exitStatus(pid_t pid) {
  for (const auto end = Clock::now() + kWait; Clock::now() < end;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    ::usleep(20000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST(BoardRelay, TheDoorConnectsBackAndSpeaksNoTelnet) {
  ::signal(SIGPIPE, SIG_IGN);
  DoorDirectory dir;
  const std::string drop = dir.writeDropFile("door32.sys", door32WithoutHandle());
  Relay relay;
  ASSERT_NE(relay.port(), 0);
  const pid_t pid = startDoor(dir, {"--connect=127.0.0.1:" + std::to_string(relay.port()), drop});
  ASSERT_TRUE(relay.accept()) << "the door never connected; tavrel.err: " << dir.read("tavrel.err");
  ASSERT_TRUE(relay.waitFor("Control Room")) << relay.screen().dump();
  // The board passes the caller's bytes as they are: a 0xFF is a key, not a
  // command to answer.
  relay.type("\xff\xfd\x01T");
  EXPECT_TRUE(relay.waitFor("Press any key to continue")) << relay.screen().dump();
  EXPECT_EQ(relay.received().find('\xff'), std::string::npos)
      << "telnet from the door reached the relay";
  relay.hangUp();
  EXPECT_EQ(exitStatus(pid), 0) << "a caller who hangs up ends the door";
  EXPECT_FALSE(dir.has("tavrel.err")) << dir.read("tavrel.err");
}

// What a sysop whose door command is incomplete or whose board is gone sees
// in the error log, and the door ends at once instead of waiting.
TEST(BoardRelay, AFailedStartIsLogged) {
  struct Case {
    const char* why;
    std::vector<std::string> options;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"handle -1 and no port to connect to", {}, "names no socket (handle -1)"},
      {"a board that no longer listens",
       {"--connect=127.0.0.1:" + std::to_string(closedPort())},
       "cannot connect to the board at 127.0.0.1:"},
      {"a port that is not a number", {"--connect=127.0.0.1:telnet"}, "is not HOST:PORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DoorDirectory dir;
    std::vector<std::string> args = c.options;
    args.push_back(dir.writeDropFile("door32.sys", door32WithoutHandle()));
    const int status = exitStatus(startDoor(dir, args));
    EXPECT_EQ(status, 1);
    EXPECT_NE(dir.read("tavrel.err").find(c.logged), std::string::npos) << dir.read("tavrel.err");
  }
}

}  // namespace
