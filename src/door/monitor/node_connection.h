#pragma once
// The sysop's side of a node's socket: connecting, and reading the node's
// messages with a bound on the wait.

#include <chrono>
#include <optional>
#include <string>

#include "door/monitor/monitor_protocol.h"

namespace tav::monitor {

/// A connection to one node's socket; closes it when destroyed.
class NodeConnection {
 public:
  /// Connects to node `node` in the nodes folder `folder`. On failure the
  /// connection is not open and problem() says why in a sysop's words.
  NodeConnection(const std::string& folder, int node);
  ~NodeConnection();
  NodeConnection(const NodeConnection&) = delete;
  NodeConnection& operator=(const NodeConnection&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  /// Why the connection failed or ended.
  const std::string& problem() const { return problem_; }
  int fd() const { return fd_; }

  /// Sends one message; false when the node has gone.
  bool send(MessageType type, std::string_view body);
  /// The next message, waiting at most `wait` (forever when negative);
  /// nothing when the wait passed or the node closed (then isOpen() is
  /// false).
  std::optional<Message> receive(std::chrono::milliseconds wait);
  /// The next message already read, without touching the socket.
  std::optional<Message> buffered() { return reader_.next(); }
  /// Reads what the socket holds now (after poll(2) said so); false when the
  /// node has closed.
  bool readAvailable();

 private:
  int fd_ = -1;
  std::string problem_;
  MessageReader reader_;
};

/// The facts of node `node`, asked with a status hello; nothing when it
/// does not answer within `wait`.
std::optional<NodeFacts> askNodeFacts(const std::string& folder, int node,
                                      std::chrono::milliseconds wait);

}  // namespace tav::monitor
