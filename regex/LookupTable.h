#pragma once
// The dictionary of one plain replace list, as the engine's lookups use it.
//
// Invariant (Check()): the pairs are owned once and listed in two views, byA and byB, each
// in descending code-unit order of its side (so of two keys where one begins the other, the
// longer comes first). Of equal keys, the one inserted later stands first.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/MaterialSet.h"

class CLookupTable {
public:
  enum Side { kSideA = 0, kSideB = 1 };

  // Inserts a pair into both views by bisection, ahead of any equal key.
  void Insert(std::u16string a, std::u16string b);
  // Deletes every pair.
  void Clear();

  std::size_t Count() const { return pairs_.size(); }
  // The pairs in descending order of the given side.
  const std::vector<const CMaterialSet*>& Sorted(Side side) const {
    return side == kSideA ? byA_ : byB_;
  }
  // The pair whose side equals key exactly (the first of equal keys), or null.
  const CMaterialSet* Find(Side side, std::u16string_view key) const;
  // Verifies the invariant; for tests.
  bool Check() const;

private:
  std::vector<std::unique_ptr<CMaterialSet>> pairs_;
  std::vector<const CMaterialSet*> byA_;
  std::vector<const CMaterialSet*> byB_;
};
