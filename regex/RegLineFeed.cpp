// Whether a pattern's matches may hold a line feed: every node that takes text is looked at,
// each with the rule the matcher applies to it (RegMatcher.cpp). A node not known here counts
// as taking one, which only costs the callers a faster way to search.

#include <string_view>

#include "regex/CharClass.h"
#include "regex/RegEngine.h"

using namespace qmregex;

bool CRegEngine::MatchMayHoldLineFeed() const {
  if (program_.empty()) return true;
  const Word* p = program_.data();
  const int size = static_cast<int>(program_.size());
  for (int n = 1; n < size;) {
    const unsigned op = p[n];
    switch (op) {
      case END: case BOL: case EOL: case BRANCH: case BACK: case NOTHING: case BOW: case EOW:
      case OPEN: case CLOSE:
        break;  // zero-width, or structure
      case STAR:
      case PLUS:
      case BRACE:
      case LAZYBRACE: {
        // A repeated operand is run by the repetition's own loop, which stops at line ends
        // for ".": OperandTakes follows that loop.
        const int operand = RepetitionAt(p, n).operand;
        if (OperandTakes(operand, u'\n')) return true;
        n = operand + NodeWords(p, operand);
        continue;
      }
      case ANY:
        return true;  // a lone "." takes any unit
      case ANYOF:
      case ANYBUT:
        if (OperandTakes(n, u'\n')) return true;
        break;
      case EXACTLY:
        if (std::u16string_view(StringAt(p, n + kHeaderWords)).find(u'\n') != std::u16string_view::npos) return true;
        break;
      case CLASS: {
        const unsigned id = p[n + 2];
        // A back-reference repeats text other nodes took, so it holds a line feed only if
        // they can.
        if (id > kClassBackRef && id <= kClassBackRef + 9) break;
        if (ClassStepBits(id) == nullptr || OperandTakes(n, u'\n')) return true;
        break;
      }
      default:
        return true;
    }
    n += NodeWords(p, n);
  }
  return false;
}
