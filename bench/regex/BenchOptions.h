#pragma once
// Command-line settings of bench_regex.

#include <cstddef>
#include <string>

namespace qmbench {

struct BenchOptions {
  std::size_t units = std::size_t{8} << 20;     // subject size: 8 Mi units = 16 MiB of UTF-16
  std::size_t stdUnits = std::size_t{1} << 19;  // the slice std::regex searches (1 MiB)
  int runs = 3;                                 // timed runs per engine; the best counts
  std::string only;                             // run only the patterns whose name has this
  std::string engines;  // comma-separated peer names to run (empty: all); ours always runs
};

inline bool EngineSelected(const BenchOptions& options, const std::string& name) {
  return options.engines.empty() ||
         ("," + options.engines + ",").find("," + name + ",") != std::string::npos;
}

// Runs every pattern on every engine, checks the match counts against the engine under
// test and prints the throughput and ratio tables. Returns the number of mismatches.
int RunMatchBench(const std::u16string& text, const BenchOptions& options);

// ReplaceAll against pcre2_substitute (JIT and interpreted) with the same rule; the outputs
// must be equal. Returns the number of mismatches.
int RunReplaceBench(const std::u16string& text, const BenchOptions& options);

}  // namespace qmbench
