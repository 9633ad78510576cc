// The node's control endpoint. Everything is non-blocking: the door reads
// the endpoint when its wait says a client wrote, and writes frames only
// when the screen is presented, so a client can never hold up the caller.

#include "door/monitor/node_endpoint.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tav::monitor {

namespace {

constexpr std::size_t kKeyBound = 64;
constexpr int kBacklog = 8;

bool fillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when something answers on the socket: a live node has the number.
bool answers(const std::string& path) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return live;
}

std::string systemError(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The folder exists, is ours and is open to nobody else.
bool prepareFolder(const std::string& folder, std::string& problem) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = systemError("cannot make", folder);
    return false;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = folder + " is not a folder";
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    problem = folder + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    problem = systemError("cannot restrict", folder);
    return false;
  }
  return true;
}

bool peerAllowed(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid() || peer.uid == 0;
}

}  // namespace

std::unique_ptr<NodeEndpoint> NodeEndpoint::open(const std::string& folder, int node,
                                                 FactsSource facts, std::string& problem) {
  if (!prepareFolder(folder, problem)) return nullptr;
  const std::string path = nodeSocketPath(folder, node);
  sockaddr_un address{};
  if (!fillAddress(path, address)) {
    problem = path + ": the path is too long for a socket";
    return nullptr;
  }
  const std::string busy = "node " + std::to_string(node) + " is already running (" + path +
                           " answers); this node plays unmonitored";
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      problem = path + " is not a node's socket; this node plays unmonitored";
      return nullptr;
    }
    if (answers(path)) {
      problem = busy;
      return nullptr;
    }
    ::unlink(path.c_str());  // left by a node that ended without removing it
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = systemError("cannot make the socket", path);
    return nullptr;
  }
  // The socket is made 0600 from the start: no moment in which others could
  // connect (the folder already keeps them out).
  const mode_t oldMask = ::umask(077);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(oldMask);
  if (bound != 0) {
    problem = errno == EADDRINUSE ? busy : systemError("cannot listen on", path);
    ::close(fd);
    return nullptr;
  }
  const int epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kBacklog) != 0 || epollFd < 0 ||
      ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
    problem = systemError("cannot listen on", path);
    ::unlink(path.c_str());
    ::close(fd);
    if (epollFd >= 0) ::close(epollFd);
    return nullptr;
  }
  return std::unique_ptr<NodeEndpoint>(new NodeEndpoint(fd, epollFd, path, std::move(facts)));
}

NodeEndpoint::NodeEndpoint(int listenFd, int epollFd, std::string path, FactsSource facts)
    : listen_(listenFd), epoll_(epollFd), path_(std::move(path)), facts_(std::move(facts)) {}

NodeEndpoint::~NodeEndpoint() {
  NodeEndpoint::restore();  // this class's own: no derived part is left to call
}

int NodeEndpoint::pollFd() const { return open_ ? epoll_ : -1; }

int NodeEndpoint::watcherCount() const {
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) {
    return c->watching && c->fd >= 0 && !c->closing;
  }));
}

void NodeEndpoint::service() {
  if (!open_) return;
  epoll_event events[kClientBound + 1];
  const int ready = ::epoll_wait(epoll_, events, static_cast<int>(kClientBound + 1), 0);
  for (int i = 0; i < ready; ++i) {
    if (events[i].data.fd == listen_) {
      accept();
      continue;
    }
    for (auto& client : clients_)
      if (client->fd == events[i].data.fd) readFrom(*client);
  }
  // A status reply may not have fitted at once.
  for (auto& client : clients_)
    if (!client->outbox.empty()) sendOutbox(*client);
  dropClosed();
}

void NodeEndpoint::accept() {
  for (;;) {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!peerAllowed(fd)) {
      const std::string refusal = encodeMessage(MessageType::kRefused, "not the door's user");
      [[maybe_unused]] auto n = ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
      ::close(fd);
      continue;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (clients_.size() >= kClientBound || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
      ::close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    clients_.push_back(std::move(client));
  }
}

void NodeEndpoint::readFrom(Client& client) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      client.reader.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
      while (auto message = client.reader.next()) handle(client, *message);
      if (client.reader.broken()) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    break;  // the client has gone (or sent nonsense)
  }
  client.closing = true;
  client.outbox.clear();
}

void NodeEndpoint::handle(Client& client, const Message& message) {
  switch (message.type) {
    case MessageType::kHello:
      if (message.body == kHelloStatus) {
        NodeFacts facts = facts_ ? facts_() : NodeFacts{};
        facts.watchers = watcherCount();
        queue(client, MessageType::kStatus, encodeFacts(facts));
        client.closing = true;
      } else if (message.body == kHelloWatch && !client.watching) {
        const bool steered = std::any_of(clients_.begin(), clients_.end(),
                                         [](const auto& c) { return c->steering && !c->closing; });
        client.watching = true;
        client.steering = !steered;
        queue(client, MessageType::kRole, client.steering ? kRoleSteer : kRoleLook);
        if (haveScreen_) frame(client, lastScreen_);
      }
      return;
    case MessageType::kKey:
      if (client.steering && keys_.size() < kKeyBound) {
        if (auto key = decodeKey(message.body)) keys_.push_back(std::move(*key));
      }
      return;
    case MessageType::kShellDone:
      if (client.steering) shellDone_ = true;
      return;
    default:
      return;  // nothing else is a client's to send
  }
}

void NodeEndpoint::queue(Client& client, MessageType type, std::string_view body) {
  if (client.fd < 0) return;
  client.outbox += encodeMessage(type, body);
  sendOutbox(client);
}

void NodeEndpoint::sendOutbox(Client& client) {
  while (!client.outbox.empty() && client.fd >= 0) {
    const ssize_t n =
        ::send(client.fd, client.outbox.data(), client.outbox.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      client.outbox.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
    } else if (n < 0 && errno == EAGAIN) {
      return;  // the rest goes at the next frame
    } else {
      client.outbox.clear();
      client.closing = true;
      return;
    }
  }
}

// A watcher still taking the last frame skips this one; the next frame it
// gets carries every change since the last one it took.
void NodeEndpoint::frame(Client& client, const Screen& screen) {
  if (!client.outbox.empty()) sendOutbox(client);
  if (!client.outbox.empty() || client.closing) return;
  static const Screen blank{};
  std::string delta = encodeScreenDelta(client.sentAny ? client.sent : blank, screen);
  if (delta.empty() && client.sentAny) return;
  if (delta.empty()) delta = encodeScreenDelta(Screen{}, screen);
  queue(client, MessageType::kScreen, delta);
  client.sent = screen;
  client.sentAny = true;
}

void NodeEndpoint::dropClosed() {
  bool lostSteering = false;
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& client = **it;
    if (!client.closing || !client.outbox.empty()) {
      ++it;
      continue;
    }
    lostSteering = lostSteering || client.steering;
    // Closing leaves the epoll set too; removing it first only keeps the set
    // exact should the descriptor have been duplicated.
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, client.fd, nullptr);
    ::close(client.fd);
    it = clients_.erase(it);
  }
  if (lostSteering) chooseSteering();
}

// The watcher that came first after the one that steered steers now.
void NodeEndpoint::chooseSteering() {
  for (auto& client : clients_) {
    if (!client->watching || client->closing) continue;
    if (!client->steering) {
      client->steering = true;
      queue(*client, MessageType::kRole, kRoleSteer);
    }
    return;
  }
}

bool NodeEndpoint::keyWaiting() {
  service();
  return !keys_.empty();
}

LocalKey NodeEndpoint::readKey() {
  if (!keyWaiting()) return {};
  LocalKey key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void NodeEndpoint::present(const Screen& screen) {
  if (clients_.empty()) return;  // nobody to show it to: no work at all
  lastScreen_ = screen;
  haveScreen_ = true;
  for (auto& client : clients_)
    if (client->watching) frame(*client, screen);
  dropClosed();
}

void NodeEndpoint::runShell() {
  service();
  Client* shellAt = nullptr;
  for (auto& client : clients_)
    if (client->steering && !client->closing) shellAt = client.get();
  if (!shellAt) return;
  shellDone_ = false;
  queue(*shellAt, MessageType::kShell, "");
  const auto stillThere = [&] {
    return std::any_of(clients_.begin(), clients_.end(),
                       [&](const auto& c) { return c.get() == shellAt && !c->closing; });
  };
  // The caller waits while the sysop is in the shell, as at the node's own
  // terminal; status readers are still answered meanwhile.
  while (open_ && !shellDone_ && stillThere()) {
    pollfd p{epoll_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
    service();
  }
  keys_.clear();  // what the sysop typed belonged to the shell
}

void NodeEndpoint::restore() {
  if (!open_) return;
  open_ = false;
  for (auto& client : clients_) {
    if (client->watching && !client->closing) {
      client->outbox += encodeMessage(MessageType::kEnd, "the call is over");
      sendOutbox(*client);
    }
    ::close(client->fd);
  }
  clients_.clear();
  ::close(listen_);
  ::close(epoll_);
  ::unlink(path_.c_str());
}

}  // namespace tav::monitor
