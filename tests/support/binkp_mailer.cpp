/*
 * Runs real binkd mailers against each other on loopback. ReservedPort finds a port and keeps it
 * from other test processes, writeBinkdConfig sets up one node with the other as its peer,
 * AnsweringBinkd keeps a listening mailer alive as long as the object, and pollOnce makes one call
 * and waits for it to end. The ports must be reserved before the configurations that name them are
 * written, and the answering side must be up before it is polled.
 */
#include "binkp_mailer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace tav::testing {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Connects and hangs up at once, so the mailer sees a short extra caller before the real one.
bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Whether a listener could bind `port` on loopback now (no address reuse, so
// a port still held by a closing connection counts as taken).
bool bindable(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

// The lowest port the kernel hands to outgoing connections.
int firstEphemeralPort() {
  // Stays in force when the file cannot be opened.
  int low = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
  return low;
}

}  // namespace

// Searches below the ephemeral range, where no outgoing connection is given a port by the kernel.
// With a range from 32768, bottom is 24768 and span 8000; process 12345 starts at offset 4345,
// port 29113, and wraps round from there, so that parallel tests seldom begin at the same port.
ReservedPort::ReservedPort() {
  const int top = firstEphemeralPort();
  const int bottom = std::max(1024, top - 8000);
  const std::string dir = std::filesystem::temp_directory_path() / "tavrel-test-ports";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  ::chmod(dir.c_str(), 01777);
  const int span = top - bottom;
  const int start = static_cast<int>(::getpid()) % span;
  for (int i = 0; i < span; ++i) {
    const int port = bottom + (start + i) % span;
    const std::string lock = dir + "/" + std::to_string(port);
    // The descriptor is closed on exec, as a spawned mailer would otherwise inherit it and hold
    // the lock beyond this object's life. The lock file itself stays on disk: were it removed, two
    // processes could lock different files of one name.
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    // The lock keeps out other tests, the trial bind finds ports taken by programs that know
    // nothing of the locks.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && bindable(port)) {
      number_ = port;
      lockFd_ = fd;
      return;
    }
    ::close(fd);
  }
}

ReservedPort::~ReservedPort() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::string writeBinkdConfig(const BinkdNode& node, const BinkdNode& peer) {
  const std::string& d = node.dir;
  // The names are appended directly, so node.dir must end in a slash.
  for (const char* dir : {"out", "in", "tinb", "log"}) std::filesystem::create_directories(d + dir);
  const std::string path = d + "binkd.cfg";
  std::ofstream(path) << "domain fidonet " << d << "out 1\n"
                      << "address " << node.address << "@fidonet\n"
                      << "sysname \"" << node.sysname << "\"\n"
                      << "location \"Loopback\"\nsysop \"Test\"\nnodeinfo TCP,BINKP\n"
                      << "log " << d << "log/binkd.log\nloglevel 6\n"
                      << "listen 127.0.0.1:" << node.port << "\n"
                      << "inbound " << d << "in\ninbound-nonsecure " << d << "in\n"
                      << "temp-inbound " << d << "tinb\n"
                      << "pid-file " << d << "log/binkd.pid\n"
                      << "remove-try-files\ntry 3\nhold 10s\n"
                      << "node " << peer.address << "@fidonet 127.0.0.1:" << peer.port
                      << " secret\n";
  return path;
}

int pollOnce(const std::string& binkd, const std::string& config, const std::string& peer,
             const std::string& log) {
  // Returns the wait status from std::system, not the exit code: an exit with 1 arrives as 256.
  return std::system((binkd + " -p -q -P " + peer + " " + config + " > " + log + " 2>&1").c_str());
}

AnsweringBinkd::AnsweringBinkd(const std::string& binkd, const std::string& config, int port,
                               const std::string& log) {
  const char* argv[] = {binkd.c_str(), "-s", "-q", config.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order added, so the log is already open as descriptor 1 when 2 is made a
  // copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&pid_, binkd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Waits for the listening socket, not for a time: bounded so a broken
  // mailer fails the test instead of hanging it.
  for (int tries = 0; pid_ > 0 && tries < 500 && !answering_; ++tries) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // it ended (a port it could not bind, say): no mailer answers
      break;
    }
    answering_ = accepting(port);
    if (!answering_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

AnsweringBinkd::~AnsweringBinkd() {
  // kill() with 0 or -1 would signal a whole group of processes, not one mailer.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Waits until the mailer is gone, so its port is no longer held by it and no zombie remains.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace tav::testing
