#pragma once
// A search for the places where one of a few literals begins in NUL-terminated UTF-16 text:
// the prefilter of patterns whose every match begins with one of them (RegLiteralPrefixes.h).
//
// Each literal is reduced to a key, its first two units (or its only unit). A fast pass finds
// positions whose two units form a key; a compare with the literals then confirms one. With
// up to kVectorKeys keys the pass compares eight positions at once against every key (sixteen
// where the processor has AVX2, chosen at run time); with more it tests each position against
// a small hashed table of keys.
//
// Invariants after Build: prefixes_ is sorted and no literal in it begins with another (the
// longer one is dropped: every place it begins, the shorter one begins too), so at most one
// literal begins at any position and a binary search finds it; every literal has a key, and
// at most one key fits any position (a one-unit literal shares its unit with no other).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmregex {

class LiteralPrefixScan {
public:
  static constexpr std::size_t kVectorKeys = 8;

  // Takes the literals (none of them empty, none holding NUL); an empty list clears the scan.
  void Build(std::vector<std::u16string> literals);
  void Clear() { Build({}); }
  bool Empty() const { return prefixes_.empty(); }

  // The first position at or after p where one of the literals begins, or the terminating
  // NUL when there is none. Reads before p and past the NUL only inside pages the text
  // touches (the 16 bytes around p, the unit after the 16 bytes around the NUL).
  const char16_t* Find(const char16_t* p) const;
  // Whether one of the literals begins at p (a position up to and including the NUL).
  bool StartsAt(const char16_t* p) const {
    return hashed_ ? HashedKeyAt(p) && LiteralAt(p) : KeyedLiteralAt(p);
  }

  // The literals kept (sorted, none beginning with another).
  const std::vector<std::u16string>& Prefixes() const { return prefixes_; }
  // Whether the vector pass serves this scan (false: the hashed table).
  bool Vectored() const { return !hashed_; }
  // Whether the vector pass takes sixteen positions per step. Allowed by default where the
  // processor can; tests turn it off to check the eight-position pass on such processors too.
  bool Wide() const { return wide_; }
  void AllowWide(bool allowed);
  // The invariants above; for tests.
  bool Check() const;

private:
  bool HashedKeyAt(const char16_t* p) const;
  bool LiteralAt(const char16_t* p) const;
  bool KeyedLiteralAt(const char16_t* p) const;
  const char16_t* FindScalar(const char16_t* p) const;
  const char16_t* FindVectored(const char16_t* p) const;
  const char16_t* FindWide(const char16_t* p) const;
  static std::uint32_t PairSlot(char16_t a, char16_t b);

  std::vector<std::u16string> prefixes_;
  // Keys of the vector pass: the first units of one-unit literals, the first two units of
  // the others.
  std::vector<char16_t> singles_;
  std::vector<char16_t> pairFirst_, pairSecond_;
  // The literals with pair key k: prefixes_ from pairBegin_[k] up to pairEnd_[k].
  std::vector<std::size_t> pairBegin_, pairEnd_;
  // The hashed table (more keys than kVectorKeys): a bit per slot of a unit, a bit per slot
  // of a unit pair. A set bit only says a key may be there.
  bool hashed_ = false;
  bool wide_ = WideAvailable();
  static bool WideAvailable();
  std::array<std::uint64_t, 64> singleSlots_{};
  std::array<std::uint64_t, 64> pairSlots_{};
};

}  // namespace qmregex
