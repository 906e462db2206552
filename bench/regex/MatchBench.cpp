// The counting benchmark: every pattern on every engine, the counts checked against the
// engine under test, then two tables, throughput and ratios, with the targets checked.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/regex/BenchClock.h"
#include "bench/regex/BenchOptions.h"
#include "bench/regex/BenchPatterns.h"
#include "bench/regex/MatchCounter.h"
#include "core/Utf.h"

namespace qmbench {
namespace {

// One engine's result for one pattern: count -1 means it failed and error says why; seconds is the
// best run.
struct Cell {
  std::int64_t count = -1;
  double seconds = 0;
  std::string error;
};

struct Engine {
  std::unique_ptr<MatchCounter> counter;
  std::size_t units = 0;  // units of the subject it searches
};

// The engine under test is pushed first and never filtered out, so index 0 is the reference for
// every count check and ratio. The push order also fixes the column order. SetSubject runs here,
// untimed, and may return fewer units (std::regex's slice).
std::vector<Engine> MakeEngines(const std::u16string& text, const BenchOptions& options) {
  std::vector<std::unique_ptr<MatchCounter>> all;
  all.push_back(MakeOwnCounter());
  all.push_back(MakePcre2Counter(true));
  all.push_back(MakePcre2Counter(false));
  all.push_back(MakeOnigCounter());
  all.push_back(MakeIcuCounter());
  all.push_back(MakeBoostCounter());
  all.push_back(MakeStdRegexCounter(options.stdUnits));
  std::vector<Engine> engines;
  for (auto& counter : all) {
    if (!counter->OwnSyntax() && !EngineSelected(options, counter->Name())) continue;
    const std::size_t units = counter->SetSubject(text.c_str(), text.size());
    engines.push_back({std::move(counter), units});
  }
  return engines;
}

// Best of `runs` counting runs; every run must find the same count.
Cell Measure(MatchCounter& counter, const std::u16string& pattern, int runs) {
  Cell cell;
  // A compile failure leaves count -1 and seconds 0, and the pattern is not run at all.
  if (!counter.Compile(pattern, cell.error)) return cell;
  cell.seconds = BestSeconds(runs, [&] {
    const std::int64_t n = counter.CountMatches(cell.error);
    // If a later run finds a different count, the error is recorded and the lambda returns false,
    // which stops BestSeconds early.
    if (cell.count >= 0 && n != cell.count) cell.error = "counts differ between runs";
    cell.count = n;
    return n >= 0 && cell.error.empty();
  });
  // Any error forces count to -1, so the row shows "error" even when some run produced a count.
  if (!cell.error.empty()) cell.count = -1;
  return cell;
}

// What the engine under test finds in the first `units` units: the count expected from a
// peer that searches only that slice.
std::int64_t OwnCountOnSlice(const std::u16string& pattern, const std::u16string& text,
                             std::size_t units) {
  // The slice is a local copy that outlives the counter's use of it. Both a compile failure and a
  // search error yield -1.
  const std::u16string slice = text.substr(0, units);
  auto own = MakeOwnCounter();
  own->SetSubject(slice.c_str(), slice.size());
  std::string error;
  if (!own->Compile(pattern, error)) return -1;
  return own->CountMatches(error);
}

bool PatternSelected(const BenchOptions& options, const char* name) {
  // Substring test, and empty selects all: "--only=kana" picks both rare-kana and katakana.
  return options.only.empty() || std::string(name).find(options.only) != std::string::npos;
}

void PrintPatternTable(const BenchOptions& options) {
  std::printf("Patterns (ours | peers):\n");
  for (const BenchPattern& p : kBenchPatterns) {
    if (!PatternSelected(options, p.name)) continue;
    std::printf("  %-14s %-30s | %s\n", p.name, Utf16ToUtf8(p.ours).c_str(),
                Utf16ToUtf8(p.peer).c_str());
  }
  std::printf("\n");
}

void PrintHeader(const std::vector<Engine>& engines, bool ratios) {
  // The ratio table drops column 0 (ours against itself) but keeps a blank matches column, so its
  // columns line up with the throughput table.
  std::printf("%-14s %10s", "pattern", ratios ? "" : "matches");
  for (std::size_t i = ratios ? 1 : 0; i < engines.size(); ++i) {
    std::printf(" %11s", engines[i].counter->Name().c_str());
  }
  std::printf(ratios ? "  targets\n" : "\n");
}

// The targets: ahead of every interpreting peer; ahead of PCRE2-JIT where a literal
// leads or is required, within 2x of it elsewhere. Empty when all are met.
std::string MissedTargets(const BenchPattern& pattern, const std::vector<Engine>& engines,
                          const std::vector<Cell>& cells) {
  // Ratio is ours over the peer in MB/s, and peers that errored are skipped. Example: a
  // non-literal pattern with ours at 300 and PCRE2-JIT at 500 gives 0.60, which passes the 0.5
  // bar. For a literal pattern the bar is 1.0, so the same numbers miss.
  std::string missed;
  const double ours = MegabytesPerSecond(engines[0].units, cells[0].seconds);
  for (std::size_t i = 1; i < engines.size(); ++i) {
    if (cells[i].count < 0) continue;
    const double ratio = ours / MegabytesPerSecond(engines[i].units, cells[i].seconds);
    const std::string name = engines[i].counter->Name();
    const bool jit = name == "PCRE2-JIT";
    const double needed = jit && !pattern.literal ? 0.5 : 1.0;
    if (ratio < needed) missed += (missed.empty() ? "" : ", ") + name;
  }
  return missed;
}

}  // namespace

int RunMatchBench(const std::u16string& text, const BenchOptions& options) {
  std::vector<Engine> engines = MakeEngines(text, options);
  PrintPatternTable(options);
  std::vector<std::vector<Cell>> results;
  std::vector<const BenchPattern*> run;
  int mismatches = 0;
  for (const BenchPattern& pattern : kBenchPatterns) {
    if (!PatternSelected(options, pattern.name)) continue;
    std::vector<Cell> cells;
    for (Engine& e : engines) {
      // The engine under test gets the pattern in its own syntax; every peer gets the shared
      // Perl-style form.
      const std::u16string source = e.counter->OwnSyntax() ? pattern.ours : pattern.peer;
      cells.push_back(Measure(*e.counter, source, options.runs));
      const Cell& cell = cells.back();
      if (cell.count < 0) {
        std::printf("ERROR %s on %s: %s\n", e.counter->Name().c_str(), pattern.name,
                    cell.error.c_str());
        // A failed cell is reported but not compared, so it never counts as a mismatch.
        continue;
      }
      // Ours is measured first, so cells[0] is already filled, and for ours itself this compares
      // the cell with itself. A full-text peer is checked against ours' count. A peer on a shorter
      // slice is checked against ours run untimed on that same slice.
      const std::int64_t expected = e.units == engines[0].units
                                        ? cells[0].count
                                        : OwnCountOnSlice(pattern.ours, text, e.units);
      if (cell.count != expected) {
        ++mismatches;
        std::printf("MISMATCH %s: %s finds %lld matches, ours %lld\n", pattern.name,
                    e.counter->Name().c_str(), static_cast<long long>(cell.count),
                    static_cast<long long>(expected));
      }
    }
    results.push_back(std::move(cells));
    run.push_back(&pattern);
  }

  std::printf("\nThroughput, MB/s");
  for (const Engine& e : engines) {
    // Units are UTF-16, so units * 2 / 2^20 gives MiB: 1 << 19 units prints 1.0 MiB.
    if (e.units != engines[0].units) {
      std::printf(" (%s: on the first %.1f MiB only)", e.counter->Name().c_str(),
                  static_cast<double>(e.units) * 2 / (1 << 20));
    }
  }
  std::printf(":\n");
  PrintHeader(engines, false);
  for (std::size_t r = 0; r < run.size(); ++r) {
    // The matches column shows ours' count, which is -1 when ours failed.
    std::printf("%-14s %10lld", run[r]->name, static_cast<long long>(results[r][0].count));
    for (std::size_t i = 0; i < engines.size(); ++i) {
      const Cell& c = results[r][i];
      if (c.count < 0) {
        std::printf(" %11s", "error");
      } else {
        std::printf(" %11.1f", MegabytesPerSecond(engines[i].units, c.seconds));
      }
    }
    std::printf("\n");
  }

  std::printf("\nOurs against each peer: our throughput / the peer's (above 1.00: ours faster).\n"
              "Targets: above 1.00 against every peer without JIT; against PCRE2-JIT above "
              "1.00 where a literal\nleads or is required (*), at least 0.50 elsewhere.\n");
  PrintHeader(engines, true);
  int missedRows = 0;
  for (std::size_t r = 0; r < run.size(); ++r) {
    const std::vector<Cell>& cells = results[r];
    // The name is padded to 13 with a one-character marker, keeping the 14-wide column; "*" marks
    // patterns that carry a literal.
    std::printf("%-13s%s %10s", run[r]->name, run[r]->literal ? "*" : " ", "");
    const double ours = MegabytesPerSecond(engines[0].units, cells[0].seconds);
    for (std::size_t i = 1; i < engines.size(); ++i) {
      // A ratio needs counts from both engines; otherwise the cell prints "-".
      if (cells[i].count < 0 || cells[0].count < 0) {
        std::printf(" %11s", "-");
      } else {
        std::printf(" %10.2fx", ours / MegabytesPerSecond(engines[i].units, cells[i].seconds));
      }
    }
    // If ours failed there is nothing to compare, so the row reads "MISSED vs no result".
    const std::string missed = cells[0].count < 0 ? "no result" : MissedTargets(*run[r], engines, cells);
    if (!missed.empty()) ++missedRows;
    std::printf("  %s\n", missed.empty() ? "met" : ("MISSED vs " + missed).c_str());
  }
  std::printf("Targets met on %zu of %zu patterns.\n\n", run.size() - static_cast<std::size_t>(missedRows),
              run.size());
  // Only count mismatches are returned; missed targets are printed but do not add to the result.
  return mismatches;
}

}  // namespace qmbench
