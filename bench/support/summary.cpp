/*
 * Collects formatted lines by key while the benchmarks run and prints them after the library's own
 * report.
 */
#include "support/summary.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace tav::bench {

namespace {

// In the order the keys first came.
std::vector<std::pair<std::string, std::string>>& lines() {
  static std::vector<std::pair<std::string, std::string>> kept;
  return kept;
}

}  // namespace

void summaryLine(const std::string& key, const char* format, ...) {
  // Longer text is cut to 511 characters and the terminating zero.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  for (auto& [k, line] : lines())
    if (k == key) {
      // Replacing the text in place keeps the line's position from its key's first appearance.
      line = text;
      return;
    }
  lines().emplace_back(key, text);
}

int runWithSummary(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [key, line] : lines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace tav::bench
