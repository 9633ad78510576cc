// libFuzzer target for the files other boards send: any bytes must give
// records or a Failure, and a bulletin made of them holds no control
// character beyond its own colour codes and line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ibbs/bulletins.h"
#include "ibbs/exchange_records.h"
#include "platform/clock.h"
#include "platform/failure.h"

namespace {

void checkFields(const std::string& bulletin, const std::string& empty, std::size_t lines) {
  std::size_t escapes = 0, others = 0;
  for (char c : bulletin) {
    if (c == '\x1b')
      ++escapes;
    else if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n')
      ++others;
  }
  std::size_t ownEscapes = 0;
  for (char c : empty) ownEscapes += c == '\x1b';
  if (others != 0 || escapes > ownEscapes + 5 * lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const tav::LocalTime when{2026, 12, 23, 10, 0, 0, 0};
  try {
    const auto records = tav::parseScoreRecords(bytes);
    checkFields(tav::currentScoresBulletin(records, "x", when),
                tav::currentScoresBulletin({}, "x", when), records.size());
  } catch (const tav::Failure&) {
  }
  try {
    const auto entries = tav::parseHallOfFame(bytes);
    checkFields(tav::hallOfFameBulletin(entries, "x"), tav::hallOfFameBulletin({}, "x"),
                entries.size());
  } catch (const tav::Failure&) {
  }
  try {
    tav::parseScoreFile(bytes);
  } catch (const tav::Failure&) {
  }
  return 0;
}
