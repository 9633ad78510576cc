// The node's endpoint on real Unix sockets in a temporary door directory:
// its folder and socket closed to others, a nodes folder that is a link,
// stale and live sockets, the status reply, one steering watcher among
// lookers, the shell at the watcher, and clients that must never hold up
// the node: a watcher that stops reading, connections that say nothing and
// one that writes without pause.

#include "door/monitor/node_endpoint.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "door/monitor/node_connection.h"
#include "support/temp_dir.h"

namespace tav::monitor {
namespace {

using namespace std::chrono_literals;

NodeFacts someFacts() {
  NodeFacts facts;
  facts.callerName = "Jane Caller";
  facts.line = "stdio";
  facts.activity = "menu";
  facts.minutesLeft = 42;
  return facts;
}

class NodeEndpointTest : public ::testing::Test {
 protected:
  std::unique_ptr<NodeEndpoint> open(
      int node = 3, std::chrono::milliseconds helloWait = NodeEndpoint::kHelloWait) {
    std::string problem;
    auto endpoint = NodeEndpoint::open(folder_, node, someFacts, problem, helloWait);
    EXPECT_TRUE(endpoint) << problem;
    return endpoint;
  }
  // A watcher let in, its role read.
  std::unique_ptr<NodeConnection> watcher(NodeEndpoint& node, std::string_view expectedRole) {
    auto connection = std::make_unique<NodeConnection>(folder_, 3);
    EXPECT_TRUE(connection->send(MessageType::kHello, kHelloWatch));
    const auto role = serveUntilMessage(node, *connection);
    EXPECT_TRUE(role && role->type == MessageType::kRole && role->body == expectedRole);
    return connection;
  }
  // The door's wait: a poll of the node's descriptor, and what it found
  // told to the node.
  static void waitAsTheDoorDoes(NodeEndpoint& node, int ms) {
    pollfd p{node.pollFd(), POLLIN, 0};
    node.notePolled(::poll(&p, 1, ms) != 0);
  }
  // Runs the node's side as the door does (a wait, then an ask for a key)
  // until the client has a message.
  static std::optional<Message> serveUntilMessage(NodeEndpoint& node, NodeConnection& client) {
    for (int i = 0; i < 200; ++i) {
      waitAsTheDoorDoes(node, 10);
      node.keyWaiting();
      if (auto message = client.receive(10ms)) return message;
    }
    return std::nullopt;
  }
  bool pollReady(const NodeEndpoint& node) {
    pollfd p{node.pollFd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  testing::TempDir temp_{"tav-endpoint-"};
  std::string folder_ = temp_.dir() + "nodes/";
};

TEST_F(NodeEndpointTest, OpensClosedToOthersAndReplacesOnlyDeadSockets) {
  {
    auto node = open();
    struct stat folder {
    }, socket{};
    ASSERT_EQ(::stat(folder_.c_str(), &folder), 0);
    ASSERT_EQ(::stat((folder_ + "3").c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(socket.st_mode & 07777, 0600u);
    node->present(Screen{});
    EXPECT_FALSE(pollReady(*node)) << "nobody attached: nothing wakes the node";

    std::string problem;
    EXPECT_FALSE(NodeEndpoint::open(folder_, 3, someFacts, problem)) << "node 3 is live";
    EXPECT_EQ(problem,
              "node 3 is already running (" + folder_ + "3 answers); this node plays unmonitored");
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "3")) << "an ended node removes its socket";

  // A socket nobody listens on, as a killed node leaves it.
  const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder_ + "4").c_str());
  ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(dead);
  EXPECT_TRUE(open(4)) << "a stale socket is replaced";

  std::ofstream(folder_ + "5") << "not a socket";
  std::string problem;
  EXPECT_FALSE(NodeEndpoint::open(folder_, 5, someFacts, problem));
  EXPECT_NE(problem.find("is not a node's socket"), std::string::npos) << problem;

  ::chmod(folder_.c_str(), 0755);
  EXPECT_TRUE(open(6));
  struct stat folder {};
  ::stat(folder_.c_str(), &folder);
  EXPECT_EQ(folder.st_mode & 07777, 0700u) << "a folder opened to others is closed again";
}

// Whoever can write the door directory can make nodes a link: the door must
// neither close the target to others nor listen there.
TEST_F(NodeEndpointTest, ANodesFolderThatIsALinkIsRefused) {
  const std::string elsewhere = temp_.dir() + "shared/";
  std::filesystem::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 01777);
  std::filesystem::create_directory_symlink(elsewhere, temp_.dir() + "nodes");
  for (const std::string& folder : {folder_, temp_.dir() + "nodes"}) {
    SCOPED_TRACE(folder);
    std::string problem;
    EXPECT_FALSE(NodeEndpoint::open(folder, 3, someFacts, problem));
    EXPECT_EQ(problem, folder + " is not a folder (a link or a file)");
  }
  struct stat target {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 01777u) << "the link's target keeps its mode";
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "3")) << "no socket made there";
}

TEST_F(NodeEndpointTest, StatusReaderGetsTheFactsAndTheWatcherCount) {
  auto node = open();
  auto looking = watcher(*node, kRoleSteer);
  NodeConnection status(folder_, 3);
  ASSERT_TRUE(status.send(MessageType::kHello, kHelloStatus));
  const auto reply = serveUntilMessage(*node, status);
  ASSERT_TRUE(reply && reply->type == MessageType::kStatus);
  const auto facts = decodeFacts(reply->body);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->callerName, "Jane Caller");
  EXPECT_EQ(facts->minutesLeft, 42);
  EXPECT_EQ(facts->watchers, 1);
  EXPECT_FALSE(serveUntilMessage(*node, status));
  EXPECT_FALSE(status.isOpen()) << "the node closes a status reader after the reply";
}

TEST_F(NodeEndpointTest, OneWatcherSteersTheOthersLook) {
  auto node = open();
  Screen screen;
  screen.at(2, 3) = Cell{'Q', 0x1E};
  node->present(screen);
  auto first = watcher(*node, kRoleSteer);
  auto second = watcher(*node, kRoleLook);
  node->present(screen);
  for (NodeConnection* client : {first.get(), second.get()}) {
    const auto frame = serveUntilMessage(*node, *client);
    ASSERT_TRUE(frame && frame->type == MessageType::kScreen);
    Screen seen;
    ASSERT_TRUE(applyScreenDelta(seen, frame->body));
    EXPECT_EQ(seen, screen) << "the first frame is the whole screen";
  }

  second->send(MessageType::kKey, encodeKey({"l", false, 0}));
  first->send(MessageType::kKey, encodeKey({"=", true, 131}));
  // A Unix socket's send lands in the peer's queue at once, so once the
  // steering key is in, the looking watcher's earlier key has come too.
  bool keyCame = false;
  for (const auto end = std::chrono::steady_clock::now() + 10s;
       !keyCame && std::chrono::steady_clock::now() < end;) {
    waitAsTheDoorDoes(*node, 100);
    keyCame = node->keyWaiting();
  }
  ASSERT_TRUE(keyCame);
  const LocalKey key = node->readKey();
  EXPECT_TRUE(key.alt && key.scanCode == 131);
  EXPECT_FALSE(node->keyWaiting()) << "a looking watcher's key goes nowhere";

  first.reset();  // the steering watcher detaches
  const auto role = serveUntilMessage(*node, *second);
  ASSERT_TRUE(role && role->type == MessageType::kRole);
  EXPECT_EQ(role->body, kRoleSteer) << "the next watcher steers";
}

// A game asks for keys at every print: those asks leave the sockets alone,
// and the node looks once for each wait that found its descriptor
// readable. A key that comes meanwhile shows on the descriptor, so the next
// wait ends at once for it.
TEST_F(NodeEndpointTest, KeysAreLookedForOnceForEachWaitThatFoundSome) {
  auto node = open();
  NodeConnection steering(folder_, 3);
  ASSERT_TRUE(steering.send(MessageType::kHello, kHelloWatch));
  // Before a wait has said anything (a wait that never does), every ask
  // looks.
  std::optional<Message> role;
  for (int ask = 0; ask < 200 && !role; ++ask) {
    node->keyWaiting();
    role = steering.receive(10ms);
  }
  ASSERT_TRUE(role && role->body == kRoleSteer);
  waitAsTheDoorDoes(*node, 0);
  ASSERT_FALSE(node->keyWaiting());
  for (const char* key : {"T", "o"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(steering.send(MessageType::kKey, encodeKey({key, false, 0})));
    EXPECT_FALSE(node->keyWaiting()) << "an ask between waits looked at the sockets";
    waitAsTheDoorDoes(*node, 5000);
    ASSERT_TRUE(node->keyWaiting());
    EXPECT_EQ(node->readKey().key, key);
    EXPECT_FALSE(node->keyWaiting());
  }
}

TEST_F(NodeEndpointTest, ShellRunsAtTheSteeringWatcher) {
  auto node = open();
  auto steering = watcher(*node, kRoleSteer);
  std::thread sysop([&] {
    const auto asked = steering->receive(10s);
    if (asked && asked->type == MessageType::kShell) steering->send(MessageType::kShellDone, "");
  });
  node->runShell();  // returns once the watcher's shell is done
  sysop.join();
  EXPECT_TRUE(steering->isOpen());

  std::thread leaving([&] {
    steering->receive(10s);
    steering.reset();  // the watcher goes away in the middle of the shell
  });
  node->runShell();
  leaving.join();
}

// The watcher's socket fills and the node goes on presenting screens: none
// of it may block. Once the watcher reads again, what it rebuilds is the
// node's screen as it is now.
TEST_F(NodeEndpointTest, AStalledWatcherNeverHoldsUpTheNode) {
  auto node = open();
  auto stalled = watcher(*node, kRoleSteer);
  Screen screen;
  for (int frame = 0; frame < 3000; ++frame) {
    for (int column = 1; column <= kScreenColumns; ++column)
      for (int row = 1; row <= 23; ++row)
        screen.at(row, column) = Cell{static_cast<std::uint8_t>('A' + (frame + row) % 26),
                                      static_cast<std::uint8_t>(frame % 127)};
    node->present(screen);  // would hang here if a send blocked
  }
  Screen seen;
  for (int round = 0; round < 400 && seen != screen; ++round) {
    node->present(screen);
    while (auto message = stalled->receive(5ms)) {
      if (message->type == MessageType::kScreen) {
        ASSERT_TRUE(applyScreenDelta(seen, message->body));
      }
    }
  }
  EXPECT_EQ(seen, screen);
}

// Connections that say nothing fill no table for long: a status reader
// still gets its answer at once, and the silent ones are dropped when their
// hello is late, the timer waking the node for it.
TEST_F(NodeEndpointTest, SilentClientsNeitherKeepOutAStatusReaderNorStay) {
  auto node = open(3, 1000ms);
  std::vector<std::unique_ptr<NodeConnection>> silent;
  for (int i = 0; i < 20; ++i) {
    silent.push_back(std::make_unique<NodeConnection>(folder_, 3));
    node->keyWaiting();
  }
  const auto facts = [&] {
    std::optional<NodeFacts> answer;
    std::thread asking([&] { answer = askNodeFacts(folder_, 3, 5s); });
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         !answer && std::chrono::steady_clock::now() < end;) {
      waitAsTheDoorDoes(*node, 1000);
      node->keyWaiting();
    }
    asking.join();
    return answer;
  };
  const auto answer = facts();
  ASSERT_TRUE(answer) << "20 silent connections kept the status reader out";
  EXPECT_EQ(answer->callerName, "Jane Caller");

  // The node only waits on its descriptor, as a door asleep at the menu does.
  std::size_t closed = 0;
  for (const auto end = std::chrono::steady_clock::now() + 10s;
       closed < silent.size() && std::chrono::steady_clock::now() < end;) {
    waitAsTheDoorDoes(*node, 1000);
    node->keyWaiting();
    closed = 0;
    for (auto& client : silent)
      if (!client->isOpen() || !client->readAvailable()) ++closed;
  }
  EXPECT_EQ(closed, silent.size()) << "silent clients are dropped once their hello is late";
  EXPECT_TRUE(watcher(*node, kRoleSteer)) << "a watcher that says hello stays";
}

// A client of the door's own user that writes tiny frames without pause:
// each pass of the node's loop reads a bounded amount of it and returns to
// the caller, however much is waiting; the rest is read in later passes.
TEST_F(NodeEndpointTest, AFloodOfTinyFramesIsReadABoundedAmountAPass) {
  auto node = open();
  auto flooder = watcher(*node, kRoleSteer);
  std::string frames;  // many tiny frames to a send, so the socket holds many
  while (frames.size() < 4000) frames += encodeMessage(MessageType::kShellDone, "");
  const auto queued = [&] {
    int bytes = 0;
    ::ioctl(flooder->fd(), SIOCOUTQ, &bytes);
    return bytes;
  };
  std::size_t sent = 0;
  for (ssize_t n; (n = ::send(flooder->fd(), frames.data(), frames.size(), MSG_DONTWAIT)) > 0;)
    sent += static_cast<std::size_t>(n);
  ASSERT_GT(sent, 16 * NodeEndpoint::kReadPerPass) << "the socket holds a flood";
  const auto pass = [&] {
    waitAsTheDoorDoes(*node, 0);
    node->keyWaiting();
  };
  const int before = queued();
  pass();
  EXPECT_GT(queued(), before / 2) << "one pass read the whole flood";
  int passes = 1;
  for (; queued() > 0 && passes < 100000; ++passes) pass();
  EXPECT_EQ(queued(), 0) << "what waits is read in later passes";
  EXPECT_GT(passes, 16);
  EXPECT_TRUE(watcher(*node, kRoleLook)) << "the node still serves others";
}

TEST_F(NodeEndpointTest, RestoreTellsTheWatchersTheCallIsOver) {
  auto node = open();
  auto client = watcher(*node, kRoleSteer);
  node->restore();
  std::optional<Message> last;
  while (auto message = client->receive(1s)) last = message;
  ASSERT_TRUE(last);
  EXPECT_EQ(last->type, MessageType::kEnd);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "3"));
  EXPECT_EQ(node->pollFd(), -1);
}

}  // namespace
}  // namespace tav::monitor
