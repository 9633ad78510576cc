#pragma once
// The node's control endpoint: a Unix socket in the door directory's nodes
// folder, named by the node number, through which the sysop's tools list
// the node and watch it. To the runtime it is one more sysop's terminal:
// the steering watcher's keys come out of it, the local screen goes into
// it, and the shell runs at the watcher.
//
// Only the door's own user (or root) gets in: the folder is 0700, the socket
// 0600, and every peer's credentials are checked. A `nodes` that is a link
// or belongs to another user is refused, and the socket is made and removed
// through the folder as opened, never through its name again. Even the
// door's own user cannot freeze the node: a client is read a bounded amount
// per pass, and one that says no hello within a few seconds is dropped (and
// is the first to go when the table is full). With nobody attached the
// endpoint costs nothing: its descriptor wakes the door only when a client
// connects or writes, and its sockets are looked at only when the door's
// wait says that descriptor is readable, never at every ask for a key (a
// game asks at every print). A watcher that stops reading never holds up the
// caller: frames it cannot take are skipped, and when it takes bytes again
// it gets everything that changed since the last frame it did take.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/monitor/monitor_protocol.h"
#include "door/terminal/sysop_terminal.h"

namespace tav::monitor {

class NodeEndpoint : public SysopTerminal {
 public:
  /// Clients (watchers and status readers) a node serves at once; more are
  /// turned away.
  static constexpr std::size_t kClientBound = 16;
  /// Bytes a client may have waiting to be sent before frames are skipped.
  static constexpr std::size_t kOutboxBound = 2 * kLongestBody;
  /// How long a client may take to say its hello (or to take the last
  /// bytes it is sent before it is closed).
  static constexpr std::chrono::milliseconds kHelloWait{3000};
  /// Bytes read from one client in one pass of the node's loop.
  static constexpr std::size_t kReadPerPass = 4096;

  using FactsSource = std::function<NodeFacts()>;

  /// Listens on `folder`/`node` (the folder is made 0700 when missing). A
  /// socket left by a node that died is replaced. Returns nullptr with
  /// `problem` set when the node cannot listen: another live node has the
  /// number, the folder is not a directory of this user (a link to one is
  /// not), or the folder or socket cannot be made. `helloWait` is
  /// kHelloWait but in tests.
  static std::unique_ptr<NodeEndpoint> open(const std::string& folder, int node, FactsSource facts,
                                            std::string& problem,
                                            std::chrono::milliseconds helloWait = kHelloWait);
  ~NodeEndpoint() override;
  NodeEndpoint(const NodeEndpoint&) = delete;
  NodeEndpoint& operator=(const NodeEndpoint&) = delete;

  /// True when a steering watcher's key waits. Looks at the sockets only
  /// when the last wait said pollFd() was readable, or when no wait has
  /// said anything yet (a wait that never tells: every ask looks).
  bool keyWaiting() override;
  LocalKey readKey() override;
  void present(const Screen& screen) override;
  /// Asks the steering watcher to run the sysop's shell and waits until it
  /// has ended (or the watcher has gone); without one it returns at once.
  void runShell() override;
  /// Tells the watchers the call is over, closes every connection and
  /// removes the socket.
  void restore() override;
  int pollFd() const override;
  void notePolled(bool readable) override;

  /// The watchers attached now.
  int watcherCount() const;

 private:
  struct Client {
    int fd = -1;
    bool watching = false;
    bool steering = false;
    bool closing = false;  // drop once the outbox is sent
    MessageReader reader;
    std::string outbox;
    Screen sent;                                     // what the watcher was last sent
    bool sentAny = false;                            // false: its first frame is the whole screen
    bool greeted = false;                            // said its hello
    std::chrono::steady_clock::time_point deadline;  // for the hello, or to take the last bytes
  };
  struct Places {
    int folder = -1;   // the nodes folder, opened without following a link
    std::string name;  // the socket's name in it
    std::string path;  // the socket's path, for messages
  };

  NodeEndpoint(int listenFd, int epollFd, int timerFd, Places places, FactsSource facts,
               std::chrono::milliseconds helloWait);
  void service();
  void accept();
  bool makeRoom();
  void close(Client& client);
  void dropLate();
  void armTimer();
  void readFrom(Client& client);
  void handle(Client& client, const Message& message);
  void queue(Client& client, MessageType type, std::string_view body);
  void sendOutbox(Client& client);
  void frame(Client& client, const Screen& screen);
  void dropClosed();
  void chooseSteering();

  int listen_;
  int epoll_;
  int timer_;  // wakes the node when a client's deadline passes
  std::optional<std::chrono::steady_clock::time_point> armedFor_;  // the timer's deadline now
  WaitNotice waitNotice_;
  Places places_;
  FactsSource facts_;
  std::chrono::milliseconds helloWait_;
  bool open_ = true;
  bool shellDone_ = false;
  std::vector<std::unique_ptr<Client>> clients_;  // in the order they came
  std::deque<LocalKey> keys_;
  Screen lastScreen_;
  bool haveScreen_ = false;
};

}  // namespace tav::monitor
