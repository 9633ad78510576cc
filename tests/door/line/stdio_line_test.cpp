// The stdio line over real pipes: the test is the board's side, typing on
// the door's input and reading its output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "door/line/fd_line.h"
#include "door/line/line_signals.h"
#include "door/line/transports.h"
#include "line_fds.h"

namespace tav {
namespace {

using testing::nothingToRead;
using testing::readBytes;
using testing::receive;
using testing::writeBytes;

class StdioLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watchLineSignals();
    ASSERT_EQ(::pipe(toDoor_), 0);
    ASSERT_EQ(::pipe(fromDoor_), 0);
    line_ = openStdioLine(toDoor_[0], fromDoor_[1]);
  }
  void TearDown() override {
    line_.reset();
    for (int fd : {toDoor_[0], toDoor_[1], fromDoor_[0], fromDoor_[1]}) ::close(fd);
  }
  void type(std::string_view bytes) { writeBytes(toDoor_[1], bytes); }
  void hangUpCaller() {
    ::close(toDoor_[1]);
    toDoor_[1] = -1;
  }
  int callerScreen() const { return fromDoor_[0]; }

  int toDoor_[2]{-1, -1}, fromDoor_[2]{-1, -1};
  std::unique_ptr<Line> line_;
};

TEST_F(StdioLineTest, CallerBytesArriveAsBytes) {
  for (std::string_view bytes : testing::kSysopLookalikes) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    type(bytes);
    EXPECT_EQ(receive(*line_, bytes.size()), bytes);
    EXPECT_EQ(line_->bytesWaiting(), 0);
  }
  EXPECT_EQ(line_->readByte(), 0) << "no byte waiting reads as 0";
}

TEST_F(StdioLineTest, SendQueuesUntilFlush) {
  line_->send("Hello, ");
  line_->send("caller\xff");
  EXPECT_TRUE(nothingToRead(callerScreen()));
  line_->flush();
  EXPECT_EQ(readBytes(callerScreen(), 14), "Hello, caller\xff");
}

// Far more than a pipe holds, to a caller who reads slowly and a
// descriptor that answers EAGAIN: nothing lost, nothing reordered.
TEST_F(StdioLineTest, LargeOutputArrivesWholeThroughAFullPipe) {
  ::fcntl(fromDoor_[1], F_SETFL, ::fcntl(fromDoor_[1], F_GETFL) | O_NONBLOCK);
  std::string screen;
  for (int i = 0; screen.size() < 3 * FdLine::kQueueBound; ++i) screen += std::to_string(i) + ",";
  std::string seen;
  std::thread caller([&] { seen = readBytes(callerScreen(), screen.size()); });
  line_->send(screen);
  line_->flush();
  caller.join();
  EXPECT_EQ(seen, screen);
  EXPECT_FALSE(line_->carrierLost());
}

TEST_F(StdioLineTest, InputBufferIsBoundedAndLosesNothing) {
  std::string typed;
  for (int i = 0; typed.size() < 3 * FdLine::kInputBound; ++i)
    typed += static_cast<char>('a' + i % 26);
  type(typed);
  EXPECT_LE(static_cast<std::size_t>(line_->bytesWaiting()), FdLine::kInputBound);
  EXPECT_EQ(receive(*line_, typed.size()), typed);
}

TEST_F(StdioLineTest, FlushInputDiscardsWhatWaits) {
  type("stale keys");
  line_->flushInput();
  EXPECT_EQ(line_->bytesWaiting(), 0);
  type("x");
  EXPECT_EQ(receive(*line_, 1), "x");
}

TEST_F(StdioLineTest, EndOfInputIsCarrierLossAfterTheLastKeys) {
  type("bye");
  hangUpCaller();
  EXPECT_EQ(receive(*line_, 3), "bye");
  EXPECT_TRUE(line_->carrierLost());
  EXPECT_EQ(line_->pollFd(), -1) << "a dead descriptor must not wake the wait";
}

TEST_F(StdioLineTest, CallerWhoStopsReadingIsCarrierLossNotADeadDoor) {
  ::close(fromDoor_[0]);
  fromDoor_[0] = -1;
  EXPECT_FALSE(line_->carrierLost());
  line_->send("anyone there?");
  line_->flush();  // EPIPE, and no SIGPIPE
  EXPECT_TRUE(line_->carrierLost());
}

TEST_F(StdioLineTest, HangUpClosesTheLine) {
  line_->send("Goodbye");
  line_->setDtr(false);
  line_->setDtr(true);
  EXPECT_EQ(readBytes(callerScreen(), 100), "Goodbye") << "the caller sees the end of output";
  EXPECT_TRUE(line_->carrierLost());
  line_->close();  // the runtime closes again on the way out
  EXPECT_EQ(line_->transportName(), std::string("stdio"));
}

// A board that hangs up a node whose caller stopped reading: the SIGHUP
// must end a write that blocks on the full pipe, or the door never ends.
TEST(StdioLineHangUpSignal, EndsAWriteBlockedOnAGoneCaller) {
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(::pipe(toDoor), 0);
  ASSERT_EQ(::pipe(fromDoor), 0);
  const int capacity = ::fcntl(fromDoor[1], F_GETPIPE_SZ);
  const pid_t pid = ::fork();
  if (pid == 0) {
    watchLineSignals();
    auto line = openStdioLine(toDoor[0], fromDoor[1]);
    line->send(std::string(4 * static_cast<std::size_t>(capacity), 'x'));
    line->flush();
    ::_exit(line->carrierLost() ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  int queued = 0;  // the door is blocked once the pipe is full
  for (int i = 0; i < 1000 && queued < capacity; ++i) {
    ::poll(nullptr, 0, 10);
    ::ioctl(fromDoor[0], FIONREAD, &queued);
  }
  ASSERT_EQ(queued, capacity);
  ::kill(pid, SIGHUP);
  int status = -1;
  pid_t ended = 0;
  for (int i = 0; i < 1000 && ended == 0; ++i) {  // generous: still blocked is the fault
    ::poll(nullptr, 0, 10);
    ended = ::waitpid(pid, &status, WNOHANG);
  }
  if (ended == 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
  ASSERT_EQ(ended, pid) << "the door was still blocked in its write";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]}) ::close(fd);
}

// Boards that run stdio doors on a pseudo-terminal: the door takes it raw,
// so keys come at once, unechoed and untranslated, and gives it back.
TEST(StdioLineOnATerminal, RawWhileTheDoorRunsAndPutBackAfter) {
  int board = -1, caller = -1;
  ASSERT_EQ(::openpty(&board, &caller, nullptr, nullptr, nullptr), 0);
  termios before{};
  ::tcgetattr(caller, &before);
  auto line = openStdioLine(caller, caller);
  writeBytes(board, "y\r");
  EXPECT_EQ(receive(*line, 2), "y\r") << "no wait for Enter, no CR to LF";
  line->send("a\nb");
  line->flush();
  EXPECT_EQ(readBytes(board, 3), "a\nb") << "no echo, no LF to CR LF";
  const int probe = ::open(::ttyname(caller), O_RDWR | O_NOCTTY);
  line->close();  // and the descriptor is /dev/null now
  termios after{};
  ASSERT_EQ(::tcgetattr(probe, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  for (int fd : {board, caller, probe}) ::close(fd);
}

// A caller (or a board) that stops reading: the flush gives up after the
// stall time on a pipe, a terminal or a socket, whether the board left the
// descriptor blocking or not, and the line counts as lost, so the door ends.
TEST(StdioLineStall, AStalledCallerEndsTheLineWithinTheStallTime) {
  watchLineSignals();
  struct Case {
    const char* reason;
    bool socket;
  } cases[] = {{"a pipe the board never reads", false}, {"a socket the board never reads", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(c.socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, out) : ::pipe(out), 0);
    const int doorEnd = c.socket ? out[0] : out[1];
    auto line = openStdioLine(in[0], doorEnd, 300);
    const auto start = std::chrono::steady_clock::now();
    const std::string screenful(4096, 'x');
    for (int i = 0; i < 2048 && !line->carrierLost(); ++i) {  // up to 8 MB: more than any buffer
      line->send(screenful);
      line->flush();
    }
    EXPECT_TRUE(line->carrierLost()) << "the stalled caller counts as gone";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "bounded by the stall time, not by the caller";
    line->send("more");
    line->flush();  // returns at once on a lost line
    line.reset();
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace tav
