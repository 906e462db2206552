/*
 * Finds a byte string in a buffer: a portable search through memmem and, where AVX2 paths are
 * built, a vector search that tests 32 start places a step against the needle's first and last
 * bytes, comparing the middle only where both agree.
 */
#include "core/ByteSearch.h"

#include <cstring>

#if QM_AVX2_PATHS
#include <immintrin.h>
#endif

std::size_t FindBytesPortable(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size()) return std::string_view::npos;
  // An empty needle matches at from itself, even when from equals hay.size().
  if (needle.empty()) return from;
  const void* found = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - hay.data());
}

#if QM_AVX2_PATHS
__attribute__((target("avx2"))) std::size_t FindBytesAvx2(std::string_view hay, std::string_view needle,
                                                          std::size_t from) {
  const std::size_t m = needle.size();
  // Single-byte needles and starts past the end take the portable path.
  if (m < 2 || from > hay.size()) return FindBytesPortable(hay, needle, from);
  const char* const p = hay.data();
  const std::size_t n = hay.size();
  const __m256i first = _mm256_set1_epi8(needle.front());
  const __m256i last = _mm256_set1_epi8(needle.back());
  std::size_t i = from;
  // Places i to i+31 are tested at once: their last bytes reach i+31+m-1.
  for (; i + 32 + m - 1 <= n; i += 32) {
    const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), first);
    const __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + m - 1)), last);
    for (auto both = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(a, b))); both != 0;
         both &= both - 1) {
      // The lowest set bit is the earliest candidate, so the first match is returned first.
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(both));
      // With two bytes, first and last already cover the whole needle.
      if (m == 2 || std::memcmp(p + at + 1, needle.data() + 1, m - 2) == 0) return at;
    }
  }
  // The tail with no full 32-place window left is searched portably; with n=40, m=4 and from=0,
  // one step runs, then memmem starts at 32.
  return FindBytesPortable(hay, needle, i);
}
#endif
