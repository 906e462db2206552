#pragma once
// Sets of code units as 65536-bit maps (1024 words): the form the matcher's one-unit tests
// read with one load.

#include <cstdint>
#include <vector>

#include "regex/RegProgram.h"

namespace qmregex {

inline constexpr std::size_t kUnitMapWords = 1024;

inline bool InUnitMap(const std::uint64_t* bits, char16_t c) {
  return ((bits[c >> 6] >> (c & 63)) & 1) != 0;
}

// Whether c is a unit a repeated "." takes: any but NUL, CR and LF. Tested by value where a
// map would be read: the compares stay in registers, while a map's words leave the cache as
// the search streams through the text.
inline bool IsLineUnit(char16_t c) { return c != 0 && c != u'\r' && c != u'\n'; }

// The map of the units a bracket list's one step takes: the units of the NUL-terminated list,
// or (negate) every unit not in it. NUL ends the text and is taken by no step.
inline std::vector<std::uint64_t> ListUnitMap(const Word* list, bool negate) {
  std::vector<std::uint64_t> bits(kUnitMapWords, 0);
  for (; *list != 0; ++list) bits[*list >> 6] |= std::uint64_t{1} << (*list & 63);
  if (negate) {
    for (std::uint64_t& w : bits) w = ~w;
  }
  bits[0] &= ~std::uint64_t{1};
  return bits;
}

}  // namespace qmregex
