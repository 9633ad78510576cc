// The socket line over a real connection: the test is the caller's telnet
// client on the other end.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "door/line/line_signals.h"
#include "door/line/telnet_filter.h"
#include "door/line/transports.h"
#include "line_fds.h"
#include "line_stall.h"

namespace tav {
namespace {

using testing::nothingToRead;
using testing::readBytes;
using testing::receive;
using testing::writeBytes;

// Each fixture test plays the caller on one end of a Unix socket pair and gives the other end to
// openSocketLine, then checks which bytes cross and when the line reports its carrier lost.
// Opening the line already sends a telnet greeting, so tests that compare later output read it off
// the client's end first. The tests after the fixture's build their own descriptors, because they
// need a TCP reset, something that is no socket, or a caller who never reads.
const std::string IAC = "\xff", DO = "\xff\xfd", WONT = "\xff\xfc", TTYPE = "\x18";

class SocketLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watchLineSignals();
    int fds[2];
    // A fatal failure here makes gtest skip the test body, so no test runs with a null line_.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    client_ = fds[0];
    line_ = openSocketLine(fds[1]);
  }
  void TearDown() override {
    line_.reset();
    if (client_ >= 0) ::close(client_);
  }
  void hangUpClient() {
    ::close(client_);
    // The -1 tells TearDown that this end is closed already; closing the old number again could
    // hit a descriptor opened since.
    client_ = -1;
  }

  int client_ = -1;
  std::unique_ptr<Line> line_;
};

TEST_F(SocketLineTest, OpenTellsTheClientTheDoorEchoes) {
  const auto greeting = TelnetFilter::greeting();
  EXPECT_EQ(readBytes(client_, greeting.size()), greeting);
}

TEST_F(SocketLineTest, TelnetIsTheLinesBusinessNotTheCallers) {
  readBytes(client_, TelnetFilter::greeting().size());
  // Traced through: DO TTYPE is taken out to be refused, n and CR pass, the NUL after CR goes, IAC
  // IAC becomes one 0xFF, y passes and CR LF shrinks to CR. That leaves the five bytes expected
  // below.
  writeBytes(client_, DO + TTYPE + "n\r" + std::string(1, '\0') + IAC + IAC + "y\r\n");
  EXPECT_EQ(receive(*line_, 5), "n\r\xffy\r");
  EXPECT_EQ(line_->bytesWaiting(), 0);
  line_->send("\xff!");
  line_->flush();
  EXPECT_EQ(readBytes(client_, 6), WONT + TTYPE + "\xff\xff!")
      << "the refusal goes out with the next flush, the door's 0xFF doubled";
}

TEST_F(SocketLineTest, CallerBytesArriveAsBytes) {
  for (std::string_view bytes : testing::kSysopLookalikes) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    writeBytes(client_, bytes);
    EXPECT_EQ(receive(*line_, bytes.size()), bytes);
  }
}

TEST_F(SocketLineTest, SendQueuesUntilFlush) {
  readBytes(client_, TelnetFilter::greeting().size());
  line_->send("radar");
  EXPECT_TRUE(nothingToRead(client_));
  line_->flush();
  EXPECT_EQ(readBytes(client_, 5), "radar");
}

TEST_F(SocketLineTest, ClosedConnectionIsCarrierLoss) {
  readBytes(client_, TelnetFilter::greeting().size());  // unread, it would make a reset
  writeBytes(client_, "q");
  hangUpClient();
  EXPECT_EQ(receive(*line_, 1), "q");
  EXPECT_TRUE(line_->carrierLost());
  EXPECT_EQ(line_->pollFd(), -1);
  line_->send("lost?");
  line_->flush();  // no SIGPIPE
  EXPECT_TRUE(line_->carrierLost());
}

TEST_F(SocketLineTest, HangUpEndsTheConnection) {
  readBytes(client_, TelnetFilter::greeting().size());
  line_->send("NO CARRIER");
  // No flush comes before this, so dropping DTR itself has to send the queued text before the
  // connection ends. Raising DTR afterwards must not bring the line back.
  line_->setDtr(false);
  line_->setDtr(true);
  EXPECT_EQ(readBytes(client_, 100), "NO CARRIER") << "then end of stream";
  EXPECT_TRUE(line_->carrierLost());
}

// A TCP connection the client aborts arrives as a reset, not an end of
// stream.
TEST(SocketLineReset, ResetConnectionIsCarrierLoss) {
  watchLineSignals();
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // bind was given port 0, so the kernel picked a free port; this reads it back into address for
  // the connect.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  // The kernel completes the handshake from the listen backlog, so this blocking connect returns
  // although accept is called only afterwards, on the same thread.
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), size), 0);
  auto line = openSocketLine(::accept(listener, nullptr, nullptr));
  ::close(listener);
  // Linger switched on with a zero time makes close send a reset instead of the normal end of
  // stream.
  linger abort{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(client);
  pollfd p{line->pollFd(), POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 2000), 0);
  EXPECT_TRUE(line->carrierLost());
  EXPECT_EQ(line->pollFd(), -1);
}

TEST(SocketLineOpen, RefusesWhatIsNoSocket) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // An invalid number, an open descriptor that is a pipe, and a number not expected to be open.
  for (int fd : {-1, pipeFds[0], 1000}) {
    SCOPED_TRACE(fd);
    EXPECT_THROW(openSocketLine(fd), std::runtime_error);
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// A telnet caller who keeps typing but never reads what the door sends:
// the line is lost within the stall time once the socket stops taking bytes
// away, however much room its send buffer still grows.
TEST(SocketLineStall, ACallerWhoTypesButNeverReadsIsALostCarrier) {
  watchLineSignals();
  testing::Listener board(8);
  const int caller = testing::connectWithoutWaiting(board.port());
  const int door = board.acceptOne();
  ASSERT_GE(door, 0);
  auto line = openSocketLine(door, 300);
  EXPECT_TRUE(testing::typesButNeverReads(*line, caller)) << "the line stayed up";
  line.reset();
  ::close(caller);
}

}  // namespace
}  // namespace tav
