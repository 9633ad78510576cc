// Two sysop's terminals as one (the node's own terminal and its monitor):
// keys from either, the screen to both, the shell where its key came from,
// and one descriptor that wakes the door for either.

#include "door/terminal/sysop_pair.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <deque>

namespace tav {
namespace {

// A terminal whose keys the test queues and whose descriptor is a pipe the
// test makes readable.
class FakeSide : public SysopTerminal {
 public:
  FakeSide() { EXPECT_EQ(::pipe(pipe_), 0); }
  ~FakeSide() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  void press(std::string key) { keys_.push_back(LocalKey{std::move(key), false, 0}); }
  void wake() { (void)!::write(pipe_[1], "x", 1); }
  bool keyWaiting() override { return !keys_.empty(); }
  LocalKey readKey() override {
    LocalKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void present(const Screen& screen) override { last = screen; }
  void runShell() override { ++shells; }
  void restore() override { ++restores; }
  int pollFd() const override { return dead ? -1 : pipe_[0]; }

  Screen last;
  int shells = 0, restores = 0;
  bool dead = false;

 private:
  int pipe_[2];
  std::deque<LocalKey> keys_;
};

bool ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

TEST(SysopPair, ActsAsOneTerminalOverBoth) {
  auto local = std::make_unique<FakeSide>(), watcher = std::make_unique<FakeSide>();
  FakeSide& a = *local;
  FakeSide& b = *watcher;
  SysopPair pair(std::move(local), std::move(watcher));

  EXPECT_FALSE(ready(pair.pollFd()));
  b.wake();
  EXPECT_TRUE(ready(pair.pollFd())) << "either side wakes the door";

  b.press("w");
  a.press("l");
  ASSERT_TRUE(pair.keyWaiting());
  EXPECT_EQ(pair.readKey().key, "l");
  pair.runShell();
  EXPECT_EQ(a.shells, 1) << "the shell runs where its key came from";
  EXPECT_EQ(pair.readKey().key, "w");
  pair.runShell();
  EXPECT_EQ(b.shells, 1);
  EXPECT_FALSE(pair.keyWaiting());

  Screen screen;
  screen.at(1, 1) = Cell{'S', 0x1F};
  pair.present(screen);
  EXPECT_EQ(a.last, screen);
  EXPECT_EQ(b.last, screen);
  pair.restore();
  EXPECT_EQ(a.restores + b.restores, 2);

  b.dead = true;  // a side whose terminal died leaves the set
  pair.keyWaiting();
  EXPECT_FALSE(ready(pair.pollFd())) << "a dead side no longer wakes the door";
}

}  // namespace
}  // namespace tav
