/*
 * Takes a snapshot of the line and the sysop's terminal each time the fake clock starts a sleep,
 * then answers questions from those snapshots.
 */
#include "support/pause_log.h"

namespace tav::testing {

PauseLog::PauseLog(DoorHarness& door) : door_(door) {
  door.clock.onSleep([this](std::chrono::microseconds length) {
    PauseSeen seen;
    seen.seconds = std::chrono::duration<double>(length).count();
    if (door_.hasLine()) {
      seen.sent = door_.line().sent();
      seen.unflushed = door_.line().unflushed();
    }
    // Without a sysop terminal screenShown stays true, so a headless door is never reported for
    // its screen.
    if (door_.hasSysop()) seen.screenShown = door_.sysop().lastPresented() == door_.screen();
    pauses_.push_back(std::move(seen));
  });
}

// The callback holds this, so it must be unhooked before the log goes away.
PauseLog::~PauseLog() { door_.clock.onSleep(nullptr); }

// The pointer refers into pauses_ and may dangle once another pause is recorded.
const PauseSeen* PauseLog::firstAfter(const std::string& text) const {
  for (const PauseSeen& seen : pauses_)
    if (seen.sent.find(text) != std::string::npos) return &seen;
  return nullptr;
}

std::string PauseLog::heldBack() const {
  std::string report;
  for (std::size_t i = 0; i < pauses_.size(); ++i) {
    const PauseSeen& seen = pauses_[i];
    if (seen.unflushed.empty() && seen.screenShown) continue;
    report += "pause " + std::to_string(i + 1) + " of " + std::to_string(seen.seconds) +
              " s held back " + std::to_string(seen.unflushed.size()) + " bytes" +
              (seen.screenShown ? "" : " and the local screen") + "\n";
  }
  return report;
}

}  // namespace tav::testing
