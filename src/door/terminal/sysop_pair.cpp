// Two sysop's terminals as one.

#include "door/terminal/sysop_pair.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <stdexcept>

namespace tav {

// Serves two terminals through one interface: key looks try side 0 before side 1, while frames,
// restores and poll results go to both. The caller polls one epoll descriptor, whose set each
// keyWaiting call brings up to date. readKey records which side gave the key and runShell uses
// that side, so the shell must run before another key is read.
SysopPair::SysopPair(std::unique_ptr<SysopTerminal> first, std::unique_ptr<SysopTerminal> second)
    : sides_{std::move(first), std::move(second)}, epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (epoll_ < 0) throw std::runtime_error("cannot wait on two sysop terminals");
  watchDescriptors();
}

SysopPair::~SysopPair() { ::close(epoll_); }

// A side's descriptor goes away when its terminal dies: a dead one left in
// the set would wake every wait at once.
void SysopPair::watchDescriptors() {
  for (int i = 0; i < 2; ++i) {
    const int fd = sides_[i]->pollFd();
    if (fd == watched_[i]) continue;
    if (watched_[i] >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, watched_[i], nullptr);
    watched_[i] = -1;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // Recorded only once added, so a failed add is tried again at the next call.
    if (fd >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0) watched_[i] = fd;
  }
}

bool SysopPair::keyWaiting() {
  const bool waiting = sides_[0]->keyWaiting() || sides_[1]->keyWaiting();
  // After the looks, because a read there can find a terminal dead and turn its pollFd to -1.
  watchDescriptors();
  return waiting;
}

LocalKey SysopPair::readKey() {
  for (int i = 0; i < 2; ++i) {
    if (!sides_[i]->keyWaiting()) continue;
    lastKeyFrom_ = i;
    return sides_[i]->readKey();
  }
  return {};
}

void SysopPair::present(const Screen& screen) {
  sides_[0]->present(screen);
  sides_[1]->present(screen);
}

void SysopPair::runShell() { sides_[lastKeyFrom_]->runShell(); }

void SysopPair::restore() {
  sides_[0]->restore();
  sides_[1]->restore();
}

int SysopPair::pollFd() const { return epoll_; }

void SysopPair::notePolled(bool readable) {
  sides_[0]->notePolled(readable);
  sides_[1]->notePolled(readable);
}

}  // namespace tav
