#pragma once
// The data one game runs on: the nine aircraft, their fixed flights and the
// per-game state. Everything here lives in memory for one game; nothing of it
// is stored.

#include <array>
#include <cstdint>
#include <string_view>

namespace tav {

inline constexpr int kAircraftSlots = 9;

/// One aircraft; positions are screen cells (row 1-25, column 1-80),
/// altitudes in units of 100 ft.
struct Aircraft {
  std::int16_t row = 0;
  std::int16_t column = 0;
  std::int16_t assignedAltitude = 0;
  std::int16_t currentAltitude = 0;
  std::int16_t trailRow1 = 0, trailRow2 = 0;  // 1: one step behind, 2: two steps
  std::int16_t trailColumn1 = 0, trailColumn2 = 0;
  std::int16_t tagDirection = 6;  // 8, 2, 4 or 6
  std::int16_t heading = 6;       // keypad digit, 1-4 or 6-9
  std::string_view flightId;      // six characters
  bool active = false;            // in play (not unused, not landed)
};

/// What every game gives aircraft n (1-9): its identifier and its starting
/// altitude, pairwise at least 1,000 ft apart so no set-up starts too close.
struct FixedFlight {
  std::string_view flightId;
  std::int16_t altitude;
};
inline constexpr std::array<FixedFlight, kAircraftSlots> kFixedFlights{{
    {"DAL423", 80},
    {"USA934", 50},
    {"TWA193", 90},
    {"UAL278", 70},
    {"COA289", 40},
    {"USA933", 60},
    {"NWA129", 100},
    {"UPS612", 110},
    {"N265GX", 120},
}};

/// The state of the game being played.
struct GameState {
  std::int16_t level = 1;          // 1-4
  std::int16_t aircraftCount = 3;  // 2 x level + 1
  std::int16_t moves = 0;          // Turn and Altitude commands given
  std::int16_t landed = 0;
  bool started = false;           // false during the preview
  std::int16_t tickDelay = 3;     // seconds
  std::int32_t lastTickTime = 0;  // seconds since midnight; kept from game to game
  bool tooClose = false;
  std::int16_t closePairFirst = 0, closePairSecond = 0;
  bool inGame = false;  // from set-up until back at the title screen
  std::array<Aircraft, kAircraftSlots> aircraft{};

  /// Aircraft number n, 1 to 9 (the caller checks the range).
  Aircraft& plane(int n) { return aircraft[static_cast<std::size_t>(n - 1)]; }
  const Aircraft& plane(int n) const { return aircraft[static_cast<std::size_t>(n - 1)]; }
};

}  // namespace tav
