// The straight line of a pattern: the nodes of its single alternative read into items once,
// at compile time. Tests: tests/regex/StraightLineTest.cpp, tests/regex/DifferentialTest.cpp.

#include "regex/RegStraightLine.h"

#include <limits>

#include "regex/CharClass.h"
#include "regex/UnitMap.h"

namespace qmregex {

void StraightLine::Clear() {
  applies_ = false;
  items_.clear();
  runIndex_ = 0;
  run_ = Run{};
  maps_.clear();
}

const std::uint64_t* StraightLine::OwnMap(const Word* list, bool negate) {
  maps_.push_back(ListUnitMap(list, negate));
  return maps_.back().data();
}

// AddNode - the item for node n; false for a node a line cannot hold: a group mark, a choice,
// a second repetition, a back-reference, or a single \n (which takes CR LF as one step).
bool StraightLine::AddNode(const Word* p, int n) {
  static constexpr Word kNoUnits[] = {0};
  const unsigned op = p[n];
  switch (op) {
    case EXACTLY:
      items_.push_back({Kind::kLiteral, StringAt(p, n + kHeaderWords), nullptr});
      return true;
    case ANY:  // a single "." takes line ends too
      items_.push_back({Kind::kUnit, nullptr, OwnMap(kNoUnits, true)});
      return true;
    case ANYOF:
    case ANYBUT:
      items_.push_back({Kind::kUnit, nullptr, OwnMap(p + n + kHeaderWords, op == ANYBUT)});
      return true;
    case CLASS: {
      const unsigned id = p[n + 2];
      const std::uint64_t* bits = ClassStepBits(id);
      if (bits == nullptr || id == kClassLineEnd) return false;
      items_.push_back({Kind::kUnit, nullptr, bits});
      return true;
    }
    case BOL: items_.push_back({Kind::kLineStart}); return true;
    case EOL: items_.push_back({Kind::kLineEnd}); return true;
    case BOW: items_.push_back({Kind::kWordStart}); return true;
    case EOW: items_.push_back({Kind::kWordEnd}); return true;
    case NOTHING: items_.push_back({Kind::kNothing}); return true;
    case STAR:
    case PLUS:
    case BRACE:
    case LAZYBRACE: {
      if (run_.node != 0) return false;  // a second repetition: a choice inside a choice
      const RepetitionCounts rep = RepetitionAt(p, n);
      const int at = rep.operand;
      // What one repetition takes: a repeated "." and \n count units, not line ends.
      switch (p[at]) {
        case ANY: run_.bits = ClassStepBits(kClassLineEnd + kClassNegate); break;
        case ANYOF:
        case ANYBUT: run_.bits = OwnMap(p + at + kHeaderWords, p[at] == ANYBUT); break;
        case EXACTLY: {
          const Word unit[] = {p[at + kHeaderWords], 0};
          run_.bits = OwnMap(unit, false);
          break;
        }
        case CLASS: run_.bits = ClassStepBits(p[at + 2]); break;  // null for a back-reference
        default: return false;
      }
      const int next = NextNode(p, n);
      if (run_.bits == nullptr || next == 0) return false;
      run_.lineUnits = run_.bits == ClassStepBits(kClassLineEnd + kClassNegate);  // ".", \~n
      run_.node = n;
      run_.min = rep.min;
      // As the walk counts them: * and + have no maximum at all.
      run_.max = op == STAR || op == PLUS ? std::numeric_limits<std::int64_t>::max() : rep.max;
      run_.lazy = op == LAZYBRACE;
      run_.last = p[next] == END;
      run_.hint = p[next] == EXACTLY ? p[next + kHeaderWords] : char16_t{0};
      runIndex_ = items_.size();
      items_.push_back({Kind::kRun});
      return true;
    }
    default:
      return false;
  }
}

// Build - follows the single alternative from its BRANCH to the END every alternative leads
// to. Every node but BACK leads forward, so the walk ends.
void StraightLine::Build(const Word* p) {
  Clear();
  const int end = NextNode(p, 1);
  if (p[1] != BRANCH || end == 0 || p[end] != END) return;
  int n = 1 + kHeaderWords;
  while (n != end) {
    const int next = NextNode(p, n);
    if (next <= n || !AddNode(p, n)) {
      Clear();
      return;
    }
    n = next;
  }
  if (run_.node == 0) runIndex_ = items_.size();
  applies_ = true;
}

}  // namespace qmregex
