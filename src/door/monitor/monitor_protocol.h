#pragma once
// What a node and the sysop's tools say to each other over the node's Unix
// socket. Every message is one frame: a type byte, the body's length in four
// bytes (least significant first), then the body. A client opens with a
// hello ("watch" or "status"); a status client gets one status message and
// the node closes; a watcher gets its role, then screens while the node
// runs, and sends keys if it steers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/screen/screen.h"
#include "door/terminal/sysop_terminal.h"

namespace tav::monitor {

enum class MessageType : std::uint8_t {
  kHello = 'h',      // client to node: "watch" or "status"
  kKey = 'k',        // watcher to node: one sysop key (encodeKey)
  kShellDone = 'd',  // watcher to node: the sysop's shell has ended
  kStatus = 's',     // node to client: the node's facts (encodeFacts)
  kRole = 'r',       // node to watcher: "steer" or "look"
  kScreen = 'f',     // node to watcher: what changed on the local screen (encodeScreenDelta)
  kShell = 'j',      // node to the steering watcher: run the sysop's shell now
  kRefused = 'x',    // node to client: the peer is not the door's user
  kEnd = 'e',        // node to watcher: the call is over
};

inline constexpr std::string_view kHelloWatch = "watch";
inline constexpr std::string_view kHelloStatus = "status";
inline constexpr std::string_view kRoleSteer = "steer";
inline constexpr std::string_view kRoleLook = "look";
/// The longest body a frame may have; a longer one means the peer is broken.
inline constexpr std::size_t kLongestBody = 16384;
inline constexpr std::size_t kHeaderBytes = 5;

struct Message {
  MessageType type{};
  std::string body;
};

/// The frame of one message.
std::string encodeMessage(MessageType type, std::string_view body);

/// Cuts the bytes of a stream into messages.
class MessageReader {
 public:
  /// Adds bytes read from the stream.
  void feed(std::string_view bytes);
  /// The next whole message, or nothing until more bytes come. After a frame
  /// longer than kLongestBody the reader is broken and returns nothing.
  std::optional<Message> next();
  /// True once the stream sent a frame no node or watcher would send.
  bool broken() const { return broken_; }

 private:
  std::string pending_;
  bool broken_ = false;
};

/// The body of a screen message that turns `last` into `next`: the cursor,
/// then runs of changed cells. Empty when the screens are equal.
std::string encodeScreenDelta(const Screen& last, const Screen& next);
/// Applies a screen message's body; false (the screen as it was) when the
/// body is malformed.
bool applyScreenDelta(Screen& screen, std::string_view body);

/// The body of a key message.
std::string encodeKey(const LocalKey& key);
/// The key of a key message's body; nothing when it is malformed.
std::optional<LocalKey> decodeKey(std::string_view body);

/// What `tavrel --nodes` shows of one node.
struct NodeFacts {
  int node = 0;
  long pid = 0;
  std::string callerName;
  std::string callerLocation;
  std::string line;  // "stdio", "socket" or "tty"
  int minutesLeft = 0;
  std::string activity;  // "title", "menu", "level 2 game", "chat", ...
  int idleSeconds = 0;   // since the caller's (or the sysop's) last key
  int watchers = 0;
  bool operator==(const NodeFacts&) const = default;
};

/// The body of a status message: one "name=value" line per fact.
std::string encodeFacts(const NodeFacts& facts);
/// The facts of a status message's body; unknown names are skipped, so an
/// older tool reads a newer node. Nothing when the node number is missing.
std::optional<NodeFacts> decodeFacts(std::string_view body);

/// The socket of node `node` in the door directory's nodes folder
/// (`folder` ends in "/" or is empty for the current directory).
std::string nodeSocketPath(std::string_view folder, int node);
/// The nodes folder in `doorDirectory` ("" or ending in "/").
std::string nodesFolder(std::string_view doorDirectory);

}  // namespace tav::monitor
