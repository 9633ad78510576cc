// Connecting to a node and reading its frames.

#include "door/monitor/node_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tav::monitor {

// Connects to a node's Unix socket and turns its byte stream into messages. The constructor leaves
// either an open descriptor or -1 with a reason in problem_, and the other calls test for that -1
// instead of failing. Bytes go from readAvailable into reader_, and receive takes whole messages
// out of it, polling for more until its deadline.
NodeConnection::NodeConnection(const std::string& folder, int node) {
  const std::string path = nodeSocketPath(folder, node);
  const std::string name = "node " + std::to_string(node);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating NUL must fit too: with Linux's 108-byte sun_path, a path of 107 characters
  // passes and one of 108 is refused.
  if (path.size() >= sizeof address.sun_path) {
    problem_ = path + ": the path is too long for a socket";
    return;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    problem_ = std::string("cannot make a socket: ") + std::strerror(errno);
    return;
  }
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return;
  // Saved first, because close may overwrite errno.
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  // ECONNREFUSED means the socket file is there but nobody listens on it, as after a node that
  // died.
  if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
    problem_ = name + " is not running";
  } else if (error == EACCES || error == EPERM) {
    problem_ = name + " belongs to another user: permission denied";
  } else {
    problem_ = "cannot reach " + name + ": " + std::strerror(error);
  }
}

NodeConnection::~NodeConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool NodeConnection::send(MessageType type, std::string_view body) {
  if (fd_ < 0) return false;
  const std::string frame = encodeMessage(type, body);
  std::string_view rest = frame;
  while (!rest.empty()) {
    // A send may take only part of the frame, so the loop goes on with the rest. MSG_NOSIGNAL
    // turns a vanished node into an error return instead of a fatal SIGPIPE.
    const ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool NodeConnection::readAvailable() {
  if (fd_ < 0) return false;
  char chunk[8192];
  ssize_t n;
  do n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    reader_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    return !reader_.broken();
  }
  // Nothing to read just now is no failure; end of stream (0) or another error closes the
  // descriptor.
  if (n < 0 && errno == EAGAIN) return true;
  ::close(fd_);
  fd_ = -1;
  return false;
}

std::optional<Message> NodeConnection::receive(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Looked at before fd_, so messages read before the node closed are still delivered.
    if (auto message = reader_.next()) return message;
    if (fd_ < 0) return std::nullopt;
    int ms = -1;
    if (wait.count() >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      // Recomputed each round, so interruptions and partial frames don't extend the wait. A wait
      // of 0 returns only what is already buffered.
      if (left.count() <= 0) return std::nullopt;
      ms = static_cast<int>(left.count());
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    if (!readAvailable() && !reader_.broken()) continue;  // closed: hand out what came first
    if (reader_.broken()) return std::nullopt;
  }
}

std::optional<NodeFacts> askNodeFacts(const std::string& folder, int node,
                                      std::chrono::milliseconds wait) {
  NodeConnection connection(folder, node);
  // A failed connect ends here as well, since send returns false without a descriptor.
  if (!connection.send(MessageType::kHello, kHelloStatus)) return std::nullopt;
  const auto reply = connection.receive(wait);
  if (!reply || reply->type != MessageType::kStatus) return std::nullopt;
  return decodeFacts(reply->body);
}

}  // namespace tav::monitor
