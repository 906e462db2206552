/*
 * Counts the line feeds in UTF-8 bytes, the characters and the UTF-16 units they decode to,
 * without validating. Each non-continuation byte starts a character worth one unit, and a lead of
 * F0 or above adds a second. The vector loops keep per-byte counters that are summed into the
 * totals after at most 127 steps. Leftover bytes go through CountOne, and the AVX2 tail goes
 * through the portable count.
 */
#include "core/Utf8Counts.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QM_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// What one byte adds to each count.
void CountOne(unsigned char b, Utf8Counts& counts) {
  counts.lineFeeds += b == '\n';
  const bool begins = (b & 0xC0) != 0x80;
  counts.characters += begins;
  // Example: F0 9F 98 80 adds one character and two units, the surrogate pair its code point
  // needs.
  counts.units += begins + (b >= 0xF0);
}

// As signed bytes, a byte that begins a character is above 0xBF (-65); one that begins a
// four-byte sequence is its own unsigned maximum with 0xF0. The compares give -1 where they
// hold; the results are subtracted from byte counters, which are summed before they can wrap:
// the unit counter takes at most two a step.
constexpr int kStepsBeforeSum = 127;
constexpr char kLastContinuation = static_cast<char>(0xBF);
constexpr char kFirstFourByteLead = static_cast<char>(0xF0);

}  // namespace

Utf8Counts CountUtf8Portable(std::string_view bytes) {
  Utf8Counts counts;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i continuation = _mm_set1_epi8(kLastContinuation);
  const __m128i fourByte = _mm_set1_epi8(kFirstFourByteLead);
  const __m128i zero = _mm_setzero_si128();
  auto sum = [zero](__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, zero);
    // Each half of the SAD result holds the sum of its eight counters, at most 8 × 255 = 2040, in
    // its low 16 bits.
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  };
  while (end - p >= 16) {
    __m128i feeds = zero, begins = zero, units = zero;
    for (int k = 0; k < kStepsBeforeSum && end - p >= 16; ++k, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Read as signed, 0xBF is -65, so greater-than picks ASCII (0..127) and leads C0..FF
      // (-64..-1) but not continuation bytes 80..BF.
      const __m128i begin = _mm_cmpgt_epi8(v, continuation);
      feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(v, feed));
      begins = _mm_sub_epi8(begins, begin);
      // max_epu8(v, F0) equals v only for F0..FF; at two per step, 127 steps reach at most 254 and
      // the counter does not wrap.
      units = _mm_sub_epi8(_mm_sub_epi8(units, begin), _mm_cmpeq_epi8(_mm_max_epu8(v, fourByte), v));
    }
    counts.lineFeeds += sum(feeds);
    counts.characters += sum(begins);
    counts.units += sum(units);
  }
#endif
  for (; p < end; ++p) CountOne(static_cast<unsigned char>(*p), counts);
  return counts;
}

#if QM_AVX2_PATHS
namespace {

__attribute__((target("avx2"))) std::size_t SumBytes(__m256i counters) {
  const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
  return static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) + static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
         static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) + static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
}

}  // namespace

__attribute__((target("avx2"))) Utf8Counts CountUtf8Avx2(std::string_view bytes) {
  Utf8Counts counts;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i continuation = _mm256_set1_epi8(kLastContinuation);
  const __m256i fourByte = _mm256_set1_epi8(kFirstFourByteLead);
  while (end - p >= 32) {
    __m256i feeds = _mm256_setzero_si256(), begins = feeds, units = feeds;
    for (int k = 0; k < kStepsBeforeSum && end - p >= 32; ++k, p += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i begin = _mm256_cmpgt_epi8(v, continuation);
      feeds = _mm256_sub_epi8(feeds, _mm256_cmpeq_epi8(v, feed));
      begins = _mm256_sub_epi8(begins, begin);
      units = _mm256_sub_epi8(_mm256_sub_epi8(units, begin), _mm256_cmpeq_epi8(_mm256_max_epu8(v, fourByte), v));
    }
    counts.lineFeeds += SumBytes(feeds);
    counts.characters += SumBytes(begins);
    counts.units += SumBytes(units);
  }
  // Fewer than 32 bytes remain, which the portable count may take sixteen at a time with SSE2
  // before CountOne.
  const Utf8Counts rest = CountUtf8Portable(std::string_view(p, static_cast<std::size_t>(end - p)));
  counts.lineFeeds += rest.lineFeeds;
  counts.characters += rest.characters;
  counts.units += rest.units;
  return counts;
}
#endif
