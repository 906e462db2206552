#pragma once
// Finding one UTF-16 code unit in a long text (the search for line feeds when the line index is
// built, for NUL when text comes in): thirty-two units per step with AVX2 where the processor
// has it (CpuFeatures.h), sixteen with SSE2, which every x86-64 has, four per 64-bit step
// elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The portable scan: offset of the first `unit` in p[from, n), or n when there is none.
inline size_t FindUnitPortable(const char16_t* p, size_t from, size_t n, char16_t unit) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi16(static_cast<short>(unit));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
    const __m128i hits = _mm_packs_epi16(_mm_cmpeq_epi16(a, pattern), _mm_cmpeq_epi16(b, pattern));
    if (const int mask = _mm_movemask_epi8(hits)) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  const uint64_t pattern64 = 0x0001000100010001ull * unit;
  for (; i + 4 <= n; i += 4) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    v ^= pattern64;  // a lane equal to unit is now zero
    if ((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) break;
  }
  for (; i < n; ++i)
    if (p[i] == unit) return i;
  return n;
}

#if QM_AVX2_PATHS
// The same with AVX2; only where CpuHasAvx2().
size_t FindUnitAvx2(const char16_t* p, size_t from, size_t n, char16_t unit);
#endif

// Offset of the first `unit` in p[from, n), or n when there is none.
inline size_t FindUnit(const char16_t* p, size_t from, size_t n, char16_t unit) {
#if QM_AVX2_PATHS
  // Below a step of the wide path the call is not worth it.
  if (from + 32 <= n && UseAvx2()) return FindUnitAvx2(p, from, n, unit);
#endif
  return FindUnitPortable(p, from, n, unit);
}
