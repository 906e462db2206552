#pragma once
// Counting in UTF-8 bytes what a search needs of the text they decode to, without decoding
// them: the line feeds, the characters (every byte but a continuation byte begins one), and the
// UTF-16 units (a four-byte sequence is a surrogate pair). Thirty-two bytes a step with AVX2
// where the processor has it (CpuFeatures.h), sixteen with SSE2, one at a time elsewhere.
//
// For well-formed UTF-8 the counts are those of its text; for other bytes they are only counts.

#include <cstddef>
#include <string_view>

#include "core/CpuFeatures.h"

struct Utf8Counts {
  std::size_t lineFeeds = 0;
  std::size_t characters = 0;
  std::size_t units = 0;
};

Utf8Counts CountUtf8Portable(std::string_view bytes);
#if QM_AVX2_PATHS
__attribute__((target("avx2"))) Utf8Counts CountUtf8Avx2(std::string_view bytes);
#endif

inline Utf8Counts CountUtf8(std::string_view bytes) {
#if QM_AVX2_PATHS
  if (UseAvx2()) return CountUtf8Avx2(bytes);
#endif
  return CountUtf8Portable(bytes);
}
