#pragma once
// Plain figure lines printed after Google Benchmark's table, so each
// benchmark's verdict against its target reads in one place.

#include <string>

namespace tav::bench {

/// Keeps a line (printf-style) for the summary printed after the runs. A
/// later line under the same key replaces the earlier one, as a benchmark
/// runs its body more than once while it picks its iteration count.
void summaryLine(const std::string& key, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/// Runs the benchmarks chosen on the command line, then prints the summary.
/// Returns the process's exit status (1 for an unknown argument).
int runWithSummary(int argc, char** argv);

}  // namespace tav::bench
