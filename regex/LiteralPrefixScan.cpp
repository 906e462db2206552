// The literal-prefix search (LiteralPrefixScan.h). Tests: tests/regex/LiteralPrefixTest.cpp.

#include "regex/LiteralPrefixScan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_LITERAL_SCAN_WIDE 1
#endif

namespace qmregex {
namespace {

bool StartsWith(const std::u16string& s, const std::u16string& prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin());
}

// Whether literal sorts before the text at p cut to the literal's length. The text's NUL
// sorts below every unit of a literal, so the compare stops there.
bool LiteralBefore(const std::u16string& literal, const char16_t* p) {
  for (const char16_t c : literal) {
    if (c != *p) return c < *p;
    ++p;
  }
  return false;
}

bool Has(const std::array<std::uint64_t, 64>& slots, std::uint32_t slot) {
  return (slots[slot >> 6] >> (slot & 63)) & 1;
}

void Set(std::array<std::uint64_t, 64>& slots, std::uint32_t slot) {
  slots[slot >> 6] |= std::uint64_t{1} << (slot & 63);
}

}  // namespace

// 4096 slots: a multiplicative hash of both units, top twelve bits.
std::uint32_t LiteralPrefixScan::PairSlot(char16_t a, char16_t b) {
  return ((static_cast<std::uint32_t>(a) << 16 | b) * 2654435761u) >> 20;
}

void LiteralPrefixScan::Build(std::vector<std::u16string> literals) {
  std::sort(literals.begin(), literals.end());
  literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
  // Sorted, a literal that begins with another comes right after it or after others that
  // begin with it too: comparing with the last one kept is enough.
  prefixes_.clear();
  for (std::u16string& literal : literals) {
    if (!prefixes_.empty() && StartsWith(literal, prefixes_.back())) continue;
    prefixes_.push_back(std::move(literal));
  }
  singles_.clear();
  pairFirst_.clear();
  pairSecond_.clear();
  pairBegin_.clear();
  pairEnd_.clear();
  singleSlots_.fill(0);
  pairSlots_.fill(0);
  for (std::size_t i = 0; i < prefixes_.size(); ++i) {
    const std::u16string& literal = prefixes_[i];
    if (literal.size() == 1) {
      singles_.push_back(literal[0]);
      Set(singleSlots_, literal[0] & 4095u);
      continue;
    }
    // Literals sharing their first two units are next to each other.
    if (!pairFirst_.empty() && pairFirst_.back() == literal[0] && pairSecond_.back() == literal[1] &&
        pairEnd_.back() == i) {
      pairEnd_.back() = i + 1;
      continue;
    }
    pairFirst_.push_back(literal[0]);
    pairSecond_.push_back(literal[1]);
    pairBegin_.push_back(i);
    pairEnd_.push_back(i + 1);
    Set(pairSlots_, PairSlot(literal[0], literal[1]));
  }
  hashed_ = singles_.size() + pairFirst_.size() > kVectorKeys;
}

bool LiteralPrefixScan::HashedKeyAt(const char16_t* p) const {
  const char16_t a = *p;
  return a != 0 && (Has(singleSlots_, a & 4095u) || Has(pairSlots_, PairSlot(a, p[1])));
}

// The only literal that can begin at p is the first one that does not sort before the text
// there: the literals before it differ from it, and so from the text, at a smaller unit.
bool LiteralPrefixScan::LiteralAt(const char16_t* p) const {
  const auto it = std::partition_point(prefixes_.begin(), prefixes_.end(),
                                       [p](const std::u16string& s) { return LiteralBefore(s, p); });
  if (it == prefixes_.end()) return false;
  for (std::size_t i = 0; i < it->size(); ++i) {
    if ((*it)[i] != p[i]) return false;  // the text's NUL differs from every unit
  }
  return true;
}

// With few keys the key found at p names the literals to compare, mostly just one.
bool LiteralPrefixScan::KeyedLiteralAt(const char16_t* p) const {
  const char16_t a = *p;
  if (a == 0) return false;
  for (const char16_t s : singles_) {
    if (s == a) return true;
  }
  const char16_t b = p[1];
  for (std::size_t k = 0; k < pairFirst_.size(); ++k) {
    if (pairFirst_[k] != a || pairSecond_[k] != b) continue;
    for (std::size_t i = pairBegin_[k]; i < pairEnd_[k]; ++i) {
      const std::u16string& literal = prefixes_[i];
      std::size_t n = 2;
      while (n < literal.size() && literal[n] == p[n]) ++n;  // the text's NUL differs
      if (n == literal.size()) return true;
    }
    return false;
  }
  return false;
}

const char16_t* LiteralPrefixScan::FindScalar(const char16_t* p) const {
  for (; *p != 0; ++p) {
    if (StartsAt(p)) return p;
  }
  return p;
}

#if defined(__SSE2__)
// Eight positions per step, from the 16-byte block that holds p (positions before p are masked
// off). The units after the positions come from an unaligned load one unit further on, which
// reaches the first unit of the next block. That load stays inside the page of the current
// block unless the next block starts a page; then it is made only when the current block holds
// no NUL, so the text goes on into it. Otherwise the NUL is tested with the keys, in one mask,
// and the first set bit decides. Memory read before p or past the NUL, inside those bounds, is
// outside the string's object: the address sanitizer is told so.
__attribute__((no_sanitize_address)) const char16_t* LiteralPrefixScan::FindVectored(const char16_t* p) const {
  __m128i singles[kVectorKeys];
  __m128i firsts[kVectorKeys];
  __m128i seconds[kVectorKeys];
  const std::size_t singleCount = singles_.size();
  const std::size_t pairCount = pairFirst_.size();
  for (std::size_t k = 0; k < singleCount; ++k) singles[k] = _mm_set1_epi16(static_cast<short>(singles_[k]));
  for (std::size_t k = 0; k < pairCount; ++k) {
    firsts[k] = _mm_set1_epi16(static_cast<short>(pairFirst_[k]));
    seconds[k] = _mm_set1_epi16(static_cast<short>(pairSecond_[k]));
  }
  const __m128i zero = _mm_setzero_si128();
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto* at = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{15});
  // Each position has two bits in a byte mask; the low one of each is kept, from p on.
  unsigned wanted = 0x5555u << (address & 15);
  for (;; at += 8, wanted = 0x5555u) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i nul = _mm_cmpeq_epi16(block, zero);
    if ((reinterpret_cast<std::uintptr_t>(at + 8) & 4095) == 0 &&
        (static_cast<unsigned>(_mm_movemask_epi8(nul)) & wanted) != 0) {
      return FindScalar(at + __builtin_ctz(wanted) / 2);
    }
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    __m128i hits = nul;
    for (std::size_t k = 0; k < singleCount; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, singles[k]));
    for (std::size_t k = 0; k < pairCount; ++k) {
      hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi16(block, firsts[k]),
                                              _mm_cmpeq_epi16(next, seconds[k])));
    }
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)) & wanted; mask != 0; mask &= mask - 1) {
      const char16_t* q = at + __builtin_ctz(mask) / 2;
      if (*q == 0 || KeyedLiteralAt(q)) return q;
    }
  }
}
#else
const char16_t* LiteralPrefixScan::FindVectored(const char16_t* p) const { return FindScalar(p); }
#endif

#if defined(QM_LITERAL_SCAN_WIDE)
bool LiteralPrefixScan::WideAvailable() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
}

// FindVectored with 32-byte blocks and sixteen positions per step; the same bounds hold, for
// the 32 bytes around p and the unit after the 32 bytes around the NUL.
__attribute__((target("avx2"), no_sanitize_address)) const char16_t* LiteralPrefixScan::FindWide(const char16_t* p) const {
  __m256i singles[kVectorKeys];
  __m256i firsts[kVectorKeys];
  __m256i seconds[kVectorKeys];
  const std::size_t singleCount = singles_.size();
  const std::size_t pairCount = pairFirst_.size();
  for (std::size_t k = 0; k < singleCount; ++k) singles[k] = _mm256_set1_epi16(static_cast<short>(singles_[k]));
  for (std::size_t k = 0; k < pairCount; ++k) {
    firsts[k] = _mm256_set1_epi16(static_cast<short>(pairFirst_[k]));
    seconds[k] = _mm256_set1_epi16(static_cast<short>(pairSecond_[k]));
  }
  const __m256i zero = _mm256_setzero_si256();
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto* at = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{31});
  unsigned wanted = 0x55555555u << (address & 31);
  for (;; at += 16, wanted = 0x55555555u) {
    const __m256i block = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i nul = _mm256_cmpeq_epi16(block, zero);
    if ((reinterpret_cast<std::uintptr_t>(at + 16) & 4095) == 0 &&
        (static_cast<unsigned>(_mm256_movemask_epi8(nul)) & wanted) != 0) {
      return FindScalar(at + __builtin_ctz(wanted) / 2);
    }
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    __m256i hits = nul;
    for (std::size_t k = 0; k < singleCount; ++k) hits = _mm256_or_si256(hits, _mm256_cmpeq_epi16(block, singles[k]));
    for (std::size_t k = 0; k < pairCount; ++k) {
      hits = _mm256_or_si256(hits, _mm256_and_si256(_mm256_cmpeq_epi16(block, firsts[k]),
                                                    _mm256_cmpeq_epi16(next, seconds[k])));
    }
    for (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)) & wanted; mask != 0; mask &= mask - 1) {
      const char16_t* q = at + __builtin_ctz(mask) / 2;
      if (*q == 0 || KeyedLiteralAt(q)) return q;
    }
  }
}
#else
bool LiteralPrefixScan::WideAvailable() { return false; }
const char16_t* LiteralPrefixScan::FindWide(const char16_t* p) const { return FindVectored(p); }
#endif

void LiteralPrefixScan::AllowWide(bool allowed) { wide_ = allowed && WideAvailable(); }

const char16_t* LiteralPrefixScan::Find(const char16_t* p) const {
  if (prefixes_.empty()) {
    while (*p != 0) ++p;
    return p;
  }
  if (hashed_) return FindScalar(p);
  return wide_ ? FindWide(p) : FindVectored(p);
}

bool LiteralPrefixScan::Check() const {
  for (std::size_t i = 0; i < prefixes_.size(); ++i) {
    if (prefixes_[i].empty() || prefixes_[i].find(u'\0') != std::u16string::npos) return false;
    if (i > 0 && (prefixes_[i - 1] >= prefixes_[i] || StartsWith(prefixes_[i], prefixes_[i - 1]))) {
      return false;
    }
  }
  if (hashed_ != (singles_.size() + pairFirst_.size() > kVectorKeys)) return false;
  std::size_t keyed = singles_.size();
  for (std::size_t k = 0; k < pairFirst_.size(); ++k) {
    if (pairBegin_[k] >= pairEnd_[k]) return false;
    for (std::size_t i = pairBegin_[k]; i < pairEnd_[k]; ++i, ++keyed) {
      if (prefixes_[i].size() < 2 || prefixes_[i][0] != pairFirst_[k] || prefixes_[i][1] != pairSecond_[k]) {
        return false;
      }
    }
  }
  return keyed == prefixes_.size() &&
         std::all_of(prefixes_.begin(), prefixes_.end(), [this](const std::u16string& s) {
           return StartsAt(s.c_str());
         });
}

}  // namespace qmregex
