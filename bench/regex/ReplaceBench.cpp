// ReplaceAll against pcre2_substitute with PCRE2_SUBSTITUTE_GLOBAL, JIT-compiled and
// interpreted. Both write into a buffer allocated before the clock starts; the outputs are
// compared unit for unit.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdio>
#include <vector>

#include "bench/regex/BenchClock.h"
#include "bench/regex/BenchOptions.h"
#include "bench/regex/BenchPatterns.h"
#include "bench/regex/Pcre2Support.h"
#include "regex/RegEngine.h"

namespace qmbench {
namespace {

// One engine's result for one rule. A non-empty error means the output and time are not used, and
// the rule's row is dropped.
struct ReplaceRun {
  std::u16string output;
  std::int64_t replaced = -1;  // PCRE2 only: the number of substitutions
  double seconds = 0;
  std::string error;
};

// A call without a buffer yields the output length, which the timed writing calls must reproduce.
// The one extra unit is allocated but never copied into output.
ReplaceRun RunOurs(const std::u16string& text, const BenchReplace& rule, int runs) {
  ReplaceRun run;
  CRegEngine engine;
  const std::int64_t length = engine.ReplaceAll(text.c_str(), nullptr, rule.ours, rule.oursTemplate);
  // A negative count means the engine refused the rule or stopped, so nothing is timed.
  if (length < 0) {
    run.error = "ReplaceAll refused or stopped: " + std::to_string(length);
    return run;
  }
  std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1);
  std::int64_t written = -1;
  // Each timed call reports whether it wrote exactly the counted number of units.
  run.seconds = BestSeconds(runs, [&] {
    written = engine.ReplaceAll(text.c_str(), buffer.data(), buffer.size(), rule.ours,
                                rule.oursTemplate);
    return written == length;
  });
  // written holds the value from the last timed call.
  if (written != length) {
    run.error = "the writing run gave " + std::to_string(written) + " units, the counting run " +
                std::to_string(length);
    return run;
  }
  run.output.assign(buffer.data(), static_cast<std::size_t>(length));
  return run;
}

// Compiles with or without JIT. The substitute is then called once untimed with OVERFLOW_LENGTH:
// if the text-sized buffer is too small, PCRE2 returns PCRE2_ERROR_NOMEMORY and stores the needed
// size, including the terminator, in length.
ReplaceRun RunPcre2(const std::u16string& text, const BenchReplace& rule, bool jit, int runs) {
  ReplaceRun run;
  Pcre2Code code = CompilePcre2(rule.peer, jit, run.error);
  if (!code.Valid()) return run;
  const auto* subject = reinterpret_cast<PCRE2_SPTR16>(text.data());
  // The replacement is passed with its explicit length rather than as zero-terminated.
  const auto* replacement = reinterpret_cast<PCRE2_SPTR16>(rule.peerTemplate);
  const std::u16string_view tmpl(rule.peerTemplate);
  // A first call with PCRE2_SUBSTITUTE_OVERFLOW_LENGTH sizes the buffer.
  std::vector<PCRE2_UCHAR16> buffer(text.size() + 1);
  PCRE2_SIZE length = buffer.size();
  const std::uint32_t options = PCRE2_SUBSTITUTE_GLOBAL;
  int rc = pcre2_substitute(code.code, subject, text.size(), 0,
                            options | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, code.data, code.context,
                            replacement, tmpl.size(), buffer.data(), &length);
  if (rc == PCRE2_ERROR_NOMEMORY) buffer.resize(length);
  run.seconds = BestSeconds(runs, [&] {
    // PCRE2 overwrites length with the output length, so the capacity must be reset before every
    // call.
    length = buffer.size();
    rc = pcre2_substitute(code.code, subject, text.size(), 0, options, code.data, code.context,
                          replacement, tmpl.size(), buffer.data(), &length);
    return rc >= 0;
  });
  if (rc < 0) {
    run.error = Pcre2Message(rc);
    return run;
  }
  // With the global option, a non-negative rc counts the substitutions made.
  run.replaced = rc;
  run.output.assign(reinterpret_cast<const char16_t*>(buffer.data()), length);
  return run;
}

}  // namespace

// Returns the number of outputs that differed from ours. It prints nothing and returns 0 unless
// both PCRE2 engines are selected. options.only keeps just the rules whose names contain it as a
// substring.
int RunReplaceBench(const std::u16string& text, const BenchOptions& options) {
  if (!EngineSelected(options, "PCRE2-JIT") || !EngineSelected(options, "PCRE2")) return 0;
  std::printf("Replace all, MB/s of input, and ours / PCRE2 (above 1.00: ours faster):\n");
  std::printf("%-10s %10s %10s %10s %10s %11s %11s\n", "rule", "replaced", "ours", "PCRE2-JIT",
              "PCRE2", "/PCRE2-JIT", "/PCRE2");
  int mismatches = 0;
  for (const BenchReplace& rule : kBenchReplaces) {
    if (!options.only.empty() && std::string(rule.name).find(options.only) == std::string::npos) {
      continue;
    }
    const ReplaceRun ours = RunOurs(text, rule, options.runs);
    const ReplaceRun jit = RunPcre2(text, rule, true, options.runs);
    const ReplaceRun interpreted = RunPcre2(text, rule, false, options.runs);
    for (const ReplaceRun* r : {&ours, &jit, &interpreted}) {
      if (!r->error.empty()) std::printf("ERROR %s: %s\n", rule.name, r->error.c_str());
    }
    if (!ours.error.empty() || !jit.error.empty() || !interpreted.error.empty()) continue;
    for (const ReplaceRun* r : {&jit, &interpreted}) {
      if (r->output != ours.output) {
        ++mismatches;
        // The index of the first differing unit, or the shorter length when one output is a prefix
        // of the other.
        std::size_t at = 0;
        while (at < r->output.size() && at < ours.output.size() && r->output[at] == ours.output[at]) ++at;
        std::printf("MISMATCH replace %s: outputs differ from unit %zu (ours %zu units, PCRE2 %zu)\n",
                    rule.name, at, ours.output.size(), r->output.size());
      }
    }
    const double mbOurs = MegabytesPerSecond(text.size(), ours.seconds);
    const double mbJit = MegabytesPerSecond(text.size(), jit.seconds);
    const double mbInterpreted = MegabytesPerSecond(text.size(), interpreted.seconds);
    // The replaced column shows the JIT run's count. The ratios divide rates in MB/s, so a value
    // above 1 means ours was faster.
    std::printf("%-10s %10lld %10.1f %10.1f %10.1f %10.2fx %10.2fx\n", rule.name,
                static_cast<long long>(jit.replaced), mbOurs, mbJit, mbInterpreted,
                mbOurs / mbJit, mbOurs / mbInterpreted);
  }
  return mismatches;
}

}  // namespace qmbench
