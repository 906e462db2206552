#include "regex/UnitScan.h"

#include "core/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QM_AVX2_PATHS
#include <immintrin.h>
#endif

// The scans read whole aligned blocks. An aligned load never crosses a page, so reading past the
// NUL inside the last block stays on a page the string touches, though outside the string's
// object; the address sanitizer is told so.

namespace qmregex {

namespace {

#if defined(__SSE2__)
// Two blocks per step from a 32-byte boundary: both loads stay inside one aligned 32 bytes,
// so they never reach a page the string does not touch.
__attribute__((no_sanitize_address)) const char16_t* FindUnitOrNulPortable(const char16_t* p, char16_t c) {
  while ((reinterpret_cast<std::uintptr_t>(p) & 31) != 0) {
    if (*p == c || *p == 0) return p;
    ++p;
  }
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  const __m128i zero = _mm_setzero_si128();
  for (;; p += 16) {
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i hitA = _mm_or_si128(_mm_cmpeq_epi16(a, needle), _mm_cmpeq_epi16(a, zero));
    const __m128i hitB = _mm_or_si128(_mm_cmpeq_epi16(b, needle), _mm_cmpeq_epi16(b, zero));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hitA)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(hitB)) << 16);
    if (mask != 0) return p + __builtin_ctz(mask) / 2;
  }
}

// Two bits per unit of the aligned block, set where it holds the needle's unit, CR, LF or NUL.
__attribute__((no_sanitize_address)) unsigned UnitOrLineEndMask(const char16_t* block, __m128i needle) {
  const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r')));
  const __m128i stops = _mm_or_si128(_mm_cmpeq_epi16(v, needle), _mm_cmpeq_epi16(v, _mm_setzero_si128()));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, stops)));
}

__attribute__((no_sanitize_address)) const char16_t* FindLineEndOrNulPortable(const char16_t* p) {
  while ((reinterpret_cast<std::uintptr_t>(p) & 15) != 0) {
    if (*p == u'\n' || *p == u'\r' || *p == 0) return p;
    ++p;
  }
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i zero = _mm_setzero_si128();
  for (;; p += 8) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, lf), _mm_cmpeq_epi16(block, cr)),
                                      _mm_cmpeq_epi16(block, zero));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
}
#else
const char16_t* FindUnitOrNulPortable(const char16_t* p, char16_t c) {
  while (*p != c && *p != 0) ++p;
  return p;
}

const char16_t* FindLineEndOrNulPortable(const char16_t* p) {
  while (*p != u'\n' && *p != u'\r' && *p != 0) ++p;
  return p;
}
#endif

#if QM_AVX2_PATHS
// The stop tests of the AVX2 scans: all ones in each unit of the 32 bytes where a scan ends.
struct UnitOrNul {
  char16_t unit;
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    return _mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(unit))),
                           _mm256_cmpeq_epi16(v, _mm256_setzero_si256()));
  }
};

struct LineEndOrNul {
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(u'\n')),
                                         _mm256_cmpeq_epi16(v, _mm256_set1_epi16(u'\r')));
    return _mm256_or_si256(ends, _mm256_cmpeq_epi16(v, _mm256_setzero_si256()));
  }
};

struct UnitOrLineEndOrNul {
  char16_t unit;
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    return _mm256_or_si256(LineEndOrNul{}(v), _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(unit))));
  }
};

// Two bits per unit, set where the unit's lanes of hits are.
__attribute__((target("avx2"))) uint32_t MaskOf(__m256i hits) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

// The first unit at or after p (which is 2-byte aligned) where stop holds. The aligned 32 bytes
// holding p come first, the units before p left out of their mask, so a short scan costs one
// step; then one aligned block a step. The matcher scans from one match to the next candidate,
// a few hundred units at most in prose: a step of one block leaves the loop sooner than a step
// of two, and memory, not the compares, bounds the long scans either way.
template <typename Stop>
__attribute__((target("avx2"), no_sanitize_address)) const char16_t* ScanAvx2(const char16_t* p, Stop stop) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto* block = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{31});
  if (const uint32_t mask = MaskOf(stop(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)))) >> (address & 31))
    return p + __builtin_ctz(mask) / 2;
  for (;;) {
    block += 16;
    const __m256i hits = stop(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)));
    if (!_mm256_testz_si256(hits, hits)) return block + __builtin_ctz(MaskOf(hits)) / 2;
  }
}

// FindUnitOrLineEndWithin with sixteen units a step. Where the 32 bytes from p stay on p's page
// they are read as they lie, so a stop within sixteen units of p, the common case of a short
// count, costs one step whatever p's alignment; aligned blocks follow.
__attribute__((target("avx2"), no_sanitize_address)) const char16_t* WithinAvx2(const char16_t* p, char16_t c,
                                                                              std::size_t limit) {
  const UnitOrLineEndOrNul stop{c};
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const char16_t* block = nullptr;
  const char16_t* hit = nullptr;
  if ((address & 4095) <= 4096 - 32) {
    if (const uint32_t mask = MaskOf(stop(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))))) {
      hit = p + __builtin_ctz(mask) / 2;
    } else {
      // p[0] to p[15] hold no stop, so the aligned block holding p[16] is inside the string or
      // holds its NUL; its units before p + 16 hold no stop either.
      block = reinterpret_cast<const char16_t*>(reinterpret_cast<std::uintptr_t>(p + 16) & ~std::uintptr_t{31});
    }
  } else {
    block = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{31});
    if (const uint32_t mask = MaskOf(stop(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)))) >> (address & 31)) {
      hit = p + __builtin_ctz(mask) / 2;
    } else {
      block += 16;
    }
  }
  for (; hit == nullptr; block += 16) {
    if (static_cast<std::size_t>(block - p) > limit) return nullptr;
    const __m256i hits = stop(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)));
    if (!_mm256_testz_si256(hits, hits)) hit = block + __builtin_ctz(MaskOf(hits)) / 2;
  }
  return static_cast<std::size_t>(hit - p) <= limit ? hit : nullptr;
}

bool Avx2Scans(const char16_t* p) {
  // An odd address would put the units across the lanes.
  return (reinterpret_cast<std::uintptr_t>(p) & 1) == 0 && UseAvx2();
}
#endif

}  // namespace

const char16_t* FindUnitOrLineEndWithin(const char16_t* p, char16_t c, std::size_t limit) {
#if QM_AVX2_PATHS
  if (Avx2Scans(p)) return WithinAvx2(p, c, limit);
#endif
#if defined(__SSE2__)
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  if ((address & 1) == 0) {  // an odd address would put the units across the lanes
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    auto hits = [needle](const char16_t* block) { return UnitOrLineEndMask(block, needle); };
    // The aligned block holding p first, the units before p left out of its mask.
    const auto* block = reinterpret_cast<const char16_t*>(address & ~std::uintptr_t{15});
    unsigned mask = hits(block) >> (address & 15);
    std::size_t base = 0;                       // the offset from p that bit 0 of mask stands for
    std::size_t next = 8 - (address & 15) / 2;  // the offset of the next block's first unit
    for (;;) {
      if (mask != 0) {
        const std::size_t at = base + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        return at <= limit ? p + at : nullptr;
      }
      if (next > limit) return nullptr;
      block += 8;
      mask = hits(block);
      base = next;
      next += 8;
    }
  }
#endif
  for (std::size_t i = 0; i <= limit; ++i) {
    const char16_t u = p[i];
    if (u == c || u == u'\r' || u == u'\n' || u == 0) return p + i;
  }
  return nullptr;
}

const char16_t* FindUnitOrNul(const char16_t* p, char16_t c) {
#if QM_AVX2_PATHS
  if (Avx2Scans(p)) return ScanAvx2(p, UnitOrNul{c});
#endif
  return FindUnitOrNulPortable(p, c);
}

const char16_t* FindLineEndOrNul(const char16_t* p) {
#if QM_AVX2_PATHS
  if (Avx2Scans(p)) return ScanAvx2(p, LineEndOrNul{});
#endif
  return FindLineEndOrNulPortable(p);
}

}  // namespace qmregex
