// The node's control endpoint. Everything is non-blocking: the door reads
// the endpoint when its wait says a client wrote, and writes frames only
// when the screen is presented, so a client can never hold up the caller.

#include "door/monitor/node_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

// The folder, opened: it exists, is a directory of ours (not a link to one,
// which could point anywhere, such as /tmp) and is open to nobody else.
// Whoever can write the door directory may have put something else under
// the name, so the name is looked at once, without following a link, and
// the descriptor is what is checked and changed. -1 with `problem` set.
int openFolder(const std::string& folder, std::string& problem) {
  std::string name = folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();  // "nodes/" would follow a link
  if (name.empty()) name = ".";
  if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = systemError("cannot make", folder);
    return -1;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = errno == ELOOP || errno == ENOTDIR ? folder + " is not a folder (a link or a file)"
                                                 : systemError("cannot open", folder);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  if (info.st_uid != ::geteuid()) {
    problem = folder + " belongs to another user";
    ::close(fd);
    return -1;
  }
  if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    problem = systemError("cannot restrict", folder);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The path of `name` in the opened folder that bind and connect follow to
// the folder itself, whatever its name leads to by now.
std::string throughFolder(int folder, const std::string& name, const std::string& plainPath) {
  const std::string proc = "/proc/self/fd/" + std::to_string(folder);
  if (::access(proc.c_str(), X_OK) != 0) return plainPath;  // no /proc: the folder was checked
  return proc + "/" + name;
}

bool peerAllowed(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid() || peer.uid == 0;
}

// Listens at `address` with the socket 0600 from the start: no moment in
// which others could connect (the folder already keeps them out). -1 with
// errno set.
int listenAt(const sockaddr_un& address, int folder, const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const mode_t oldMask = ::umask(077);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(oldMask);
  if (bound != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (::fchmodat(folder, name.c_str(), 0600, 0) != 0 || ::listen(fd, kBacklog) != 0) {
    const int error = errno;
    ::unlinkat(folder, name.c_str(), 0);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int watchingEpoll(int listenFd, int timerFd) {
  const int epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0) return -1;
  for (const int fd : {listenFd, timerFd}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
      ::close(epollFd);
      return -1;
    }
  }
  return epollFd;
}

}  // namespace

std::unique_ptr<NodeEndpoint> NodeEndpoint::open(const std::string& folder, int node,
                                                 FactsSource facts, std::string& problem,
                                                 std::chrono::milliseconds helloWait) {
  Places places;
  places.folder = openFolder(folder, problem);
  if (places.folder < 0) return nullptr;
  places.name = std::to_string(node);
  places.path = nodeSocketPath(folder, node);
  const auto fail = [&](std::string why) {
    problem = std::move(why);
    ::close(places.folder);
    return nullptr;
  };
  sockaddr_un address{};
  if (!fillAddress(places.path, address) ||
      !fillAddress(throughFolder(places.folder, places.name, places.path), address))
    return fail(places.path + ": the path is too long for a socket");
  const std::string reachable = address.sun_path;
  const std::string busy = "node " + std::to_string(node) + " is already running (" + places.path +
                           " answers); this node plays unmonitored";
  struct stat info {};
  if (::fstatat(places.folder, places.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(info.st_mode))
      return fail(places.path + " is not a node's socket; this node plays unmonitored");
    if (answers(reachable)) return fail(busy);
    ::unlinkat(places.folder, places.name.c_str(),
               0);  // left by a node that ended without removing it
  }
  const int fd = listenAt(address, places.folder, places.name);
  if (fd < 0)
    return fail(errno == EADDRINUSE ? busy : systemError("cannot listen on", places.path));
  const int timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  const int epollFd = timerFd < 0 ? -1 : watchingEpoll(fd, timerFd);
  if (epollFd < 0) {
    std::string why = systemError("cannot listen on", places.path);
    ::unlinkat(places.folder, places.name.c_str(), 0);
    ::close(fd);
    if (timerFd >= 0) ::close(timerFd);
    return fail(std::move(why));
  }
  return std::unique_ptr<NodeEndpoint>(
      new NodeEndpoint(fd, epollFd, timerFd, std::move(places), std::move(facts), helloWait));
}

NodeEndpoint::NodeEndpoint(int listenFd, int epollFd, int timerFd, Places places, FactsSource facts,
                           std::chrono::milliseconds helloWait)
    : listen_(listenFd),
      epoll_(epollFd),
      timer_(timerFd),
      places_(std::move(places)),
      facts_(std::move(facts)),
      helloWait_(helloWait) {}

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
  epoll_event events[kClientBound + 2];
  const int ready = ::epoll_wait(epoll_, events, static_cast<int>(kClientBound + 2), 0);
  bool connecting = false;
  for (int i = 0; i < ready; ++i) {
    if (events[i].data.fd == listen_) {
      connecting = true;
      continue;
    }
    if (events[i].data.fd == timer_) {
      std::uint64_t expirations = 0;
      [[maybe_unused]] auto n = ::read(timer_, &expirations, sizeof expirations);
      continue;
    }
    for (auto& client : clients_)
      if (client->fd == events[i].data.fd) readFrom(*client);
  }
  // After the reads: a hello that has come counts before a full table
  // makes room for newcomers.
  if (connecting) accept();
  // A status reply may not have fitted at once.
  for (auto& client : clients_)
    if (!client->outbox.empty()) sendOutbox(*client);
  dropLate();
  dropClosed();
  armTimer();
}

// At most a table's worth of connections a pass: one who connects again and
// again cannot keep the node here either.
void NodeEndpoint::accept() {
  for (std::size_t taken = 0; taken < kClientBound; ++taken) {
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
    if (!makeRoom() || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
      ::close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->deadline = std::chrono::steady_clock::now() + helloWait_;
    clients_.push_back(std::move(client));
  }
}

// A full table makes room by closing the client that has waited longest
// without a hello: connections that say nothing never keep a sysop's tool
// out. False when every place is taken by a client that did say one.
bool NodeEndpoint::makeRoom() {
  if (clients_.size() < kClientBound) return true;
  const auto silent = std::find_if(clients_.begin(), clients_.end(),
                                   [](const auto& c) { return !c->greeted || c->closing; });
  if (silent == clients_.end()) return false;
  const bool lostSteering = (*silent)->steering;
  close(**silent);
  clients_.erase(silent);
  if (lostSteering) chooseSteering();
  return true;
}

void NodeEndpoint::close(Client& client) {
  // Closing leaves the epoll set too; removing it first only keeps the set
  // exact should the descriptor have been duplicated.
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, client.fd, nullptr);
  ::close(client.fd);
  client.fd = -1;
}

// What a client sends is read a bounded amount at a time: one that writes
// without pause is served again at the next pass, after the caller's keys.
void NodeEndpoint::readFrom(Client& client) {
  if (client.closing) return;  // nothing more it says counts
  char chunk[kReadPerPass];
  ssize_t n;
  do n = ::recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n > 0) {
    client.reader.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    while (!client.closing) {
      auto message = client.reader.next();
      if (!message) break;
      handle(client, *message);
    }
    if (!client.reader.broken()) return;
  }
  // The client has gone (or sent nonsense).
  client.closing = true;
  client.outbox.clear();
}

// Clients that said no hello in time, and closing ones that did not take
// their last bytes in time, go.
void NodeEndpoint::dropLate() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& client : clients_) {
    if ((!client->greeted || client->closing) && client->deadline <= now) {
      client->closing = true;
      client->outbox.clear();
    }
  }
}

// The timer wakes the node at the first deadline still to come, so a silent
// client goes even while the door sleeps; with none it is off.
void NodeEndpoint::armTimer() {
  std::optional<std::chrono::steady_clock::time_point> first;
  for (const auto& client : clients_) {
    if (client->greeted && !client->closing) continue;
    if (!first || client->deadline < *first) first = client->deadline;
  }
  if (first == armedFor_) return;  // set as it is: no system call
  armedFor_ = first;
  itimerspec when{};
  if (first) {
    const auto left =
        std::max(std::chrono::nanoseconds(1), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  *first - std::chrono::steady_clock::now()));
    when.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
  }
  ::timerfd_settime(timer_, 0, &when, nullptr);
}

void NodeEndpoint::handle(Client& client, const Message& message) {
  switch (message.type) {
    case MessageType::kHello:
      if (message.body == kHelloStatus || message.body == kHelloWatch) client.greeted = true;
      if (message.body == kHelloStatus) {
        NodeFacts facts = facts_ ? facts_() : NodeFacts{};
        facts.watchers = watcherCount();
        queue(client, MessageType::kStatus, encodeFacts(facts));
        client.closing = true;
        client.deadline = std::chrono::steady_clock::now() + helloWait_;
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
    close(client);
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

// A look that a wait asked for is taken once, at the first ask after that
// wait, which is the runtime's own look for keys. A look at any other moment
// (a print's ask just before a wait) would move keys into the runtime's
// queue where that wait does not see them, and it would sleep on them.
bool NodeEndpoint::keyWaiting() {
  if (keys_.empty() && waitNotice_.lookNow()) service();
  return !keys_.empty();
}

void NodeEndpoint::notePolled(bool readable) { waitNotice_.note(readable); }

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
  ::close(timer_);
  ::unlinkat(places_.folder, places_.name.c_str(), 0);
  ::close(places_.folder);
}

}  // namespace tav::monitor
