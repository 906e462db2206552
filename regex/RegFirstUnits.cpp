// First units of a pattern: a necessary condition for a match to start at a position, taken
// from the first consuming node of every path (RegFirstNodes.h). Tests: tests/regex/MatchTest.cpp
// (hints), tests/regex/DifferentialTest.cpp.

#include "regex/RegFirstUnits.h"

#include <cstring>

#include "regex/CharClass.h"
#include "regex/RegFirstNodes.h"

namespace qmregex {
namespace {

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

// The units the consuming node n can begin with.
FirstNodeVerdict Visit(const Word* p, int n, UnitSet& set) {
  const unsigned op = p[n];
  switch (op) {
    case EXACTLY:
    case ANYOF:
    case ANYBUT:
    case CLASS:
      return AddSimple(p, n, set) ? FirstNodeVerdict::kTaken : FirstNodeVerdict::kGiveUp;
    case STAR:
    case PLUS:
    case BRACE:
    case LAZYBRACE: {
      const RepetitionCounts rep = RepetitionAt(p, n);
      if (!AddSimple(p, rep.operand, set)) return FirstNodeVerdict::kGiveUp;
      // With no minimum the operand may be skipped: what follows can start too.
      return rep.min >= 1 ? FirstNodeVerdict::kTaken : FirstNodeVerdict::kPassOver;
    }
    default:  // ANY, or anything unexpected
      return FirstNodeVerdict::kGiveUp;
  }
}

}  // namespace

bool CollectFirstUnits(const Word* prog, UnitSet& set) {
  set.bits.assign(1024, 0);
  if (ForEachFirstNode(prog, [&set](const Word* p, int n) { return Visit(p, n, set); })) {
    return true;
  }
  set.bits.clear();
  return false;
}

}  // namespace qmregex
