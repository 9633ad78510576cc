// The relay line over real TCP connections on loopback: the test is the
// board that relays the caller.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/line/line_signals.h"
#include "door/line/transports.h"
#include "line_fds.h"
#include "line_stall.h"

namespace tav {
namespace {

using std::chrono::steady_clock;

TEST(RelayLine, CallerBytesAndDoorBytesPassAsTheyAre) {
  watchLineSignals();
  testing::Listener board(8);
  auto line = openRelayLine(board.address());
  const int relay = board.acceptOne();
  ASSERT_GE(relay, 0);
  testing::writeBytes(relay, "x\xff");
  EXPECT_EQ(testing::receive(*line, 2), "x\xff");
  line->send("\xff\r\n");
  line->flush();
  EXPECT_EQ(testing::readBytes(relay, 3), "\xff\r\n");
  ::close(relay);
}

// A board whose accept queue is full answers no SYN: the connect gives up
// after its bound, naming the board, instead of hanging the node.
TEST(RelayLine, ABoardThatTakesNoConnectionFailsWithinTheBound) {
  testing::Listener board(0);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) fillers.push_back(testing::connectWithoutWaiting(board.port()));
  const auto start = steady_clock::now();
  try {
    openRelayLine(board.address(), 500);
    ADD_FAILURE() << "the connection was taken";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(board.address()), std::string::npos) << error.what();
  }
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
  for (int fd : fillers) ::close(fd);
}

// The board keeps typing the caller's keys but never reads what the door
// sends: the line is lost within the stall time once the socket stops
// taking bytes away, however much room its send buffer still grows.
TEST(RelayLine, ABoardThatTypesButNeverReadsIsALostCarrier) {
  watchLineSignals();
  testing::Listener board(8);
  auto line = openRelayLine(board.address(), 5000, 300);
  const int relay = board.acceptOne();
  ASSERT_GE(relay, 0);
  EXPECT_TRUE(testing::typesButNeverReads(*line, relay)) << "the line stayed up";
  ::close(relay);
}

}  // namespace
}  // namespace tav
