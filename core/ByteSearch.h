#pragma once
// Finding a string of bytes in a long buffer (a literal's UTF-8 in a file's bytes): with AVX2,
// thirty-two places are tested a step for the needle's first and last byte together, and only
// where both agree are the bytes between compared, so a first byte as common as the lead byte
// of kana costs little; elsewhere the C library's memmem.

#include <cstddef>
#include <string_view>

#include "core/CpuFeatures.h"

// The offset of the first occurrence of needle in hay at or after from, or npos.
std::size_t FindBytesPortable(std::string_view hay, std::string_view needle, std::size_t from);

#if QM_AVX2_PATHS
// The same with AVX2; only where CpuHasAvx2().
__attribute__((target("avx2"))) std::size_t FindBytesAvx2(std::string_view hay, std::string_view needle,
                                                          std::size_t from);
#endif

inline std::size_t FindBytes(std::string_view hay, std::string_view needle, std::size_t from = 0) {
#if QM_AVX2_PATHS
  if (needle.size() >= 2 && UseAvx2()) return FindBytesAvx2(hay, needle, from);
#endif
  return FindBytesPortable(hay, needle, from);
}
