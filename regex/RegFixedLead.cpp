// The fixed lead: a walk along the single path from the program's start, and the tests of a
// position against it. Tests: tests/regex/FixedLeadTest.cpp, tests/regex/DifferentialTest.cpp.

#include "regex/RegFixedLead.h"

#include <array>

#include "regex/CharClass.h"

namespace qmregex {

void FixedLead::Clear() {
  units_.clear();
  repeats_ = false;
  maps_.clear();
}

bool FixedLead::Add(const Unit& unit) {
  if (units_.size() >= kMaxUnits) return false;
  units_.push_back(unit);
  units_.back().lineUnit = unit.bits != nullptr && unit.bits == ClassStepBits(kClassLineEnd + kClassNegate);
  repeats_ = repeats_ || unit.same >= 0;
  return true;
}

const std::uint64_t* FixedLead::OwnMap(const Word* list, bool negate) {
  maps_.push_back(ListUnitMap(list, negate));
  return maps_.back().data();
}

const std::uint64_t* FixedLead::AnyUnitMap() {
  static constexpr Word kNone[] = {0};
  return OwnMap(kNone, true);
}

// Build - follows the program from word 1 while each node has one way on and a known width.
// Zero-width tests (anchors, group marks) are passed over: they only restrict where a match
// begins, never what its units are. Group marks record the offsets a back-reference repeats.
void FixedLead::Build(const Word* p) {
  Clear();
  // Offsets of each group's start and end inside the lead; -1 while not passed. A group not
  // passed, or open still, makes its back-reference match the empty string.
  std::array<int, 100> groupStart;
  std::array<int, 100> groupEnd;
  groupStart.fill(-1);
  groupEnd.fill(-1);
  int n = 1;
  for (int guard = 0; guard < 1000 && n != 0; ++guard) {
    const unsigned op = p[n];
    const int next = NextNode(p, n);
    switch (op) {
      case BRANCH:
        if (next != 0 && p[next] == BRANCH) return;  // alternatives, or a loop
        n += kHeaderWords;
        continue;
      case OPEN:
      case CLOSE: {
        const unsigned group = p[n + 2];
        if (group >= groupStart.size()) return;
        (op == OPEN ? groupStart : groupEnd)[group] = static_cast<int>(units_.size());
        if (op == OPEN) groupEnd[group] = -1;
        break;
      }
      case NOTHING:
      case BOL:
      case EOL:
      case BOW:
      case EOW:
        break;
      case EXACTLY:
        for (const Word* s = p + n + kHeaderWords; *s != 0; ++s) {
          if (!Add({nullptr, *s, -1})) return;
        }
        break;
      case ANY:
        if (!Add({AnyUnitMap(), 0, -1})) return;
        break;
      case ANYOF:
      case ANYBUT:
        if (!Add({OwnMap(p + n + kHeaderWords, op == ANYBUT), 0, -1})) return;
        break;
      case CLASS: {
        const unsigned id = p[n + 2];
        if (id > kClassBackRef && id <= kClassBackRef + 9) {
          const unsigned group = id - kClassBackRef;
          const int from = groupStart[group];
          const int to = groupEnd[group];
          if (from >= 0 && to > from) {
            for (int i = from; i < to; ++i) {
              if (!Add({nullptr, 0, i})) return;
            }
          }
          break;
        }
        const std::uint64_t* bits = ClassStepBits(id);
        // A single \n also takes CR LF as one step: its width varies.
        if (bits == nullptr || id == kClassLineEnd) return;
        if (!Add({bits, 0, -1})) return;
        break;
      }
      case STAR:
      case PLUS:
      case BRACE:
      case LAZYBRACE: {
        const RepetitionCounts rep = RepetitionAt(p, n);
        const int operand = rep.operand;
        // What one repetition takes: a repeated "." and \n count units, not line ends.
        Unit unit;
        switch (p[operand]) {
          case ANY: unit.bits = ClassStepBits(kClassLineEnd + kClassNegate); break;
          case ANYOF:
          case ANYBUT: unit.bits = OwnMap(p + operand + kHeaderWords, p[operand] == ANYBUT); break;
          case EXACTLY: unit.unit = p[operand + kHeaderWords]; break;
          case CLASS: unit.bits = ClassStepBits(p[operand + 2]); break;
          default: return;
        }
        if ((unit.bits == nullptr && unit.unit == 0) || rep.max < rep.min) return;
        for (std::int32_t i = 0; i < rep.min; ++i) {
          if (!Add(unit)) return;
        }
        if (rep.max != rep.min) return;  // the width varies from here on
        break;
      }
      default:  // END: the whole pattern is the lead; BACK or anything else: stop
        return;
    }
    n = next;
  }
}

const char16_t* FixedLead::Find(const char16_t* p) const {
  if (units_.empty()) return p;
  const Unit& first = units_[0];
  for (;; ++p) {
    const char16_t c = *p;
    if (c == 0) return p;
    const bool in = first.bits != nullptr ? InUnitMap(first.bits, c) : c == first.unit;
    if (in && FitsFrom(p, 1)) return p;
  }
}

}  // namespace qmregex
