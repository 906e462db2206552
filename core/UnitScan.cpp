/*
 * Finds the first occurrence of a UTF-16 unit with AVX2, comparing thirty-two units per step and
 * handing any tail shorter than a step to the portable scan from where this loop stopped.
 */
#include "core/UnitScan.h"

#if QM_AVX2_PATHS
#include <immintrin.h>

__attribute__((target("avx2"))) size_t FindUnitAvx2(const char16_t* p, size_t from, size_t n, char16_t unit) {
  const __m256i pattern = _mm256_set1_epi16(static_cast<short>(unit));
  size_t i = from;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), pattern);
    const __m256i b = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 16)), pattern);
    if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) continue;
    // Two mask bits per unit.
    const uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(b))) << 32;
    // Each unit gives two mask bits, so a match at unit 3 of the second half sets bits 38 and 39,
    // ctz gives 38, and the offset is i + 19.
    return i + static_cast<size_t>(__builtin_ctzll(mask)) / 2;
  }
  return FindUnitPortable(p, i, n, unit);
}
#endif
