#pragma once
// CPlainList - the pairs of one plain replace list, indexed on both sides for application.
//
// Applying the list rewrites a text in one left-to-right pass: at each position the longest key
// that matches wins (of equal keys, the pair read later), its value is written and the scan goes
// on after the key; written values are never rescanned; where no key matches, one code unit is
// copied. The tries make a position cost the length of the longest candidate key, whatever the
// number of pairs.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replace/KeyTrie.h"

class CPlainList {
public:
  // direction 0: side A is searched and side B written; 1: the reverse.
  enum Direction { AToB = 0, BToA = 1 };

  void Assign(std::vector<std::pair<std::u16string, std::u16string>> pairs);
  void Clear();
  std::size_t Size() const { return pairs_.size(); }
  const std::vector<std::pair<std::u16string, std::u16string>>& Pairs() const { return pairs_; }

  // The rewritten text; `replacements` (optional) receives the number of keys replaced.
  std::u16string Apply(std::u16string_view text, int direction,
                       std::size_t* replacements = nullptr) const;

private:
  std::vector<std::pair<std::u16string, std::u16string>> pairs_;
  CKeyTrie sideA_;
  CKeyTrie sideB_;
};
