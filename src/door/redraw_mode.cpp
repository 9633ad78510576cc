#include "door/redraw_mode.h"

namespace tav {

std::optional<RedrawMode> redrawModeNamed(std::string_view name) {
  if (name == "full") return RedrawMode::full;
  if (name == "compact") return RedrawMode::compact;
  if (name == "auto") return RedrawMode::automatic;
  return std::nullopt;
}

// A rate the drop file does not give (0) is no reason to change anything.
bool redrawsCompactly(RedrawMode mode, int lineRate) {
  if (mode == RedrawMode::automatic) return lineRate > 0 && lineRate < kCompactBelowRate;
  return mode == RedrawMode::compact;
}

}  // namespace tav
