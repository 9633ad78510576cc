// A terminal that is perhaps the caller's: the sysop's keys and rows stay
// off it.

#include "door/callers_terminal.h"

#include <deque>
#include <string>
#include <utility>

#include "door/door_runtime.h"

namespace tav {

namespace {

// Once this many ordinary keys are queued, take() stops reading and further keys stay with the
// wrapped terminal.
constexpr std::size_t kKeyBound = 64;

// Wraps another terminal and filters both directions: take() sorts its keys into the queue or into
// refuse(), and present() blanks the status rows. Polling and restoring pass straight through.
class CallersTerminal : public SysopTerminal {
 public:
  CallersTerminal(std::unique_ptr<SysopTerminal> terminal, std::function<int()> windowRows,
                  std::function<void(std::string_view)> log)
      : terminal_(std::move(terminal)), windowRows_(std::move(windowRows)), log_(std::move(log)) {}

  // Asking also reads: a sysop key that is the only one pending is consumed here, and the answer
  // is false.
  bool keyWaiting() override {
    take();
    return !keys_.empty();
  }

  LocalKey readKey() override {
    // This call fills the queue too; without it front() could run on an empty deque.
    if (!keyWaiting()) return {};
    LocalKey key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  // The rows below the caller's window are the sysop's status area.
  void present(const Screen& screen) override {
    const int rows = windowRows_();
    if (rows >= kScreenRows) return terminal_->present(screen);
    // The caller's screen is const, so the blanking is done on a copy.
    Screen shown = screen;
    // Rows count from 1: a window of 23 rows keeps rows 1 to 23 and blanks from row 24 on.
    for (int row = rows + 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) shown.at(row, column) = Cell{};
    terminal_->present(shown);
  }

  // Never asked for from here (its Alt-J is refused); nothing runs.
  void runShell() override {}
  void restore() override { terminal_->restore(); }
  int pollFd() const override { return terminal_->pollFd(); }
  void notePolled(bool readable) override { terminal_->notePolled(readable); }

 private:
  static bool isSysopsKey(const LocalKey& key) {
    return key.alt || key.key == kKeyF1 || key.key == kKeyF2 || key.key == kKeyF10;
  }

  void take() {
    // Refused keys do not count towards the bound, so a run of them is drained in one call.
    while (keys_.size() < kKeyBound && terminal_->keyWaiting()) {
      LocalKey key = terminal_->readKey();
      // An empty key without Alt carries nothing, so reading ends; an Alt key may have empty text
      // and must still reach refuse().
      if (key.key.empty() && !key.alt) break;
      if (isSysopsKey(key))
        refuse(key);
      else
        keys_.push_back(std::move(key));
    }
  }

  void refuse(const LocalKey& key) {
    const bool shell = key.alt && key.scanCode == kAltJ;
    // A reference, so setting it below marks the right one of the two flags.
    bool& logged = shell ? shellLogged_ : keyLogged_;
    if (logged || !log_) return;
    logged = true;
    const char* what = shell ? "Sysop shell (Alt-J) refused" : "Sysop keys ignored";
    log_(std::string(what) +
         ": the terminal this door runs at may be the caller's (a call from a drop file); "
         "the sysop's keys act from tavrel --watch, or from a terminal declared the "
         "sysop's with --sysop-terminal");
  }

  std::unique_ptr<SysopTerminal> terminal_;
  std::function<int()> windowRows_;
  std::function<void(std::string_view)> log_;
  std::deque<LocalKey> keys_;
  bool shellLogged_ = false;
  bool keyLogged_ = false;
};

}  // namespace

std::unique_ptr<SysopTerminal> callersTerminal(std::unique_ptr<SysopTerminal> terminal,
                                               std::function<int()> windowRows,
                                               std::function<void(std::string_view)> log) {
  return std::make_unique<CallersTerminal>(std::move(terminal), std::move(windowRows),
                                           std::move(log));
}

}  // namespace tav
