#pragma once
// `tavrel --watch N` started in a door directory on a pseudo-terminal of
// 80 x 26, as a sysop starts it from a shell; killed and reaped with the
// object unless it has ended by then.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tav::e2e {

class WatcherProcess {
 public:
  /// `inChild` runs in the child before the program starts (to change its
  /// user, say); `program` is the tavrel to run.
  WatcherProcess(const std::string& doorDirectory, int node,
                 const std::function<void()>& inChild = {},
                 const std::string& program = TAV_BINARY_DIR "/tavrel") {
    winsize size{26, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(doorDirectory.c_str()) != 0) ::_exit(126);
      if (inChild) inChild();
      const std::string number = std::to_string(node);
      ::execl(program.c_str(), "tavrel", "--watch", number.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (master_ >= 0) ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  }
  ~WatcherProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  WatcherProcess(const WatcherProcess&) = delete;
  WatcherProcess& operator=(const WatcherProcess&) = delete;

  /// The sysop's side of the pseudo-terminal: what the watcher draws is read
  /// from it, the keys are written to it.
  int terminal() const { return master_; }
  void type(std::string_view keys) const { (void)!::write(master_, keys.data(), keys.size()); }
  /// The exit status once the program has ended; nothing while it runs.
  std::optional<int> ended() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

}  // namespace tav::e2e
