#pragma once
// Two sysop's terminals as one: the node's own terminal and its monitor
// endpoint, when a door with a remote caller also runs at a terminal. Keys
// come from either, the screen goes to both, and the shell runs at the one
// whose key asked for it.

#include <memory>

#include "door/terminal/sysop_terminal.h"

namespace tav {

class SysopPair : public SysopTerminal {
 public:
  /// Takes both; neither may be null. Throws std::runtime_error when no
  /// descriptor can be made to wait on both.
  SysopPair(std::unique_ptr<SysopTerminal> first, std::unique_ptr<SysopTerminal> second);
  ~SysopPair() override;
  SysopPair(const SysopPair&) = delete;
  SysopPair& operator=(const SysopPair&) = delete;

  bool keyWaiting() override;
  LocalKey readKey() override;
  void present(const Screen& screen) override;
  void runShell() override;
  void restore() override;
  /// An epoll descriptor that is ready when either side's is.
  int pollFd() const override;
  /// Tells both sides: which of them was ready only they can say.
  void notePolled(bool readable) override;

 private:
  void watchDescriptors();

  std::unique_ptr<SysopTerminal> sides_[2];
  int watched_[2] = {-1, -1};
  int epoll_;
  int lastKeyFrom_ = 0;
};

}  // namespace tav
