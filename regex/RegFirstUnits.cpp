// First units of a pattern: a necessary condition for a match to start at a position. Every
// path from the program's start is followed to its first consuming node; zero-width nodes
// are passed through (a match that consumes nothing has no first unit, so any path reaching
// END without consuming makes the set unusable). Tests: tests/regex/MatchTest.cpp (hints).

#include "regex/RegFirstUnits.h"

#include <cstring>

#include "regex/CharClass.h"

namespace qmregex {
namespace {

constexpr int kMaxDepth = 64;

bool AddString(const Word* s, bool negate, UnitSet& set) {
  if (!negate) {
    for (; *s != 0; ++s) set.Add(*s);
    return true;
  }
  UnitSet members;
  members.bits.assign(1024, 0);
  for (; *s != 0; ++s) members.Add(*s);
  members.Add(0);  // NUL is never taken
  for (std::size_t w = 0; w < 1024; ++w) set.bits[w] |= ~members.bits[w];
  return true;
}

// Units a single CLASS step can begin with; false for back-references (possibly empty).
bool AddClass(unsigned id, UnitSet& set) {
  const std::uint64_t* bits = ClassStepBits(id);
  if (bits == nullptr) return false;
  for (std::size_t w = 0; w < 1024; ++w) set.bits[w] |= bits[w];
  return true;
}

// A simple operand's first unit (the whole unit it matches).
bool AddSimple(const Word* p, int operand, UnitSet& set) {
  switch (p[operand]) {
    case EXACTLY: set.Add(p[operand + kHeaderWords]); return true;
    case ANYOF: return AddString(p + operand + kHeaderWords, false, set);
    case ANYBUT: return AddString(p + operand + kHeaderWords, true, set);
    case CLASS: return AddClass(p[operand + 2], set);
    default: return false;  // ANY, or anything unexpected
  }
}

bool Collect(const Word* p, int n, int depth, UnitSet& set) {
  if (depth > kMaxDepth) return false;
  for (int steps = 0; steps < 1000; ++steps) {
    if (n == 0) return false;
    const unsigned op = p[n];
    switch (op) {
      case EXACTLY:
      case ANYOF:
      case ANYBUT:
      case CLASS:
        return AddSimple(p, n, set);
      case BRANCH: {
        const int next = NextNode(p, n);
        if (next == 0 || p[next] != BRANCH) {
          n += kHeaderWords;
          continue;
        }
        for (int b = n; b != 0 && p[b] == BRANCH; b = NextNode(p, b)) {
          if (!Collect(p, b + kHeaderWords, depth + 1, set)) return false;
        }
        return true;
      }
      case STAR:
      case PLUS:
      case BRACE:
      case LAZYBRACE: {
        const bool counted = op == BRACE || op == LAZYBRACE;
        const int operand = n + (counted ? kBraceOperand : kHeaderWords);
        if (!AddSimple(p, operand, set)) return false;
        const std::int32_t min = op == PLUS ? 1 : counted ? ValueAt(p, n + kHeaderWords) : 0;
        if (min >= 1) return true;
        n = NextNode(p, n);  // the operand may be skipped: what follows can start too
        continue;
      }
      case OPEN:
      case CLOSE:
      case NOTHING:
      case BACK:
      case BOL:
      case EOL:
      case BOW:
      case EOW:
        n = NextNode(p, n);
        continue;
      default:  // END (an empty match), ANY, or anything unexpected
        return false;
    }
  }
  return false;
}

}  // namespace

bool CollectFirstUnits(const Word* prog, UnitSet& set) {
  set.bits.assign(1024, 0);
  if (Collect(prog, 1, 0, set)) return true;
  set.bits.clear();
  return false;
}

}  // namespace qmregex
