/*
 * Forks a door that runs a benchmark body at one end of a socket pair while the parent holds the
 * other end as the caller. The child writes "ready" and then the body's figures to one pipe, so
 * waitReady has to come before readReport, or that line ends up in the report. finish closes the
 * caller's end first, which the door sees as a hang-up, and then reaps the child before it
 * releases the reader thread and the remaining descriptors.
 */
#include "support/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/real_platform.h"
#include "game/game_startup.h"
#include "platform/write_all.h"
#include "support/bench_caller.h"

namespace tav::bench {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// What a board writes into DOOR32.SYS for a telnet caller.
DoorContext callFor(int doorFd) {
  DoorContext call = benchCaller("DOOR32.SYS", DropFileType::kDoor32);
  call.callerName = "Bench Pilot";
  call.baudText = "38400 Baud";
  call.commType = 2;
  call.commHandle = doorFd;
  return call;
}

// The terminal the door was started from: the pseudo-terminal, or /dev/null
// for a headless board.
void takeStdio(int ttyFd) {
  const int fd = ttyFd >= 0 ? ttyFd : ::open("/dev/null", O_RDWR);
  ::dup2(fd, STDIN_FILENO);
  ::dup2(fd, STDOUT_FILENO);
  // A descriptor that is already 0 or 1 is in its place; closing it would take stdin or stdout
  // away again.
  if (fd > STDOUT_FILENO) ::close(fd);
}

// A nodes folder the child's endpoint listens in; empty when unmonitored.
std::string nodesFolderFor(bool monitored) {
  if (!monitored) return {};
  char folder[] = "/tmp/tavrel-bench-nodes-XXXXXX";
  check(::mkdtemp(folder) != nullptr, "mkdtemp failed");
  return std::string(folder) + "/";
}

[[noreturn]] void runChild(int doorFd, int reportFd, int ttyFd, bool monitored,
                           const std::function<void(int)>& body) {
  takeStdio(ttyFd);
  const DoorContext call = callFor(doorFd);
  Door door;
  const DoorInUse inUse(door);
  int status = 0;
  std::string folder;
  try {
    folder = nodesFolderFor(monitored);
    const NodeMonitorSettings monitor{folder, [](std::string_view) {}};
    doorUsePlatform(door, makeRealPlatform(call, door, monitor));
    GameState game;  // the sysop's keys of the bench's door act on it
    gameStartSequence(game, call);
    doorPause(door, 0);  // the first screen out before "ready"
    writeAll(reportFd, "ready\n", 0);
    // A call that ends inside the body unwinds as DoorReturn and leaves the status at 0; a
    // std::exception makes it 1.
    body(reportFd);
  } catch (const DoorReturn&) {
  } catch (const std::exception& error) {
    std::fprintf(stderr, "door process: %s\n", error.what());
    status = 1;
  }
  // _exit runs no destructors, so the folder has to be removed by hand.
  if (!folder.empty()) std::filesystem::remove_all(folder);
  ::_exit(status);
}

}  // namespace

DoorProcess::DoorProcess(DoorProcessOptions options, std::function<void(int)> body) {
  int pair[2], pipeFds[2], slave = -1;
  check(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0, "socketpair failed");
  check(::pipe(pipeFds) == 0, "pipe failed");
  if (options.sysopTerminal)
    check(::openpty(&ptyMaster_, &slave, nullptr, nullptr, nullptr) == 0, "openpty failed");
  // Pending stdio text would be copied into the child by the fork and could then be printed twice.
  std::fflush(nullptr);
  pid_ = ::fork();
  check(pid_ >= 0, "fork failed");
  // Each side closes the ends it does not use: a child with a copy of the caller's end would not
  // see the hang-up, and a parent with the pipe's write end would never reach end of file in
  // readReport.
  if (pid_ == 0) {
    ::close(pair[0]);
    ::close(pipeFds[0]);
    if (ptyMaster_ >= 0) ::close(ptyMaster_);
    runChild(pair[1], pipeFds[1], slave, options.monitored, body);
  }
  ::close(pair[1]);
  ::close(pipeFds[1]);
  if (slave >= 0) ::close(slave);
  caller_ = pair[0];
  report_ = pipeFds[0];
  // The sysop's screen is read and dropped, so the door never blocks on it.
  if (ptyMaster_ >= 0)
    ptyReader_ = std::thread([fd = ptyMaster_] {
      char buffer[4096];
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
    });
}

DoorProcess::~DoorProcess() { finish(); }

bool DoorProcess::waitReady() {
  std::string line;
  char c = 0;
  // One byte at a time, so that nothing after the newline is taken from readReport.
  while (::read(report_, &c, 1) == 1) {
    if (c == '\n') return line == "ready";
    line += c;
  }
  return false;
}

void DoorProcess::drain(int quietMs) {
  char buffer[4096];
  pollfd fd{caller_, POLLIN, 0};
  // The quiet time starts anew after each read, so a door that keeps sending keeps this loop
  // going.
  while (::poll(&fd, 1, quietMs) > 0) {
    if (::read(caller_, buffer, sizeof buffer) <= 0) return;
  }
}

std::string DoorProcess::readReport() {
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(report_, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

int DoorProcess::finish() {
  // Already reaped: the destructor may follow an explicit finish.
  if (pid_ < 0) return -1;
  if (caller_ >= 0) ::close(caller_);
  caller_ = -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // A child still running after ten seconds is killed, and its death by signal gives -1 below.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    ::usleep(10000);
  }
  pid_ = -1;
  if (report_ >= 0) ::close(report_);
  report_ = -1;
  // With the child gone and the parent's slave end closed, the reader's read fails and the thread
  // ends. The master is closed only after the join, because the thread reads from it.
  if (ptyReader_.joinable()) ptyReader_.join();
  if (ptyMaster_ >= 0) ::close(ptyMaster_);
  ptyMaster_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double processCpuSeconds() {
  // RUSAGE_SELF counts all threads of the calling process but not a running child, so the door's
  // time has to be taken inside the body.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace tav::bench
