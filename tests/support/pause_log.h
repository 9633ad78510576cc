#pragma once
// What the caller and the sysop had been shown at the moment each pause on
// the harness clock began: a notice printed before a pause must have gone out
// before the pause, not with whatever comes after it.

#include <string>
#include <vector>

#include "support/door_harness.h"

namespace tav::testing {

struct PauseSeen {
  double seconds = 0;       // the pause's length
  std::string sent;         // every byte the caller had received
  std::string unflushed;    // bytes printed but still held back
  bool screenShown = true;  // the sysop's terminal showed the local screen
};

class PauseLog {
 public:
  /// Records every pause of `door`'s clock from now on, until destroyed.
  explicit PauseLog(DoorHarness& door);
  ~PauseLog();
  PauseLog(const PauseLog&) = delete;
  PauseLog& operator=(const PauseLog&) = delete;

  const std::vector<PauseSeen>& pauses() const { return pauses_; }
  /// The first pause whose caller had received `text`, or nullptr.
  const PauseSeen* firstAfter(const std::string& text) const;
  /// A line per pause that held something back, empty when none did.
  std::string heldBack() const;

 private:
  DoorHarness& door_;
  std::vector<PauseSeen> pauses_;
};

}  // namespace tav::testing
