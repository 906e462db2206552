#include "regex/UnitScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qmregex {

#if defined(__SSE2__)
// Eight units at a time with aligned 16-byte loads. An aligned load never crosses a page, so
// reading past the NUL inside the last block is safe, though outside the string's object;
// the address sanitizer is told so.
// Two blocks per step from a 32-byte boundary: both loads stay inside one aligned 32 bytes,
// so they never reach a page the string does not touch.
__attribute__((no_sanitize_address)) const char16_t* FindUnitOrNul(const char16_t* p, char16_t c) {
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

__attribute__((no_sanitize_address)) const char16_t* FindLineEndOrNul(const char16_t* p) {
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
const char16_t* FindUnitOrNul(const char16_t* p, char16_t c) {
  while (*p != c && *p != 0) ++p;
  return p;
}

const char16_t* FindLineEndOrNul(const char16_t* p) {
  while (*p != u'\n' && *p != u'\r' && *p != 0) ++p;
  return p;
}
#endif

}  // namespace qmregex
