/*
 * Scales engine outputs to fractions below 1 and picks the seed that makes a game repeatable.
 */
#include "game/game_random.h"

#include <cstdlib>
#include <limits>

#include "text/number_text.h"

namespace tav {

double GameRandom::next() { return static_cast<double>(engine_()) / 4294967296.0; }

std::optional<std::uint32_t> parseSeed(std::string_view text) {
  const auto value = wholeNumber(text, std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::uint32_t gameSeed(const LocalTime& now) {
  if (const char* fixed = std::getenv("TAVREL_SEED")) {
    if (auto seed = parseSeed(fixed)) return *seed;
  }
  auto seconds = static_cast<std::uint32_t>(now.hour * 3600 + now.minute * 60 + now.second);
  // Unsigned arithmetic wraps past 32 bits by design: 5000 seconds give 5000000000, kept as
  // 705032704 before the microseconds are added.
  return seconds * 1000000u + static_cast<std::uint32_t>(now.microsecond);
}

}  // namespace tav
