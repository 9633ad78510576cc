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

/// How the sysop set a call's redraws: the mode and the caller's line rate
/// where the sysop gives one (a board that writes its port's locked rate,
/// 38400, for a caller whose modem connected at 2400).
struct RedrawSetting {
  RedrawMode mode = RedrawMode::automatic;
  int lineRate = 0;  // bit/s; 0: the drop file's
  bool operator==(const RedrawSetting&) const = default;
};

/// The slowest and the fastest line rate a setting may name.
inline constexpr int kSlowestLineRate = 300, kFastestLineRate = 1'000'000;

/// "full", "compact" or "auto", optionally followed by ":" and the line's
/// rate in bit/s ("compact:2400"); nothing for anything else.
std::optional<RedrawSetting> redrawSettingNamed(std::string_view text);

/// Whether a call redraws compactly: `mode` as chosen, automatic settled by
/// the line rate (0 for unknown, which keeps full redraws).
bool redrawsCompactly(RedrawMode mode, int lineRate);

}  // namespace tav
