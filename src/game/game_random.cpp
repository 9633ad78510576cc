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

std::uint32_t gameSeed(const LocalTime& now) {
  if (const char* fixed = std::getenv("TAVREL_SEED")) {
    if (auto seed = parseSeed(fixed)) return *seed;
  }
  auto seconds = static_cast<std::uint32_t>(now.hour * 3600 + now.minute * 60 + now.second);
  return seconds * 1000000u + static_cast<std::uint32_t>(now.microsecond);
}

}  // namespace tav
