// Leading literals of a pattern, from the first consuming node of every path
// (RegFirstNodes.h). Only EXACTLY is taken: it compares code units one by one, and the engine
// has no option that lets a unit match anything but itself, so the literal is exactly what
// the match begins with. A repetition of a literal unit is not taken even with a minimum of
// one: those patterns are rare, and the first-unit set already serves them.
// Tests: tests/regex/LiteralPrefixTest.cpp.

#include "regex/RegLiteralPrefixes.h"

#include "regex/RegFirstNodes.h"

namespace qmregex {

bool CollectLiteralPrefixes(const Word* prog, std::vector<std::u16string>& prefixes) {
  prefixes.clear();
  const bool found = ForEachFirstNode(prog, [&prefixes](const Word* p, int n) {
    if (p[n] != EXACTLY || prefixes.size() >= kMaxLiteralPrefixes) {
      return FirstNodeVerdict::kGiveUp;
    }
    std::u16string literal(StringAt(p, n + kHeaderWords));
    // The compiler writes no empty literal; one would take nothing and begin no match.
    if (literal.empty()) return FirstNodeVerdict::kGiveUp;
    if (literal.size() > kMaxLiteralPrefixUnits) literal.resize(kMaxLiteralPrefixUnits);
    prefixes.push_back(std::move(literal));
    return FirstNodeVerdict::kTaken;
  });
  if (!found) prefixes.clear();
  return found;
}

}  // namespace qmregex
