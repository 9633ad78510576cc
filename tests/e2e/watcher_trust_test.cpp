// What `tavrel --watch N` trusts of the node it connects to: the shell runs
// only for an Alt-J the watcher itself sent, and a socket held by a user
// other than the door's (or root) is not watched at all. The node here is
// the test's own socket speaking the monitor's frames.

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "door/monitor/monitor_protocol.h"
#include "support/temp_dir.h"
#include "watcher_process.h"

namespace tav::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using monitor::Message;
using monitor::MessageType;
using SteadyClock = std::chrono::steady_clock;

constexpr int kNode = 6;
constexpr int kAltJ = 36;

int listenAt(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

// A node of the test's making, with the watcher's terminal read meanwhile
// so that the watcher never blocks on it.
class FakeNode {
 public:
  FakeNode(int listenFd, const WatcherProcess& watcher) : listen_(listenFd), watcher_(watcher) {}
  ~FakeNode() {
    if (client_ >= 0) ::close(client_);
  }

  bool accept() {
    for (const auto end = SteadyClock::now() + 10s; client_ < 0 && SteadyClock::now() < end;) {
      pollfd p{listen_, POLLIN, 0};
      drainWatcher();
      if (::poll(&p, 1, 50) > 0) client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return client_ >= 0;
  }
  void send(MessageType type, std::string_view body = "") {
    const std::string frame = monitor::encodeMessage(type, body);
    (void)!::send(client_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  /// The next frame of the watcher's, within `wait`.
  std::optional<Message> receive(SteadyClock::duration wait = 10s) {
    for (const auto end = SteadyClock::now() + wait; SteadyClock::now() < end;) {
      if (auto message = reader_.next()) return message;
      drainWatcher();
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      reader_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    return std::nullopt;
  }

 private:
  void drainWatcher() {
    pollfd p{watcher_.terminal(), POLLIN, 0};
    char chunk[16384];
    while (::poll(&p, 1, 0) > 0 && ::read(watcher_.terminal(), chunk, sizeof chunk) > 0) {
    }
  }

  int listen_;
  int client_ = -1;
  const WatcherProcess& watcher_;
  monitor::MessageReader reader_;
};

// A node that asks for the shell on its own gets its answer and no shell;
// after the sysop's Alt-J it gets the shell.
TEST(WatcherTrust, TheShellRunsOnlyAfterTheWatchersOwnAltJ) {
  const testing::TempDir dir("tavrel-watch-");
  fs::create_directory(dir.path() / "nodes");
  ::chmod((dir.path() / "nodes").c_str(), 0700);
  const int listenFd = listenAt(dir.path() / "nodes" / std::to_string(kNode));
  ASSERT_GE(listenFd, 0);
  // The "shell" leaves a mark each time it runs.
  const fs::path shell = dir.path() / "shell.sh";
  const fs::path mark = dir.path() / "shell.ran";
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\necho ran >>'" << mark.string() << "'\n";
  }
  ::chmod(shell.c_str(), 0755);
  WatcherProcess watcher(dir.path().string(), kNode, [&] { ::setenv("SHELL", shell.c_str(), 1); });
  FakeNode node(listenFd, watcher);
  ASSERT_TRUE(node.accept());
  const auto hello = node.receive();
  ASSERT_TRUE(hello && hello->type == MessageType::kHello) << "the watcher greets";
  node.send(MessageType::kRole, monitor::kRoleSteer);

  node.send(MessageType::kShell);
  const auto unasked = node.receive();
  ASSERT_TRUE(unasked) << "the node is answered, so it does not wait for ever";
  EXPECT_EQ(unasked->type, MessageType::kShellDone);
  EXPECT_FALSE(fs::exists(mark)) << "no shell the sysop did not ask for";

  watcher.type("\x1bj");
  const auto key = node.receive();
  ASSERT_TRUE(key && key->type == MessageType::kKey);
  const auto decoded = monitor::decodeKey(key->body);
  ASSERT_TRUE(decoded && decoded->alt && decoded->scanCode == kAltJ);
  node.send(MessageType::kShell);
  const auto done = node.receive();
  ASSERT_TRUE(done && done->type == MessageType::kShellDone);
  EXPECT_TRUE(fs::exists(mark)) << "the sysop's own Alt-J opens the shell";

  node.send(MessageType::kShell);
  ASSERT_TRUE(node.receive());
  std::ifstream ran(mark);
  std::string runs((std::istreambuf_iterator<char>(ran)), {});
  EXPECT_EQ(runs, "ran\n") << "one Alt-J, one shell";
  ::close(listenFd);
}

// A socket in the nodes folder held by some other user is no node of this
// door: the watcher (root here) leaves at once and says so.
TEST(WatcherTrust, ANodeOfAnotherUserIsNotWatched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hold the socket as another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const testing::TempDir dir("tavrel-watch-");
  ::chmod(dir.path().c_str(), 0755);
  fs::create_directory(dir.path() / "nodes");
  ::chmod((dir.path() / "nodes").c_str(), 0777);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    const int fd = listenAt(dir.path() / "nodes" / std::to_string(kNode));
    (void)!::write(ready[1], fd >= 0 ? "y" : "n", 1);
    const int client = ::accept(fd, nullptr, nullptr);
    // Greets as a node would, asking for the shell at once.
    const std::string frames = monitor::encodeMessage(MessageType::kRole, monitor::kRoleSteer) +
                               monitor::encodeMessage(MessageType::kShell, "");
    (void)!::send(client, frames.data(), frames.size(), MSG_NOSIGNAL);
    char byte;
    while (::read(client, &byte, 1) > 0) {
    }
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y') << "the other user could not listen in the folder";
  WatcherProcess watcher(dir.path().string(), kNode);
  std::string shown;
  std::optional<int> status;
  for (const auto end = SteadyClock::now() + 10s; !status && SteadyClock::now() < end;) {
    pollfd p{watcher.terminal(), POLLIN, 0};
    char chunk[4096];
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::read(watcher.terminal(), chunk, sizeof chunk);
      if (n > 0) shown.append(chunk, static_cast<std::size_t>(n));
    }
    status = watcher.ended();
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(status) << shown;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_NE(shown.find("neither the door's user nor root: not watched"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("\x1b[?1049h"), std::string::npos) << "the terminal is never taken";
}

}  // namespace
}  // namespace tav::e2e
