#pragma once
// The first consuming node of every path from a pattern program's start: the walk behind the
// search hints that say how a match can begin (RegFirstUnits.cpp, RegLiteralPrefixes.cpp).
//
// Zero-width nodes are passed through: they decide whether a match exists at a position but
// never what it begins with. A path that reaches END without consuming means the pattern can
// match the empty string, so nothing can be said about how a match begins and the walk fails.
// The walk is bounded (alternatives nested 64 deep, 1000 nodes along one chain); beyond that
// it fails too, which only costs a hint.

#include "regex/RegProgram.h"

namespace qmregex {

// What a visitor makes of a consuming node.
enum class FirstNodeVerdict {
  kTaken,     // the node begins every match along this path: the path ends here
  kPassOver,  // the node may take nothing: what follows it can begin a match as well
  kGiveUp,    // nothing useful can be said: the walk fails
};

namespace detail {

template <class Visit>
bool WalkFirstNodes(const Word* p, int n, int depth, Visit& visit) {
  if (depth > 64) return false;
  for (int steps = 0; steps < 1000; ++steps) {
    if (n == 0) return false;
    switch (p[n]) {
      case BRANCH: {
        const int next = NextNode(p, n);
        if (next == 0 || p[next] != BRANCH) {  // a lone alternative: no choice to follow
          n += kHeaderWords;
          continue;
        }
        for (int b = n; b != 0 && p[b] == BRANCH; b = NextNode(p, b)) {
          if (!WalkFirstNodes(p, b + kHeaderWords, depth + 1, visit)) return false;
        }
        return true;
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
      case END:
        return false;
      default:
        switch (visit(p, n)) {
          case FirstNodeVerdict::kTaken:
            return true;
          case FirstNodeVerdict::kPassOver:
            n = NextNode(p, n);
            continue;
          case FirstNodeVerdict::kGiveUp:
            return false;
        }
        return false;
    }
  }
  return false;
}

}  // namespace detail

// Calls visit(p, node) for the first consuming node of every path from word 1, in the order
// the matcher tries the paths; false when the walk fails (see above) or visit gives up.
template <class Visit>
bool ForEachFirstNode(const Word* p, Visit&& visit) {
  return detail::WalkFirstNodes(p, 1, 0, visit);
}

}  // namespace qmregex
