#pragma once
// How the caller's screen is kept up to date: every byte the game prints
// (full), or only the cells that changed since the last update (compact),
// which a slow line needs.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tav {

enum class RedrawMode : std::uint8_t {
  full,
  compact,
  automatic,  // compact when the drop file's line rate is below kCompactBelowRate
};

/// Line rates (bit/s) below which automatic chooses compact redraws.
inline constexpr int kCompactBelowRate = 19200;

/// The mode named "full", "compact" or "auto"; nothing for any other name.
std::optional<RedrawMode> redrawModeNamed(std::string_view name);

/// Whether a call redraws compactly: `mode` as chosen, automatic settled by
/// the line rate (0 for unknown, which keeps full redraws).
bool redrawsCompactly(RedrawMode mode, int lineRate);

}  // namespace tav
