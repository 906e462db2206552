#pragma once
// A reference matcher for a small part of the pattern language, written to be checked by
// reading rather than to be fast: a recursive backtracking walk over a syntax tree with
// explicit continuations, no search hints, an attempt at every position.
//
// The language: literal letters, units beyond ASCII and line feeds, ".", bracket lists
// ([ab], [^a], [a-c]), groups with alternation, back-references \1 to \9, the anchors
// ^ $ < >, and repetitions: * + ? on any atom that can carry them, {m}, {m,}, {m,n} and the
// lazy {-m,n} on one-unit atoms.
// The engine's own rules are followed where they differ from other engines:
//   - a repeated "." stops at CR and LF, a single one does not;
//   - a back-reference to a group not passed on this path, or empty, matches the empty
//     string, and a repeated one repeats the group's text;
//   - a group reports the positions of its last passage on the successful path;
//   - an iteration of a repeated group that consumed nothing ends the loop.
// Used by DifferentialTest.cpp.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reference {

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  enum Kind { Char, Set, Any, BackRef, Bol, Eol, Bow, Eow, Seq, Alt, Group, Repeat };
  Kind kind = Seq;
  char16_t unit = 0;          // Char
  std::u16string members;     // Set
  bool negated = false;       // Set
  int number = 0;             // Group, BackRef
  std::vector<NodePtr> kids;  // Seq items, Alt alternatives, Group body, Repeat operand
  int min = 0;                // Repeat
  int max = 0;                // Repeat; kUnbounded for none
  bool lazy = false;          // Repeat
  static constexpr int kUnbounded = 0x7FFFFFFF;
};

// The pattern's tree, or nullopt when the text is outside the language above.
struct Pattern {
  NodePtr root;
  int groups = 0;
};
std::optional<Pattern> Parse(const std::u16string& text);

// The outcome of one search: the match and group spans as offsets, -1 where absent.
struct Result {
  bool found = false;
  int start = -1;
  int end = -1;
  std::array<int, 10> groupStart{};
  std::array<int, 10> groupEnd{};
};

// Attempts a match at every position of subject in turn (its end included); the results of
// each attempt, indexed by position. Line and word tests treat the subject's start as the
// start of the text. Nullopt when an attempt took more than budget steps (a pattern whose
// backtracking grows exponentially even on a short subject).
std::optional<std::vector<Result>> AttemptEverywhere(const Pattern& pattern,
                                                     const std::u16string& subject,
                                                     long budget = 20000);

}  // namespace reference
