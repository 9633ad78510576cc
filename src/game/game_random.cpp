#include "game/game_random.h"

#include <charconv>
#include <cstdlib>

namespace tav {

double GameRandom::next() { return static_cast<double>(engine_()) / 4294967296.0; }

std::optional<std::uint32_t> parseSeed(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::uint32_t gameSeed(Clock& clock) {
  if (const char* fixed = std::getenv("TAVREL_SEED")) {
    if (auto seed = parseSeed(fixed)) return *seed;
  }
  LocalTime t = clock.now();
  auto seconds = static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
  return seconds * 1000000u + static_cast<std::uint32_t>(t.microsecond);
}

}  // namespace tav
