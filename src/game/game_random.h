#pragma once
// The random source of a game's set-up: a standard engine seeded from the
// clock, or from the environment variable TAVREL_SEED when it is set, so a
// sysop or a test can replay the same game.

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

#include "platform/clock.h"

namespace tav {

/// Uniform numbers in [0, 1); the set-up draws from one of these.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  /// The next number, 0 <= r < 1.
  virtual double next() = 0;
};

/// A Mersenne Twister whose 32-bit outputs are scaled to [0, 1), so a seed
/// gives the same games on every build.
class GameRandom : public UniformSource {
 public:
  explicit GameRandom(std::uint32_t seed) : engine_(seed) {}
  double next() override;

 private:
  std::mt19937 engine_;
};

/// The seed given by `text` (a decimal number 0 to 4294967295, nothing else),
/// or nothing when the text is not one.
std::optional<std::uint32_t> parseSeed(std::string_view text);

/// TAVREL_SEED when it holds a valid seed; otherwise one taken from the
/// time of day `now` (to the microsecond).
std::uint32_t gameSeed(const LocalTime& now);

}  // namespace tav
