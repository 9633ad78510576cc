#include "binkp_mailer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace tav::testing {

namespace {

bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string writeBinkdConfig(const BinkdNode& node, const BinkdNode& peer) {
  const std::string& d = node.dir;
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
  return std::system((binkd + " -p -q -P " + peer + " " + config + " > " + log + " 2>&1").c_str());
}

AnsweringBinkd::AnsweringBinkd(const std::string& binkd, const std::string& config, int port,
                               const std::string& log) {
  const char* argv[] = {binkd.c_str(), "-s", "-q", config.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&pid_, binkd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Waits for the listening socket, not for a time: bounded so a broken
  // mailer fails the test instead of hanging it.
  for (int tries = 0; pid_ > 0 && tries < 500 && !answering_; ++tries) {
    answering_ = accepting(port);
    if (!answering_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

AnsweringBinkd::~AnsweringBinkd() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace tav::testing
