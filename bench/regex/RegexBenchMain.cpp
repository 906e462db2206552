// bench_regex: the engine against PCRE2 (JIT and interpreted), Oniguruma, ICU, Boost.Regex
// and std::regex on one large mixed Japanese and ASCII text. It prints tables and MISMATCH
// lines; it exits with 0 whatever it finds, so that scripts/setup bench runs every benchmark.
//
//   bench_regex [--mib=N] [--runs=N] [--std-mib=N] [--only=NAME] [--engines=NAME,...]
//
// --mib: subject size; --std-mib: the slice std::regex searches; --only: patterns and rules
// whose name contains NAME; --engines: the peers to run (for profiling one engine).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/regex/BenchOptions.h"
#include "bench/regex/RegexBenchText.h"

namespace {

bool ReadOption(const char* arg, const char* name, long& value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  char* end = nullptr;
  value = std::strtol(arg + n + 1, &end, 10);
  return end != arg + n + 1 && *end == 0 && value > 0;
}

bool ParseOptions(int argc, char** argv, qmbench::BenchOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    long value = 0;
    if (ReadOption(arg, "--mib", value) && value <= 1024) {
      options.units = static_cast<std::size_t>(value) << 19;
    } else if (ReadOption(arg, "--std-mib", value) && value <= 1024) {
      options.stdUnits = static_cast<std::size_t>(value) << 19;
    } else if (ReadOption(arg, "--runs", value) && value <= 100) {
      options.runs = static_cast<int>(value);
    } else if (std::strncmp(arg, "--only=", 7) == 0) {
      options.only = arg + 7;
    } else if (std::strncmp(arg, "--engines=", 10) == 0) {
      options.engines = arg + 10;
    } else {
      std::fprintf(stderr, "usage: bench_regex [--mib=N] [--runs=N] [--std-mib=N] [--only=NAME]\n"
                           "       [--engines=PCRE2-JIT,PCRE2,Oniguruma,ICU,Boost,std::regex]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qmbench::BenchOptions options;
  if (!ParseOptions(argc, argv, options)) return 2;
  const std::u16string text = qmbench::MakeBenchText(options.units);
  std::size_t lines = 0;
  for (const char16_t c : text) lines += c == u'\n' ? 1 : 0;
  std::printf("Subject: %zu UTF-16 code units (%.1f MiB), %zu lines of mixed Japanese and ASCII "
              "prose.\n", text.size(), static_cast<double>(text.size()) * 2 / (1 << 20), lines);
  std::printf("Timing: CPU time of the searching thread, best of %d runs per engine and "
              "pattern; MB = 10^6 bytes of UTF-16.\n\n", options.runs);
  int mismatches = qmbench::RunMatchBench(text, options);
  mismatches += qmbench::RunReplaceBench(text, options);
  if (mismatches != 0) std::printf("\n%d MISMATCH(es): see the lines above.\n", mismatches);
  return 0;
}
