#pragma once
// Fast scans over NUL-terminated UTF-16 text for the matcher's search hints.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmregex {

// The first position at or after p holding c or the terminating NUL.
const char16_t* FindUnitOrNul(const char16_t* p, char16_t c);

// The first position at or after p holding CR, LF or the terminating NUL.
const char16_t* FindLineEndOrNul(const char16_t* p);

// The first position at most limit units after p (p[0] to p[limit]) holding c, CR, LF or the
// terminating NUL; null when none of those units holds one. Short stretches are its use: it
// reads in blocks of eight units, never past the block holding the NUL.
const char16_t* FindUnitOrLineEndWithin(const char16_t* p, char16_t c, std::size_t limit);

// A set of code units as a 65536-bit map.
struct UnitSet {
  std::vector<std::uint64_t> bits;  // empty: every unit
  bool Has(char16_t u) const { return (bits[u >> 6] >> (u & 63)) & 1; }
  void Add(char16_t u) { bits[u >> 6] |= std::uint64_t{1} << (u & 63); }
};

// The first position at or after p whose unit is in set, or the terminating NUL.
inline const char16_t* FindUnitInSetOrNul(const char16_t* p, const UnitSet& set) {
  while (*p != 0 && !set.Has(*p)) ++p;
  return p;
}

}  // namespace qmregex
