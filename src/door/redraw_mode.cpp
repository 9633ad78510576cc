/*
 * Parses a redraw setting into a mode and an optional line rate, and settles a mode and a rate
 * into compact or full, keeping no state.
 */
#include "door/redraw_mode.h"

#include "text/number_text.h"

namespace tav {

namespace {

std::optional<RedrawMode> modeNamed(std::string_view name) {
  if (name == "full") return RedrawMode::full;
  if (name == "compact") return RedrawMode::compact;
  if (name == "auto") return RedrawMode::automatic;
  return std::nullopt;
}

}  // namespace

std::optional<RedrawSetting> redrawSettingNamed(std::string_view text) {
  const auto colon = text.find(':');
  // Without a colon, substr up to npos is the whole text, so "full" and "full:2400" share this
  // lookup.
  const std::optional<RedrawMode> mode = modeNamed(text.substr(0, colon));
  if (!mode) return std::nullopt;
  if (colon == std::string_view::npos) return RedrawSetting{*mode, 0};
  const auto rate = wholeNumber(text.substr(colon + 1), kFastestLineRate);
  // This also refuses "compact:0", so a 0 in the result can only mean no rate was given.
  if (!rate || *rate < kSlowestLineRate) return std::nullopt;
  return RedrawSetting{*mode, static_cast<int>(*rate)};
}

// A rate the drop file does not give (0) is no reason to change anything.
bool redrawsCompactly(RedrawMode mode, int lineRate) {
  // The bound is exclusive: 2400 gives compact, 19200 itself stays full.
  if (mode == RedrawMode::automatic) return lineRate > 0 && lineRate < kCompactBelowRate;
  return mode == RedrawMode::compact;
}

}  // namespace tav
