// Choosing the line from the drop file, and putting a real call together:
// which side gets the sysop's terminal, and a wait that wakes for the
// caller. Each case runs in a child process, as a door does, so that the
// descriptors, signals and environment it takes over are its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "door/dropfile/context.h"
#include "door/line/line.h"
#include "door/real_platform.h"
#include "line_fds.h"

namespace tav {
namespace {

using Clock = std::chrono::steady_clock;

int exitCodeOf(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` in a child whose standard input and output are a fresh
// terminal (atTerminal) or /dev/null; returns its result.
int inChild(const std::function<int()>& body, bool atTerminal = false) {
  int master = -1;
  const pid_t pid = atTerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
  if (pid == 0) {
    if (!atTerminal) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    int result = 98;
    try {
      result = body();
    } catch (...) {
      result = 99;
    }
    ::_exit(result);
  }
  if (master >= 0) {  // take what the child shows, so it never blocks on it
    while (!testing::readBytes(master, 4096).empty()) {
    }
    ::close(master);
  }
  return exitCodeOf(pid);
}

struct Sockets {
  int client = -1, door = -1;
  Sockets() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) client = fds[0], door = fds[1];
  }
};

// A telnet caller's drop file: DOOR32.SYS comm type 2 on socket `handle`.
DoorContext socketCall(int handle) {
  DoorContext context;
  context.portNumber = "1";
  context.commType = 2;
  context.commHandle = handle;
  return context;
}

// What openLineFor chose: 0 none, 1 stdio, 2 socket, 3 tty.
int transportCode(const std::unique_ptr<Line>& line) {
  if (!line) return 0;
  const std::string name = line->transportName();
  return name == "stdio" ? 1 : name == "socket" ? 2 : name == "tty" ? 3 : 9;
}

TEST(OpenLineFor, ChoosesTheTransportTheBoardNamed) {
  int modem = -1, device = -1;
  ASSERT_EQ(::openpty(&modem, &device, nullptr, nullptr, nullptr), 0);
  const std::string deviceName = ::ttyname(device);
  Sockets sockets;
  struct Case {
    const char* reason;
    std::string port;
    int commType, commHandle;
    std::string lineVariable;
    int expected;
  };
  const Case cases[] = {
      {"port 0 is local play", "0", -1, -1, "", 0},
      {"local play stays local with TAVREL_LINE set", "0", -1, -1, deviceName, 0},
      {"DOOR32.SYS comm type 0 with handle 0 is local", "0", 0, 0, "", 0},
      {"comm type 0 with a handle is a remote caller on the standard streams", "1", 0, 999, "", 1},
      {"... or on the handle, a socket, where the streams lead nowhere", "1", 0, sockets.door, "",
       2},
      {"a port with nothing more said is stdio", "1", -1, -1, "", 1},
      {"comm type 2 is the board's telnet socket", "1", 2, sockets.door, "", 2},
      {"comm type 1 is a serial handle", "1", 1, device, "", 3},
      {"TAVREL_LINE names a serial device", "2", -1, -1, deviceName, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(inChild([&] {
                DoorContext context;
                context.portNumber = c.port;
                context.commType = c.commType;
                context.commHandle = c.commHandle;
                if (!c.lineVariable.empty()) ::setenv("TAVREL_LINE", c.lineVariable.c_str(), 1);
                return transportCode(openLineFor(context));
              }),
              c.expected);
  }
  // WWIV: the caller on a pseudo-terminal, the caller's socket passed on as
  // well (the board reads it itself): the standard streams.
  EXPECT_EQ(inChild(
                [&] {
                  DoorContext context;
                  context.portNumber = "1";
                  context.commType = 0;
                  context.commHandle = sockets.door;
                  return transportCode(openLineFor(context));
                },
                true),
            1);
  for (int fd : {modem, device, sockets.client, sockets.door}) ::close(fd);
}

TEST(OpenLineFor, NoSocketBehindCommTypeTwoIsAnError) {
  EXPECT_EQ(inChild([] {
              DoorContext context = socketCall(0);  // /dev/null in the child
              try {
                openLineFor(context);
              } catch (const std::runtime_error&) {
                return 0;
              }
              return 1;
            }),
            0);
}

TEST(OpenLineFor, HangUpSignalIsCarrierLoss) {
  Sockets sockets;
  EXPECT_EQ(inChild([&] {
              DoorContext context = socketCall(sockets.door);
              auto line = openLineFor(context);
              if (line->carrierLost()) return 1;
              std::raise(SIGHUP);
              return line->carrierLost() && line->pollFd() == -1 ? 0 : 2;
            }),
            0);
}

// 1: a line, 2: a sysop terminal.
int platformShape(const DoorContext& context) {
  Door door;
  DoorPlatform platform = makeRealPlatform(context, door);
  return (platform.line ? 1 : 0) | (platform.sysop ? 2 : 0);
}

TEST(MakeRealPlatform, SysopTerminalOnlyWhereTheCallerIsNotOnIt) {
  Sockets sockets;
  struct Case {
    const char* reason;
    bool atTerminal;
    std::string port;
    int commType, commHandle;
    int expected;
  };
  const Case cases[] = {
      {"local play at a terminal", true, "0", -1, -1, 2},
      {"local play with no terminal runs headless", false, "0", -1, -1, 0},
      {"stdio is the terminal's own input and output", true, "1", -1, -1, 1},
      {"a socket line started from a terminal", true, "1", 2, sockets.door, 3},
      {"a tty line that is the terminal itself", true, "1", 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(inChild(
                  [&] {
                    DoorContext context;
                    context.portNumber = c.port;
                    context.commType = c.commType;
                    context.commHandle = c.commHandle;
                    return platformShape(context);
                  },
                  c.atTerminal),
              c.expected);
  }
}

// The slices are far longer than a wake-up takes, so a wait that fails to
// wake shows plainly: for a key, and for a hang-up, whether the wait itself
// is the first to see it or it came before. A door told not to watch the
// carrier sleeps its slice on a dead line instead of spinning.
TEST(MakeRealPlatform, WaitWakesForTheCallerAndSleepsOnADeadLine) {
  Sockets sockets;
  EXPECT_EQ(inChild([&] {
              DoorContext context = socketCall(sockets.door);
              Door door;
              DoorPlatform platform = makeRealPlatform(context, door);
              testing::writeBytes(sockets.client, "k");
              auto start = Clock::now();
              waitForLineOrSysop(platform.line.get(), nullptr, std::chrono::seconds(30),
                                 *platform.clock, true);
              if (Clock::now() - start > std::chrono::seconds(10)) return 1;
              if (platform.line->readByte() != 'k') return 2;
              ::shutdown(sockets.client, SHUT_RDWR);
              start = Clock::now();
              waitForLineOrSysop(platform.line.get(), nullptr, std::chrono::seconds(30),
                                 *platform.clock, true);
              if (Clock::now() - start > std::chrono::seconds(10)) return 5;
              if (!platform.line->carrierLost()) return 3;
              start = Clock::now();
              waitForLineOrSysop(platform.line.get(), nullptr, std::chrono::seconds(30),
                                 *platform.clock, true);
              if (Clock::now() - start > std::chrono::seconds(10)) return 6;
              start = Clock::now();
              waitForLineOrSysop(platform.line.get(), nullptr, std::chrono::milliseconds(200),
                                 *platform.clock, false);
              return Clock::now() - start >= std::chrono::milliseconds(150) ? 0 : 4;
            }),
            0);
}

}  // namespace
}  // namespace tav
