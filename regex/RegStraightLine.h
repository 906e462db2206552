#pragma once
// A pattern that is one straight line: a single alternative of literals, one-unit steps and
// zero-width tests, with at most one repetition of a one-unit operand, and no group. Its only
// choice is the repetition's count, so an attempt needs neither the matcher's stack nor its
// walk of the node program: RegMatcher::TryLine runs the line as a loop over these items.
// 「.{-1,40}」, <[^>]+>, \d{4}年 and a.b are such lines; (a)b, a|b and a*b*c are not.
//
// Each item stands for one node of the program, so an attempt is charged the steps the walk
// of the program would take, and a step budget stops both at the same point.
//
// Invariants after Build: Applies() only for such a program; items_ hold the nodes of the
// alternative in order, the repetition at runIndex_ (or none); no unit map holds NUL.
// Tests: tests/regex/StraightLineTest.cpp, tests/regex/DifferentialTest.cpp.

#include <cstdint>
#include <vector>

#include "regex/RegProgram.h"

namespace qmregex {

class StraightLine {
public:
  enum class Kind : std::uint8_t {
    kLiteral,    // text: the units to compare
    kUnit,       // bits: the one unit it takes is in this map
    kLineStart,  // zero-width tests
    kLineEnd,
    kWordStart,
    kWordEnd,
    kNothing,
    kRun,        // the repetition: see Run
  };

  struct Item {
    Kind kind = Kind::kNothing;
    const char16_t* text = nullptr;
    const std::uint64_t* bits = nullptr;
  };

  // The repetition: its node and counts, the units its operand takes, and the first unit of
  // the literal after it (0 when something else follows).
  struct Run {
    int node = 0;
    const std::uint64_t* bits = nullptr;  // the units one repetition takes
    bool lineUnits = false;               // bits is the map of IsLineUnit ("." repeated)
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool lazy = false;
    bool last = false;  // END follows: the first count tried is the match
    char16_t hint = 0;
  };

  StraightLine() = default;
  StraightLine(const StraightLine&) = delete;  // the items point into the maps it owns
  StraightLine& operator=(const StraightLine&) = delete;

  // Reads the program; a program of any other shape leaves the line empty.
  void Build(const Word* prog);
  void Clear();
  bool Applies() const { return applies_; }

  const std::vector<Item>& Items() const { return items_; }
  // The index of the repetition in Items(), or the number of items when there is none.
  std::size_t RunIndex() const { return runIndex_; }
  const Run& Repetition() const { return run_; }

private:
  bool AddNode(const Word* p, int n);
  const std::uint64_t* OwnMap(const Word* list, bool negate);

  bool applies_ = false;
  std::vector<Item> items_;
  std::size_t runIndex_ = 0;
  Run run_;
  std::vector<std::vector<std::uint64_t>> maps_;  // bracket lists and a single "."
};

}  // namespace qmregex
